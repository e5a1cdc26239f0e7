# The Windows executable may need no C runtime but msvcrt.dll. A MinGW-w64
# whose C runtime is UCRT builds the program just as well, and it would then
# import api-ms-win-crt-*.dll, so the program is linked here once, the way its
# target links it, and its imports are read before anything is built.
set(probe_dir ${PROJECT_BINARY_DIR}/msvcrt-probe)
set(probe_link_options ${STD_STREAMS_WINDOWS_LINK_OPTIONS})
if(STD_STREAMS_STATIC_RUNTIME AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    list(APPEND probe_link_options ${STD_STREAMS_CXX_RUNTIME_IN})
endif()
try_compile(
    probe_linked ${probe_dir} SOURCES ${PROJECT_SOURCE_DIR}/src/main.cpp LINK_OPTIONS ${probe_link_options} CXX_STANDARD
                                                                                      17 OUTPUT_VARIABLE probe_log
    COPY_FILE ${probe_dir}/probe.exe
)
if(NOT probe_linked)
    message(FATAL_ERROR "std-streams: the compiler cannot build the program for Windows:\n${probe_log}")
endif()
# DLL names stand in the import table as plain zero-terminated text.
file(STRINGS ${probe_dir}/probe.exe probe_dlls REGEX "[.][dD][lL][lL]$")
file(REMOVE_RECURSE ${probe_dir})
set(other_runtimes ${probe_dlls})
list(FILTER other_runtimes INCLUDE REGEX "^(ucrtbase|api-ms-win-crt-|msvcr[0-9]|vcruntime)")
if(NOT "msvcrt.dll" IN_LIST probe_dlls OR other_runtimes)
    list(JOIN probe_dlls ", " probe_dlls)
    message(
        FATAL_ERROR
            "std-streams must link the C runtime msvcrt.dll, and this toolchain links another one: "
            "the program would import ${probe_dlls}.\n"
            "Build it with a MinGW-w64 whose C runtime is msvcrt, such as Debian's g++-mingw-w64-x86-64-win32 "
            "(cmake/mingw-w64-x86_64.cmake) or, on Windows, a MinGW-w64 of the msvcrt flavour."
    )
endif()
