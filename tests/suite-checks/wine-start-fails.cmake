# cmake -D WINE_PREFIX_SH=... -D WINESERVER=... -D WORK_DIR=... -P wine-start-fails.cmake
# Readies a Wine prefix with a wineboot that fails once the server is up, and
# with one that hangs, and runs a command that fails under a prefix readied
# as the tests ready it: each must fail, and leave no server of its prefix
# running; and that a run sent SIGTERM stops its server and removes its
# prefix, which a copy of the script without its TERM trap fails to.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
if(NOT WINESERVER)
    message("skip - needs wineserver: install wine")
    return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin)
file(WRITE ${WORK_DIR}/bin/wineboot "#!/bin/sh\nexit 3\n")
file(MAKE_DIRECTORY ${WORK_DIR}/hangs)
file(WRITE ${WORK_DIR}/hangs/wineboot "#!/bin/sh\nexec sleep 600\n")
file(CHMOD ${WORK_DIR}/bin/wineboot ${WORK_DIR}/hangs/wineboot PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# What fails, how, and the status it must end with.
set(rows
    "a start whose wineboot fails"
    "env PATH=${WORK_DIR}/bin:$ENV{PATH} sh ${WINE_PREFIX_SH} start"
    3
    "a start whose wineboot hangs past its limit"
    "env PATH=${WORK_DIR}/hangs:$ENV{PATH} STD_STREAMS_WINE_START_LIMIT_S=2 sh ${WINE_PREFIX_SH} start"
    124
    "a command that fails once the prefix is ready"
    "sh ${WINE_PREFIX_SH} run"
    4
)
set(n 0)
while(rows)
    list(POP_FRONT rows what command wanted)
    string(REPLACE " " ";" command "${command}")
    math(EXPR n "${n} + 1")
    set(prefix ${WORK_DIR}/prefix-${n})
    execute_process(COMMAND ${command} ${prefix} sh -c "exit 4" RESULT_VARIABLE status TIMEOUT 120)
    # wineserver -k exits 1 when no server of the prefix runs, and stops one that does.
    execute_process(
        COMMAND env WINEPREFIX=${prefix} ${WINESERVER} -k RESULT_VARIABLE none OUTPUT_QUIET ERROR_QUIET TIMEOUT 60
    )
    expect("the status of ${what}" "${wanted}" "${status}")
    expect("wineserver -k after ${what} (1: no server of the prefix left running)" "1" "${none}")
endwhile()

# A run sent SIGTERM as its command runs, as a job's whole process group is
# when it is cancelled, stops its server and removes its prefix; a copy of
# the script without its TERM trap is seen to leave them.
write_changed_copy(${WINE_PREFIX_SH} "    trap 'exit 143' TERM\n" "" ${WORK_DIR}/untrapped.sh)
set(terminated
    [=[
pidfile=$2.pid
setsid sh "$1" run "$2" sh -c 'echo $$ >"$0"; exec sleep 600' "$pidfile" &
run=$!
waited=0
while [ ! -s "$pidfile" ] && [ "$waited" -lt 3000 ] && kill -0 "$run" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
done
kill -TERM "-$run"
wait "$run"
status=$?
# The group's id stays its own while any of it lives; a lone pid could be another's by now.
kill -KILL "-$run" 2>/dev/null
exit "$status"
]=]
)
set(found "")
foreach(run IN ITEMS ${WINE_PREFIX_SH} ${WORK_DIR}/untrapped.sh)
    math(EXPR n "${n} + 1")
    set(prefix ${WORK_DIR}/prefix-${n})
    execute_process(COMMAND sh -c "${terminated}" sh ${run} ${prefix} RESULT_VARIABLE status TIMEOUT 400)
    execute_process(
        COMMAND env WINEPREFIX=${prefix} ${WINESERVER} -k RESULT_VARIABLE none OUTPUT_QUIET ERROR_QUIET TIMEOUT 60
    )
    set(left removed)
    if(EXISTS ${prefix})
        set(left left)
    endif()
    list(APPEND found "${status}, server ${none}, prefix ${left}")
endforeach()
expect("a run sent SIGTERM, then its copy without the TERM trap: status, wineserver -k (1: none left), prefix"
       "143, server 1, prefix removed;143, server 0, prefix left" "${found}"
)
file(REMOVE_RECURSE ${WORK_DIR})
