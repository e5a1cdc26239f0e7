# How the static program is laid out, for a quick start. Start-up runs a few
# hundred functions of the C and C++ libraries, scattered through the image,
# and applies thousands of relative relocations. Both linkers pack those
# relocations (DT_RELR), which the C library applies in a fraction of the
# time; lld also lays the functions a run executes side by side, in the order
# kept in cmake/startup.order, so that a run touches far fewer pages.
#
# Sets STD_STREAMS_LAYOUT_OPTIONS (link options), STD_STREAMS_LAYOUT_DEPENDS
# and STD_STREAMS_RELR.
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(STD_STREAMS_ORDER_FILE ${CMAKE_CURRENT_LIST_DIR}/startup.order)
set(STD_STREAMS_LAYOUT_OPTIONS "")
set(STD_STREAMS_LAYOUT_DEPENDS "")

# A static program applies its own relocations: packed ones need a C library
# that knows them, which glibc does from 2.36 on.
check_cxx_source_compiles(
    "#include <cstdlib>
    #if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 36)
    #error no DT_RELR in a static program
    #endif
    int main() { return 0; }"
    STD_STREAMS_LIBC_HAS_RELR
)

check_linker_flag(CXX "-fuse-ld=lld" STD_STREAMS_HAVE_LLD)
option(STD_STREAMS_LLD "Link std-streams with lld, its functions in start-up order" ${STD_STREAMS_HAVE_LLD})

if(STD_STREAMS_LLD)
    list(APPEND STD_STREAMS_LAYOUT_OPTIONS -fuse-ld=lld -Wl,--symbol-ordering-file=${STD_STREAMS_ORDER_FILE}
         -Wl,--no-warn-symbol-ordering
    )
    list(APPEND STD_STREAMS_LAYOUT_DEPENDS ${STD_STREAMS_ORDER_FILE})
    set(relr_flag -Wl,--pack-dyn-relocs=relr)
    set(relr_check -fuse-ld=lld ${relr_flag})
    set(layout "lld, functions in start-up order")
else()
    set(relr_flag -Wl,-z,pack-relative-relocs)
    set(relr_check ${relr_flag})
    set(layout "the default linker, functions in the libraries' order (lld not used)")
endif()
if(STD_STREAMS_LIBC_HAS_RELR)
    check_linker_flag(CXX "${relr_check}" STD_STREAMS_LINKER_HAS_RELR_${STD_STREAMS_LLD})
endif()
if(STD_STREAMS_LIBC_HAS_RELR AND STD_STREAMS_LINKER_HAS_RELR_${STD_STREAMS_LLD})
    list(APPEND STD_STREAMS_LAYOUT_OPTIONS ${relr_flag})
    set(STD_STREAMS_RELR ON)
    string(APPEND layout ", relative relocations packed")
else()
    set(STD_STREAMS_RELR OFF)
    string(APPEND layout ", relative relocations unpacked")
endif()
message(STATUS "std-streams layout: ${layout}")
