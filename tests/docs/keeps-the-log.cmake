# cmake -D CHECK="python3;doc_checks.py;labels;--source;DIR;..." -D WORK_DIR=DIR -P keeps-the-log.cmake
# The labels check lists the build's labels with ctest; run in the build of
# the suite it is part of, that would replace the suite's log with its own.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
file(WRITE ${build}/CTestTestfile.cmake "add_test(t \"${CMAKE_COMMAND}\" -E true)\n"
                                        "set_tests_properties(t PROPERTIES LABELS docs)\n"
)
file(WRITE ${build}/Testing/Temporary/LastTest.log "the suite's own log\n")
execute_process(COMMAND ${CHECK} --build ${build} OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(READ ${build}/Testing/Temporary/LastTest.log log)
expect("the build's test log after the labels check" "the suite's own log\n" "${log}")
file(REMOVE_RECURSE ${WORK_DIR})
