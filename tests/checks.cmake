# Checks of the suite's own skips and failures, against inputs that must
# make them skip or fail.

# A check whose tool is missing counts as skipped, through the suite's own
# skip pattern, never as passed.
add_test(NAME "a check without its tool counts as skipped, not passed"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/skips -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/skip-checks.cmake
)
set_tests_properties("a check without its tool counts as skipped, not passed" PROPERTIES LABELS harness)

# The Debian package's check, built for a processor facts.cmake gives no
# Debian architecture, fails and says why.
set(name "the Debian package's check names the processor that has no Debian architecture")
add_test(NAME "${name}"
         COMMAND ${CMAKE_COMMAND} -D CHECK=deb -D TARGET_PROCESSOR=no-such-processor -D ARCHITECTURE=
                 -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/no-architecture -P ${CMAKE_CURRENT_SOURCE_DIR}/release.cmake
)
set_tests_properties(
    "${name}" PROPERTIES LABELS harness ${skip_properties} PASS_REGULAR_EXPRESSION
                         "no Debian architecture for the processor \"no-such-processor\""
)

# The listing's own count fails a listing that loses, splits or repeats a
# case on its way to ctest; the transport is the same wherever the driver runs.
if(NOT CMAKE_CROSSCOMPILING)
    set(name "the case count fails a listing that loses a case on its way")
    add_test(NAME "${name}"
             COMMAND ${CMAKE_COMMAND} -D DRIVER=$<TARGET_FILE:std-streams-test>
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/lost-cases -P ${CMAKE_CURRENT_SOURCE_DIR}/lost-cases.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS harness)
endif()

# A check that must fail on its broken input is itself failed when the input
# passes, or fails for another reason, and says what it kept and where.
set(wrongly "ends with status 0" "exits 1 saying something else")
set(commands "${CMAKE_COMMAND}|-E|true" "sh|-c|echo something else && false")
foreach(how command IN ZIP_LISTS wrongly commands)
    set(name "a check that must fail is failed itself when its broken input ${how}")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}" "-D EXPECTED=the reason it must give"
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/fails-with -P
                                    ${CMAKE_CURRENT_SOURCE_DIR}/fails-with.cmake
    )
    set_tests_properties(
        "${name}" PROPERTIES LABELS harness PASS_REGULAR_EXPRESSION
                             "let its broken input pass[\n ]+kept in: +nothing [(][^\n]*/fails-with was not left[)]\n"
    )
endforeach()

# The test command runs every suite whichever fails, counts each failed one
# and fails with it.
set(name "the test command runs every suite, counts the one that failed and fails with it")
add_test(NAME "${name}"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/test-command -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/test-command.cmake
)
set_tests_properties("${name}" PROPERTIES LABELS harness)
