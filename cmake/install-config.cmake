# Gives the imported executable target std-streams::std-streams, to a project
# that builds for the system and processor the program is built for: a
# program of another runs nowhere that project's tests run.
# (Configured at install: the @-names are the build's own.)
set(_std_streams_built_for "@CMAKE_SYSTEM_NAME@ @CMAKE_SYSTEM_PROCESSOR@")
# One processor goes by several names (CMake on Windows says AMD64).
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _std_streams_processor)
string(REGEX REPLACE "^(amd64|x64)$" "x86_64" _std_streams_processor "${_std_streams_processor}")
string(REGEX REPLACE "^arm64$" "aarch64" _std_streams_processor "${_std_streams_processor}")
string(REGEX REPLACE "^(i[3-6]86|x86)$" "i686" _std_streams_processor "${_std_streams_processor}")
set(_std_streams_project_for "${CMAKE_SYSTEM_NAME} ${_std_streams_processor}")
if(NOT _std_streams_project_for STREQUAL _std_streams_built_for)
    set(std-streams_FOUND FALSE)
    set(std-streams_NOT_FOUND_MESSAGE
        "this std-streams is built for ${_std_streams_built_for}, and this project builds for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}: use the package built for ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}, or cross-build with a toolchain file for ${_std_streams_built_for}"
    )
    unset(_std_streams_built_for)
    unset(_std_streams_processor)
    unset(_std_streams_project_for)
    return()
endif()
unset(_std_streams_built_for)
unset(_std_streams_processor)
unset(_std_streams_project_for)
include("${CMAKE_CURRENT_LIST_DIR}/std-streams-targets.cmake")
