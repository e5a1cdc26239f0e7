# cmake -D SOURCE_DIR=... -D ADDED=a,b,... -P folders-added.cmake
# Fails for each folder of tests/ that has a CMakeLists.txt but is not among
# ADDED, the folders that opened with std_streams_tests_folder() at configure
# time, and for each added folder that has gone.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(GLOB lists RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*/CMakeLists.txt)
list(TRANSFORM lists REPLACE "/CMakeLists[.]txt$" "")
string(REPLACE "," ";" added "${ADDED}")
set(faults "")
foreach(folder IN LISTS lists)
    if(NOT folder IN_LIST added)
        string(
            APPEND
            faults
            "\ntests/${folder}/CMakeLists.txt: its tests are not added (add_subdirectory in tests/CMakeLists.txt, then std_streams_tests_folder() at its top)"
        )
    endif()
endforeach()
foreach(folder IN LISTS added)
    if(NOT folder IN_LIST lists)
        string(APPEND faults "\ntests/${folder}: added, but it has no CMakeLists.txt")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "the folders of tests/ and the folders whose tests are added differ:${faults}")
endif()
list(JOIN lists ", " lists)
message("ok   - every folder of tests/ adds its tests: ${lists}")
