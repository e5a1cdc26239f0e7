# How the static program is linked and laid out, for a quick start.
#
# Static and position independent (static-pie) where the C library has the
# start file for it: no shared library is loaded or relocated at start-up, and
# the address space is still randomised. Where it lacks one, a plain static
# program is the next best.
#
# Start-up then runs a few hundred functions of the C and C++ libraries,
# scattered through the image, and applies thousands of relative relocations.
# The linker packs those relocations (DT_RELR) where the C library can apply
# them (glibc from 2.36 on), which it then does in a fraction of the time; and
# lld lays the functions a run executes side by side, in the order a run first
# executes them, kept in cmake/startup.order, so that a run touches far fewer
# pages. That order is traced from one build (x86_64, glibc and libstdc++),
# run as an Intel and as an AMD processor, and lays out only that.
#
# Every choice is judged by linking a probe and reading the result. Sets
# STD_STREAMS_LINK_OPTIONS, STD_STREAMS_LINK_DEPENDS, STD_STREAMS_STATIC_PIE,
# STD_STREAMS_ORDERED (lld lays out in the order a run
# first executes the functions), STD_STREAMS_RELR and
# STD_STREAMS_LAYOUT, the line that says what came of it all.
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(STD_STREAMS_ORDER_FILE ${CMAKE_CURRENT_LIST_DIR}/startup.order)
set(STD_STREAMS_LINK_DEPENDS "")
set(probe_dir ${PROJECT_BINARY_DIR}/layout-probe)
file(WRITE ${probe_dir}/probe.cpp "#include <iostream>\nint main() { std::cout << \"probe\" << std::endl; }\n")

# Links the probe with OPTIONS and sets VAR to what came of it: "" when it
# does not link, "linked", or "linked RELR" when it has packed relocations;
# kept for later configures.
function(layout_probe var)
    if(DEFINED CACHE{${var}})
        return()
    endif()
    try_compile(
        linked ${probe_dir}/${var} SOURCES ${probe_dir}/probe.cpp CMAKE_FLAGS -DCMAKE_POSITION_INDEPENDENT_CODE=ON
        LINK_OPTIONS ${ARGN} CXX_STANDARD 17 COPY_FILE ${probe_dir}/${var}.out
    )
    set(outcome "")
    if(linked)
        execute_process(COMMAND ${CMAKE_READELF} -d ${probe_dir}/${var}.out OUTPUT_VARIABLE dynamic)
        set(outcome "linked")
        if(dynamic MATCHES "\\(RELR\\)")
            string(APPEND outcome " RELR")
        endif()
    endif()
    set(${var} "${outcome}" CACHE INTERNAL "What came of a probe linked with ${ARGN}")
endfunction()

layout_probe(STD_STREAMS_PROBE_STATIC_PIE -static-pie)
if(STD_STREAMS_PROBE_STATIC_PIE)
    set(STD_STREAMS_STATIC_PIE ON)
    set(STD_STREAMS_LINK_OPTIONS -static-pie -Wl,--gc-sections)
    set(STD_STREAMS_LAYOUT "static-pie")
else()
    set(STD_STREAMS_STATIC_PIE OFF)
    set(STD_STREAMS_LINK_OPTIONS -static -Wl,--gc-sections)
    set(STD_STREAMS_LAYOUT "static, not position independent (the C library has no static-pie start file)")
endif()

# The order file names this build's functions only where the libraries are
# the ones it was profiled with.
check_cxx_source_compiles(
    "#include <cstddef>
    #if !defined(__GLIBCXX__) || !defined(__x86_64__)
    #error another C++ library or processor than the profile's
    #endif
    int main() { return 0; }"
    STD_STREAMS_PROFILED_LIBRARIES
)
check_linker_flag(CXX "-fuse-ld=lld" STD_STREAMS_HAVE_LLD)
set(lld_default OFF)
if(STD_STREAMS_HAVE_LLD AND STD_STREAMS_PROFILED_LIBRARIES AND STD_STREAMS_STATIC_PIE)
    set(lld_default ON)
endif()
option(STD_STREAMS_LLD "Link std-streams with lld, its functions in the order a run first executes them" ${lld_default})
set(STD_STREAMS_ORDERED OFF)
if(STD_STREAMS_LLD AND lld_default)
    set(STD_STREAMS_ORDERED ON)
elseif(STD_STREAMS_LLD)
    message(WARNING "std-streams: STD_STREAMS_LLD needs lld, a static-pie program, and x86_64 with libstdc++, "
                    "the libraries cmake/startup.order was profiled with; the default linker links it"
    )
endif()

if(STD_STREAMS_ORDERED)
    list(APPEND STD_STREAMS_LINK_OPTIONS -fuse-ld=lld -Wl,--symbol-ordering-file=${STD_STREAMS_ORDER_FILE}
         -Wl,--no-warn-symbol-ordering
    )
    list(APPEND STD_STREAMS_LINK_DEPENDS ${STD_STREAMS_ORDER_FILE})
    set(relr_flag -Wl,--pack-dyn-relocs=relr)
    string(APPEND STD_STREAMS_LAYOUT ", lld, functions in the order a run first executes them")
else()
    set(relr_flag -Wl,-z,pack-relative-relocs)
    if(NOT STD_STREAMS_HAVE_LLD)
        set(why "no lld this compiler can use")
    elseif(NOT lld_default)
        set(why "the order of the functions is traced for x86_64 with libstdc++")
    else()
        set(why "lld not used")
    endif()
    string(APPEND STD_STREAMS_LAYOUT ", the default linker, functions in the libraries' order (${why})")
endif()

# A linker may accept the packing option and ignore it, and a static program
# applies its own relocations: only a probe that has DT_RELR counts.
set(STD_STREAMS_RELR OFF)
if(STD_STREAMS_STATIC_PIE)
    check_cxx_source_compiles(
        "#include <cstdlib>
        #if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 36)
        #error no DT_RELR in a static program
        #endif
        int main() { return 0; }"
        STD_STREAMS_LIBC_HAS_RELR
    )
    if(STD_STREAMS_LIBC_HAS_RELR)
        layout_probe(STD_STREAMS_PROBE_RELR_${STD_STREAMS_ORDERED} ${STD_STREAMS_LINK_OPTIONS} ${relr_flag})
        if(STD_STREAMS_PROBE_RELR_${STD_STREAMS_ORDERED} MATCHES "RELR")
            set(STD_STREAMS_RELR ON)
        endif()
    endif()
endif()
if(STD_STREAMS_RELR)
    list(APPEND STD_STREAMS_LINK_OPTIONS ${relr_flag})
    string(APPEND STD_STREAMS_LAYOUT ", relative relocations packed")
elseif(STD_STREAMS_STATIC_PIE)
    string(APPEND STD_STREAMS_LAYOUT ", relative relocations unpacked (not packed by this linker and C library)")
endif()
message(STATUS "std-streams layout: ${STD_STREAMS_LAYOUT}")
