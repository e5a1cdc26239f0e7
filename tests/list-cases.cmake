# cmake -D SETTINGS=... -D OUT=... -P list-cases.cmake
# Run after each build of the driver: asks it for its cases, through the
# emulator where it is cross-built, and writes one ctest test for each to
# OUT, which ctest reads. SETTINGS names the driver, the program it runs and
# the tests' properties.
include(${SETTINGS})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${driver_emulator} ${driver} --list
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE failed
)
string(REGEX MATCHALL "[^\n]+" names "${listing}")
if(failed OR NOT names)
    message(FATAL_ERROR "${driver} --list gave no cases (exit ${failed}):\n${errors}")
endif()
set(text "# Written by list-cases.cmake from what ${driver} --list printed.\n")
list(JOIN properties " " properties)
foreach(name IN LISTS names)
    set(command "")
    foreach(word IN LISTS driver_emulator ITEMS ${driver} ${child} ${name} LISTS child_emulator)
        string(APPEND command " [==[${word}]==]")
    endforeach()
    string(APPEND text "add_test([==[${name}]==]${command})\n"
                       "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${folder}]==]"
                       " ENVIRONMENT [==[${environment}]==] ${properties})\n"
    )
endforeach()
file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
