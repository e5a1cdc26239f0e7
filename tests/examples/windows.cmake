# The C++ example's Windows form, cross-built with MinGW-w64 and run under
# Wine in the Windows cases' prefix: built once, then run against the
# program found on PATH and against each wrong child of the examples' table
# that Windows has.
include(${CMAKE_CURRENT_SOURCE_DIR}/runners.cmake)
find_program(EXAMPLE_PGREP pgrep)
set(shared ${CMAKE_CURRENT_BINARY_DIR}/example-cpp-windows-shared)
list(JOIN case_environment "|" wine_env)
# Twice its longest run on 2 busy cores (doc/records.md, Measured spreads).
set(within_s 40)
function(windows_example_test name expected)
    set(name "the cpp example for Windows ${name}")
    add_test(
        NAME "${name}"
        COMMAND
            ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D
            SHARED_DIR=${shared} -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR} "-D WINE_ENV=${wine_env}" -D
            PGREP=${EXAMPLE_PGREP} -D WITHIN_S=${within_s} "-D EXPECTED=${expected}" ${ARGN} -P
            ${CMAKE_CURRENT_SOURCE_DIR}/windows-example.cmake
    )
    set_tests_properties("${name}" PROPERTIES ${skip_properties} TIMEOUT 240 LABELS "examples;wine")
    set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED example-cpp-windows)
    if(NOT ARGN MATCHES "BUILD_ONLY")
        set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED wine)
    endif()
endfunction()

windows_example_test("builds once for every run" "" -D BUILD_ONLY=ON)
set_tests_properties(
    "the cpp example for Windows builds once for every run" PROPERTIES FIXTURES_SETUP example-cpp-windows
                                                                       FIXTURES_REQUIRED ""
)
add_test(NAME "the cpp example for Windows's build is removed after its runs" COMMAND ${CMAKE_COMMAND} -E rm -rf
                                                                                      ${shared}
)
set_tests_properties(
    "the cpp example for Windows's build is removed after its runs" PROPERTIES FIXTURES_CLEANUP example-cpp-windows
                                                                               LABELS examples
)
set(work ${CMAKE_CURRENT_BINARY_DIR}/example-cpp-windows)
windows_example_test(
    "passes against the installed std-streams, leaving nothing running" "3 passed, 0 failed" -D WORK_DIR=${work} -D
    PREFIX=${work}/prefix
)
set(children ${example_wrong_children})
while(children)
    list(POP_FRONT children child name expected)
    if(TARGET std-streams-${child})
        windows_example_test(
            "${name}" "${expected}" -D WORK_DIR=${work}-${child} -D PROGRAM=$<TARGET_FILE:std-streams-${child}>
        )
    endif()
endwhile()
