# cmake -D SETTINGS=... -D OUT=... -P list-cases.cmake
# The build step of std_streams_discover_cases (discover-cases.cmake): asks
# the driver for its cases, through the emulator where it is cross-built,
# and writes to OUT, which ctest reads, one test for each and one that holds
# the names listed to the count the driver gives on its last line.
cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${emulator} ${driver} --list OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors RESULT_VARIABLE failed
)
string(REGEX MATCHALL "[^\n]+" names "${listing}")
if(failed OR NOT names)
    message(FATAL_ERROR "${driver} --list gave no cases (exit ${failed}):\n${errors}")
endif()
# The last line is the driver's own count; a listing cut short lacks it.
set(count "")
list(GET names -1 last)
if(last MATCHES "^([0-9]+) cases\r?$")
    set(count ${CMAKE_MATCH_1})
    list(POP_BACK names)
endif()
list(LENGTH names listed)
# A name listed twice runs one row twice and the other never.
set(seen "")
set(repeated "")
foreach(name IN LISTS names)
    if(name IN_LIST seen)
        list(APPEND repeated "${name}")
    endif()
    list(APPEND seen "${name}")
endforeach()
list(JOIN repeated " | " repeated)
string(
    CONCAT
        text
        "# Written by list-cases.cmake from what ${driver} --list printed.\n"
        "add_test([==[the driver lists its cases]==] [==[${CMAKE_COMMAND}]==] \"-D COUNT=${count}\" -D LISTED=${listed}"
        " [==[-D REPEATED=${repeated}]==]"
        " -P [==[${expect_script}]==])\n"
        "set_tests_properties([==[the driver lists its cases]==] PROPERTIES LABELS case)\n"
)
list(JOIN properties " " properties)
foreach(name IN LISTS names)
    set(command "")
    foreach(word IN LISTS emulator ITEMS ${driver} LISTS args ITEMS ${name} LISTS extra_args)
        string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND text "add_test([==[${name}]==]${command})\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==]"
           " ENVIRONMENT [==[${environment}]==] ${properties})\n"
    )
endforeach()
file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
