# The C++ example's Windows form, cross-built with MinGW-w64 and run under
# Wine in the Windows cases' prefix: built once, then run against the
# program found on PATH and against each wrong child of the examples' table
# that Windows has.
include(${CMAKE_CURRENT_SOURCE_DIR}/runners.cmake)
find_program(EXAMPLE_PGREP pgrep)
set(shared ${CMAKE_CURRENT_BINARY_DIR}/example-cpp-windows-shared)
# Twice its longest run on 2 busy cores: 17.2 s against a program that reads
# its input to the end, whose first test gives up at 12 s (doc/records.md,
# Measured spreads).
set(within_s 35)
# Sets OUT to the command of one run, checked to count EXPECTED; ARGN gives
# its work folder and the program it runs against. A later -D of the same
# name wins.
function(windows_example_command out expected)
    set(${out}
        ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D SHARED_DIR=${shared}
        -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR} -D WINEPREFIX=${wineprefix} -D PGREP=${EXAMPLE_PGREP} -D
        WITHIN_S=${within_s} "-D EXPECTED=${expected}" ${ARGN} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows-example.cmake
        PARENT_SCOPE
    )
endfunction()
# Adds the test NAME, running ARGN under Wine once the example is built.
function(windows_example_add name)
    set(name "the cpp example for Windows ${name}")
    add_test(NAME "${name}" COMMAND ${ARGN})
    set_tests_properties(
        "${name}" PROPERTIES ${skip_properties} TIMEOUT 240 LABELS "examples;wine" FIXTURES_REQUIRED
                             "wine;example-cpp-windows"
    )
endfunction()

windows_example_command(command "" -D BUILD_ONLY=ON)
set(name "the cpp example for Windows builds once for every run")
add_test(NAME "${name}" COMMAND ${command})
set_tests_properties("${name}" PROPERTIES ${skip_properties} LABELS examples FIXTURES_SETUP example-cpp-windows)
set(name "the cpp example for Windows's build is removed after its runs")
add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -E rm -rf ${shared})
set_tests_properties("${name}" PROPERTIES LABELS examples FIXTURES_CLEANUP example-cpp-windows)

set(work ${CMAKE_CURRENT_BINARY_DIR}/example-cpp-windows)
windows_example_command(command "3 passed, 0 failed" -D WORK_DIR=${work} -D PREFIX=${work}/prefix)
windows_example_add("passes against the installed std-streams, leaving nothing running" ${command})
set(children ${example_wrong_children})
while(children)
    list(POP_FRONT children child name expected)
    if(TARGET std-streams-${child})
        windows_example_command(
            command "${expected}" -D WORK_DIR=${work}-${child} -D PROGRAM=$<TARGET_FILE:std-streams-${child}>
        )
        windows_example_add("${name}" ${command})
    endif()
endwhile()

# The run's own checks, each failing on a run kept for it: a copy of the
# example whose child outlives it, and the example killed at a 2 s bound,
# whose job, closing as it dies, leaves nothing running.
set(broken
    outlives-it "a copy whose child outlives it" "-D BROKEN=ON" "2 passed, 1 failed"
    "left running from[^\n]*\n+ +expected: *\n +actual: +[0-9]+" outlasts-its-bound
    "the example outlasting the run's bound" "-D WITHIN_S=2" "3 passed, 0 failed" "was still running after 2 s"
)
while(broken)
    list(POP_FRONT broken folder what option expected why)
    set(dir ${work}-broken-${folder})
    windows_example_command(command "${expected}" -D WORK_DIR=${dir} -D PROGRAM=$<TARGET_FILE:std-streams> ${option})
    std_streams_must_fail(
        "the cpp example for Windows run: ${what} fails its check" COMMAND ${command} MATCHES "${why}" WORK_DIR ${dir}
        PROPERTIES ${skip_properties} TIMEOUT 240 LABELS "examples;wine" FIXTURES_REQUIRED "wine;example-cpp-windows"
    )
endwhile()
