# cmake -D CHILD=program -D CHECK=name -D MOST_MS=6500 -D GIVE_UP_S=12 [-D WINDOWS=1] -P check.cmake
# Files keep the exact bytes: OUTPUT_VARIABLE would drop the CR of CR LF.
set(eol 0a)
if(WINDOWS)
    set(eol 0d0a) # the Windows build writes CR LF
endif()
set(cout 7374643a3a636f7574${eol}) # "std::cout" and the line end
set(cerr 7374643a3a63657272${eol}) # "std::cerr" and the line end

function(expect what wanted got)
    if(NOT "${got}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${what}\n  expected: ${wanted}\n  actual:   ${got}")
    endif()
endfunction()

# Runs execute_process with ARGN; sets status (the result of each command) and ms.
# Every call has a TIMEOUT: at its end execute_process kills what it started.
function(timed)
    string(TIMESTAMP start "%s%f") # microseconds
    execute_process(${ARGN} RESULTS_VARIABLE results)
    string(TIMESTAMP end "%s%f")
    math(EXPR took "(${end} - ${start}) / 1000")
    set(status "${results}" PARENT_SCOPE)
    set(ms ${took} PARENT_SCOPE)
endfunction()

# Runs the child to its end with ARGN added to execute_process; sets status
# and ms. At GIVE_UP_S the child is killed and the check fails.
function(run)
    timed(COMMAND ${CHILD} TIMEOUT ${GIVE_UP_S} ${ARGN})
    if(status STREQUAL "Process terminated due to timeout")
        message(FATAL_ERROR "still running after ${GIVE_UP_S} s: killed")
    endif()
    set(status "${status}" PARENT_SCOPE)
    set(ms ${ms} PARENT_SCOPE)
endfunction()

set(out ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.out)
set(err ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.err)
if(CHECK STREQUAL "each-stream-gets-its-line")
    run(OUTPUT_FILE ${out} ERROR_FILE ${err})
    file(READ ${out} got HEX)
    expect("standard output" "${cout}" "${got}")
    file(READ ${err} got HEX)
    expect("standard error" "${cerr}" "${got}")
    expect("exit status" "0" "${status}")
    if(ms LESS 4900 OR ms GREATER MOST_MS)
        message(FATAL_ERROR "took ${ms} ms, expected 4900 to ${MOST_MS} ms")
    endif()
elseif(CHECK STREQUAL "one-file-gets-the-cout-line-first")
    run(OUTPUT_FILE ${out} ERROR_FILE ${out}) # one file for both streams
    file(READ ${out} got HEX)
    expect("both streams" "${cout}${cerr}" "${got}")
elseif(CHECK STREQUAL "sigterm-ends-it-at-once")
    # The first sh prints its pid and becomes the child, both streams on the
    # pipe. The second reads the pid and both lines (the wait has begun),
    # prints the time, sends SIGTERM, reads on to the end of the pipe (the
    # child's end) with its own `read`, starting nothing that a busy machine
    # would be slow to start, and prints the time again, in ns (GNU date).
    # No semicolons: a function call would split the script at them.
    timed(
        COMMAND sh -c [[echo $$ && exec "$@" 2>&1]] sh ${CHILD}
        COMMAND sh -c [[read pid && read line && read line && date +%s%N && kill -TERM "$pid" && while read -r line
do :
done && date +%s%N]]
        OUTPUT_FILE ${out}
        TIMEOUT ${GIVE_UP_S}
    )
    expect("how the child, then the sh that signals it, ended" "Subprocess terminated;0" "${status}")
    file(STRINGS ${out} times)
    list(GET times 0 sent)
    list(GET times 1 ended)
    math(EXPR ms "(${ended} - ${sent}) / 1000000")
    # Its wait is 5 s, so only the signal ends it this soon: here within
    # 93 ms of the signal, with 32 at once on 2 busy cores, and up to 827 ms
    # beside a whole test run there. The rest is room for a slower parent; a
    # 2 s late end fails.
    if(ms GREATER 1500)
        message(FATAL_ERROR "ended ${ms} ms after it was told to, expected at most 1500 ms")
    endif()
elseif(CHECK STREQUAL "a-timeout-ends-it")
    # Windows has no SIGTERM: a timeout ends it with TerminateProcess.
    timed(COMMAND ${CHILD} TIMEOUT 2 OUTPUT_FILE ${out} ERROR_FILE ${err}) # once the wait is under way
    expect("how it ended" "Process terminated due to timeout" "${status}")
    if(ms LESS 2000 OR ms GREATER 4000)
        message(FATAL_ERROR "took ${ms} ms, expected 2000 to 4000 ms")
    endif()
    file(READ ${err} got HEX)
    expect("standard error before the timeout" "${cerr}" "${got}")
endif()
