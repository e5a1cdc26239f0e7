# The harness tested itself: each case, run against a child that breaks the
# promise it stands for, must fail with the line that names that promise.
set(harness_properties ${skip_properties} TIMEOUT 60 LABELS harness)
if(WIN32 AND CMAKE_CROSSCOMPILING)
    list(APPEND harness_properties FIXTURES_REQUIRED wine)
endif()

# The harness fails CHILD in CASE, its report holding each line of ARGN, after
# a run of at least harness_at_least_ms, where that is set.
function(std_streams_harness_fails fault child case)
    string(JOIN "|" expected ${ARGN})
    string(JOIN "|" command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:std-streams-test>
           ./$<TARGET_FILE_NAME:${child}> ${case} ${child_emulator}
    )
    set(name "the harness fails a child that ${fault}")
    add_test(NAME "${name}"
             COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}" "-D EXPECTED=${expected}" -D AT_LEAST_MS=${harness_at_least_ms}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/harness-fails.cmake
             WORKING_DIRECTORY $<TARGET_FILE_DIR:${child}>
    )
    set_tests_properties("${name}" PROPERTIES ${harness_properties} ENVIRONMENT "${case_environment}")
endfunction()

set(in_files "each stream gets its own line in its own file")
set(in_a_pipe "the cout line reaches a pipe before the wait")
set(long "FAIL - the child ends right after its wait after the cout line")
set(short "FAIL - the child lives on for its wait after the cout line")
std_streams_harness_fails("waits 10% long, its lines in files" std-streams-waits-5500ms "${in_files}" "${long}")
std_streams_harness_fails("waits 10% long, a line in a pipe" std-streams-waits-5500ms "${in_a_pipe}" "${long}")
std_streams_harness_fails("waits 8% short, its lines in files" std-streams-waits-4600ms "${in_files}" "${short}")
std_streams_harness_fails("waits 8% short, a line in a pipe" std-streams-waits-4600ms "${in_a_pipe}" "${short}")
if(long_ms LESS 400)
    std_streams_harness_fails("waits 8% long, its lines in files" std-streams-waits-5400ms "${in_files}" "${long}")
else()
    add_test(NAME "the harness fails a child that waits 8% long, its lines in files"
             COMMAND ${CMAKE_COMMAND} -E echo "skip - this build allows ${long_ms} ms past the wait, more than 400")
    set_tests_properties("the harness fails a child that waits 8% long, its lines in files" PROPERTIES ${harness_properties})
endif()
std_streams_harness_fails("writes the cerr line first, into one file" std-streams-cerr-first
                          "one file for both streams holds the cout line first" "FAIL - standard output and error together"
)
std_streams_harness_fails("writes the cerr line first, into one pipe" std-streams-cerr-first
                          "one pipe for both streams gets the cout line first" "FAIL - standard output and error together"
)
std_streams_harness_fails("exits with status 1" std-streams-exits-1 "${in_files}" "FAIL - the child ends"
                          "actual:   exit status 1"
)
std_streams_harness_fails("closes its input" std-streams-closes-stdin
                          "a parent's write to its input during the wait goes through"
                          "FAIL - the parent's write to standard input during the wait goes through"
)
if(NOT WIN32)
    # Killed at the limit, with what its file got read back: not before the
    # 20 s its report names.
    set(harness_at_least_ms 20000)
    std_streams_harness_fails("ignores SIGTERM" std-streams-ignores-sigterm
                              "a termination request during the wait ends it at once" "FAIL - the child ends"
                              "actual:   still running after 20000 ms, killed" "ok   - standard output"
    )
    unset(harness_at_least_ms)
    std_streams_harness_fails("dies of SIGTERM 2 s late" std-streams-sigterm-2s-late
                              "a termination request during the wait ends it at once"
                              "FAIL - the child ends at once on the interrupt"
    )
    std_streams_harness_fails("sets SIGINT to its default" std-streams-resets-signals
                              "an interrupt its parent left ignored still gives the whole wait" "FAIL - the child ends"
                              "actual:   killed by signal 2 (Interrupt)"
    )
    std_streams_harness_fails("unblocks SIGTERM" std-streams-resets-signals
                              "a termination request its parent left blocked still gives the whole wait"
                              "FAIL - the child ends" "actual:   killed by signal 15 (Terminated)"
    )
    std_streams_harness_fails("leaves a process holding its pipes" std-streams-leaves-holder "${in_a_pipe}"
                              "FAIL - the cout pipe closes as the child ends"
                              "actual:   still open at the limit, 20000.0 ms from the start: a process the child left holds it"
    )
endif()
if(sanitized)
    set(name "the leak check fails a child that leaks")
    string(JOIN "|" command ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:std-streams-leaks> -P
           ${CMAKE_CURRENT_SOURCE_DIR}/leak-check.cmake
    )
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}"
                                    "-D EXPECTED=FAIL - it exits with status 0 after checking for leaks"
                                    -P ${CMAKE_CURRENT_SOURCE_DIR}/harness-fails.cmake)
    set_tests_properties("${name}" PROPERTIES ${harness_properties} ENVIRONMENT ASAN_OPTIONS=detect_leaks=1)
endif()
