# How the Windows program is linked. GNU ld keeps nearly all of the static
# C++ runtime the program pulls in, --gc-sections or not; lld drops the
# sections nothing refers to, which takes the program from some 910 KiB to
# some 565 KiB, its imports, mitigations, resource and entry the same.
# MinGW-w64's GCC runs its configured GNU ld whatever -fuse-ld says, so GCC's
# driver is pointed (-B) at a folder whose collect2 hands the link to
# ld.lld; the arguments the driver passes name the PE emulation
# (-m i386pep), which is lld's MinGW mode. Where lld is missing, or cannot
# link the program, GNU ld links it as before.
#
# A probe is linked and its header read to choose. Sets
# STD_STREAMS_WINDOWS_LINK_OPTIONS and STD_STREAMS_LAYOUT, the line that says
# which linker linked it.
set(STD_STREAMS_WINDOWS_LINK_OPTIONS "")
option(STD_STREAMS_LLD "Link std-streams with lld where it is installed, else with GNU ld" ON)
find_program(STD_STREAMS_LD_LLD ld.lld)

set(why "")
if(NOT STD_STREAMS_LLD)
    set(why "lld not used")
elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(why "the compiler is not MinGW-w64's GCC")
elseif(NOT STD_STREAMS_LD_LLD)
    set(why "no ld.lld found")
endif()

if(NOT why)
    set(lld_dir ${PROJECT_BINARY_DIR}/lld)
    file(
        CONFIGURE
        OUTPUT
        ${lld_dir}/collect2
        @ONLY
        CONTENT
        "#!/bin/sh\n# GCC's driver runs this in place of its collect2, with GNU ld's arguments.\nexec '@STD_STREAMS_LD_LLD@' \"$@\"\n"
    )
    file(CHMOD ${lld_dir}/collect2 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
         WORLD_EXECUTE
    )
    # The PE header carries a link time, which lld takes from this option
    # alone.
    set(lld_options -B${lld_dir}/ -Wl,--gc-sections -Wl,-Xlink=-timestamp:${STD_STREAMS_EPOCH})
    set(probe_dir ${PROJECT_BINARY_DIR}/lld-probe)
    try_compile(
        probe_linked ${probe_dir} SOURCES ${PROJECT_SOURCE_DIR}/src/main.cpp LINK_OPTIONS ${lld_options} CXX_STANDARD 17
        COPY_FILE ${probe_dir}/probe.exe
    )
    # GNU ld writes its own version, 2.x, as the header's linker version; lld
    # writes another.
    set(probe_linker "")
    if(probe_linked)
        file(READ ${probe_dir}/probe.exe pe_offset OFFSET 60 LIMIT 4 HEX)
        string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_offset "${pe_offset}")
        math(EXPR major_at "0x${pe_offset} + 26") # signature, file header, magic
        file(READ ${probe_dir}/probe.exe probe_linker OFFSET ${major_at} LIMIT 1 HEX)
    endif()
    file(REMOVE_RECURSE ${probe_dir})
    if(NOT probe_linked)
        set(why "ld.lld cannot link it here")
    elseif(probe_linker STREQUAL "02")
        set(why "GCC's driver ran GNU ld all the same")
    endif()
endif()

if(why)
    set(STD_STREAMS_LAYOUT "GNU ld (${why})")
else()
    set(STD_STREAMS_WINDOWS_LINK_OPTIONS ${lld_options})
    set(STD_STREAMS_LAYOUT "lld, unused sections dropped")
endif()
message(STATUS "std-streams layout: ${STD_STREAMS_LAYOUT}")
