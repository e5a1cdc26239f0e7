# cmake -D CHILD=program -D CHECK=name -D LEAST_MS=4900 -D MOST_MS=6500 -D GIVE_UP_S=12 [-D WINDOWS=1] -P check.cmake
# Files keep the exact bytes: OUTPUT_VARIABLE would drop the CR of CR LF.
set(eol 0a)
if(WINDOWS)
    set(eol 0d0a) # the Windows build writes CR LF
endif()
set(cout 7374643a3a636f7574${eol}) # "std::cout" and the line end
set(cerr 7374643a3a63657272${eol}) # "std::cerr" and the line end
# Killed during the wait, it ends at once: here within 93 ms of the signal,
# with 32 at once on 2 busy cores, and up to 827 ms beside a whole test run
# there. The rest is room for a slower parent; a 2 s late end fails.
set(ends_within_ms 1500)

function(expect what wanted got)
    if(NOT "${got}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${what}\n  expected: ${wanted}\n  actual:   ${got}")
    endif()
endfunction()

set(out ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.out)
set(err ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.err)
set(pid ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.pid)
set(in ${CMAKE_CURRENT_BINARY_DIR}/${CHECK}.in)
file(REMOVE ${pid} ${in})
# On a POSIX host the child runs in a session of its own (setsid, from
# util-linux), which names it and its process group in ${pid}: after each
# run the whole group is killed, so that nothing the child started outlives
# the check. On a Windows host a TIMEOUT kills the child alone.
set(group "")
if(CMAKE_HOST_UNIX)
    set(group setsid sh -c [[echo $$ >"$0" && exec "$@"]] ${pid})
endif()

# Runs execute_process with ARGN; sets status (the result of each command)
# and ms, then kills what is left of the child's group. Every call has a
# TIMEOUT: at its end execute_process kills what it started.
function(timed)
    string(TIMESTAMP start "%s%f") # microseconds
    execute_process(${ARGN} RESULTS_VARIABLE results)
    string(TIMESTAMP end "%s%f")
    if(EXISTS ${pid})
        file(READ ${pid} leader)
        string(STRIP "${leader}" leader)
        execute_process(COMMAND kill -KILL -- -${leader} OUTPUT_QUIET ERROR_QUIET)
    endif()
    math(EXPR took "(${end} - ${start}) / 1000")
    set(status "${results}" PARENT_SCOPE)
    set(ms ${took} PARENT_SCOPE)
endfunction()

# Runs the child to its end with ARGN added to execute_process; sets status
# and ms. At GIVE_UP_S the child is killed and the check fails.
function(run)
    timed(COMMAND ${group} ${CHILD} TIMEOUT ${GIVE_UP_S} ${ARGN})
    if(status STREQUAL "Process terminated due to timeout")
        message(FATAL_ERROR "still running after ${GIVE_UP_S} s: killed")
    endif()
    set(status "${status}" PARENT_SCOPE)
    set(ms ${ms} PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "each-stream-gets-its-line")
    set(input "")
    if(CMAKE_HOST_UNIX)
        # Its input is a pipe that stays open: it ends all the same, as it
        # never reads it. Opened for reading and writing, the fifo has a
        # writer as long as the child runs, and never blocks the open.
        execute_process(COMMAND mkfifo ${in} COMMAND_ERROR_IS_FATAL ANY)
        set(input sh -c [[exec "$@" 0<>"$0"]] ${in})
    endif()
    set(CHILD ${input} ${CHILD})
    run(OUTPUT_FILE ${out} ERROR_FILE ${err})
    file(READ ${out} got HEX)
    expect("standard output" "${cout}" "${got}")
    file(READ ${err} got HEX)
    expect("standard error" "${cerr}" "${got}")
    expect("exit status" "0" "${status}")
    if(ms LESS LEAST_MS OR ms GREATER MOST_MS)
        message(FATAL_ERROR "took ${ms} ms, expected ${LEAST_MS} to ${MOST_MS} ms")
    endif()
elseif(CHECK STREQUAL "one-file-gets-the-cout-line-first")
    run(OUTPUT_FILE ${out} ERROR_FILE ${out}) # one file for both streams
    file(READ ${out} got HEX)
    expect("both streams" "${cout}${cerr}" "${got}")
elseif(CHECK STREQUAL "sigterm-ends-it-at-once")
    # The first sh prints its pid and becomes the child, both streams on the
    # pipe. bash reads the pid and both lines (the wait has begun), prints
    # the time, sends SIGTERM and reads on to the end of the pipe (the end
    # of the child and of all it started) with its own `read`, starting
    # nothing that a busy machine would be slow to start, and prints the
    # time again, in ns (GNU date). A read that gives up first says so, and
    # kills the child's group, so the check fails within that time. No
    # semicolons: a function call would split the script at them.
    timed(
        COMMAND ${group} sh -c [[echo $$ && exec "$@" 2>&1]] sh ${CHILD}
        COMMAND
            bash -c [[printf -v within %d.%03d $(($1 / 1000)) $(($1 % 1000))
read pid && read line && read line || exit 1
date +%s%N
kill -TERM "$pid"
if read -r -d '' -t "$within" line || [ $? -eq 1 ]
then date +%s%N
else echo gave up && kill -KILL -- "-$pid"
fi]] bash ${ends_within_ms}
        OUTPUT_FILE ${out}
        TIMEOUT ${GIVE_UP_S}
    )
    file(STRINGS ${out} times)
    list(FIND times "gave up" gave_up)
    if(gave_up GREATER -1)
        message(
            FATAL_ERROR "still running, or its output still open, ${ends_within_ms} ms after it was told to end: killed"
        )
    endif()
    expect("how the child, then the bash that signals it, ended" "Subprocess terminated;0" "${status}")
    list(GET times 0 sent)
    list(GET times 1 ended)
    math(EXPR ms "(${ended} - ${sent}) / 1000000")
    # Its wait is 5 s, so only the signal ends it this soon.
    if(ms GREATER ends_within_ms)
        message(FATAL_ERROR "ended ${ms} ms after it was told to, expected at most ${ends_within_ms} ms")
    endif()
elseif(CHECK STREQUAL "a-timeout-ends-it")
    # Windows has no SIGTERM: a timeout ends it with TerminateProcess.
    timed(COMMAND ${group} ${CHILD} TIMEOUT 2 OUTPUT_FILE ${out} ERROR_FILE ${err}) # once the wait is under way
    expect("how it ended" "Process terminated due to timeout" "${status}")
    if(ms LESS 2000 OR ms GREATER 4000)
        message(FATAL_ERROR "took ${ms} ms, expected 2000 to 4000 ms")
    endif()
    file(READ ${err} got HEX)
    expect("standard error before the timeout" "${cerr}" "${got}")
endif()
