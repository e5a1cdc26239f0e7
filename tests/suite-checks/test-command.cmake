# cmake -D SOURCE_DIR=... -D WORK_DIR=... -P test-command.cmake
# Runs a copy of the test command with a cmake of its own first on PATH,
# which passes every suite but the one named by FAIL, and with every package
# reported installed. The suites are the fixed ones and one for each
# processor of cmake/linux-processors.txt that runs under qemu-user. Each
# row: the suite that fails (none), whether it fails before its tests (a
# stale list of failed tests left from an earlier run then stays unread),
# the exit status, the summary and the count; - for none. Every suite must run,
# whichever fails.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin ${WORK_DIR}/tree/cmake)
file(COPY ${SOURCE_DIR}/test.sh DESTINATION ${WORK_DIR}/tree)
file(COPY ${SOURCE_DIR}/cmake/linux-processors.txt DESTINATION ${WORK_DIR}/tree/cmake)
file(
    WRITE ${WORK_DIR}/bin/cmake
    [[#!/bin/sh
suite=$3
[ "$3" = dev-processor ] && suite=dev-$STD_STREAMS_PROCESSOR
echo "$suite" >>"$RAN"
[ "$suite" != "$FAIL" ] && exit 0
if [ "$EARLY" = - ]; then
    printf '12:one test that fails\n30:another that fails\n' >"build/$suite/Testing/Temporary/LastTestsFailed.log"
fi
exit 1
]]
)
file(WRITE ${WORK_DIR}/bin/dpkg-query "#!/bin/sh\necho 'install ok installed'\n")
file(CHMOD ${WORK_DIR}/bin/cmake ${WORK_DIR}/bin/dpkg-query PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

include(${CMAKE_CURRENT_LIST_DIR}/../lib/processors.cmake)
std_streams_read_processors(${SOURCE_DIR}/cmake/linux-processors.txt table)
set(all dev dev-clang dev-libcxx dev-sanitize)
foreach(name qemu IN ZIP_LISTS table_name table_qemu)
    if(NOT qemu STREQUAL "-")
        list(APPEND all dev-${name})
    endif()
endforeach()
list(APPEND all dev-windows npm)
list(LENGTH all count)
math(EXPR one_less "${count} - 1")

set(kept "  its log and its tests' work files are kept in build/dev/Testing/Temporary and build/dev/tests")
set(rows
    none - 0 - "${count} passed, 0 failed" dev - 1
    "dev|${kept}|  failed: one test that fails|  failed: another that fails" "${one_less} passed, 1 failed" npm early 1
    "npm|  it failed before its tests ran: its configure or build, in the output above" "${one_less} passed, 1 failed"
)
while(rows)
    list(POP_FRONT rows fail early status_wanted failures count_wanted)
    # Every suite's folder, and a list of failed tests from an earlier run in each.
    foreach(preset IN LISTS all)
        file(WRITE ${WORK_DIR}/tree/build/${preset}/Testing/Temporary/LastTestsFailed.log
             "7:a test of an earlier run\n"
        )
    endforeach()
    file(REMOVE ${WORK_DIR}/ran)
    execute_process(
        COMMAND env PATH=${WORK_DIR}/bin:$ENV{PATH} FAIL=${fail} EARLY=${early} RAN=${WORK_DIR}/ran sh
                ${WORK_DIR}/tree/test.sh RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60
    )
    file(STRINGS ${WORK_DIR}/ran ran)
    expect("the suites the test command ran, with ${fail} failing" "${all}" "${ran}")
    # The summary: a line for each suite, and under a failed one what failed and where its logs are.
    set(summary "")
    foreach(preset IN LISTS all)
        if(preset STREQUAL fail)
            string(REPLACE "|" "\n" lines "${failures}")
            string(REGEX REPLACE "^${preset}" "${preset} failed" lines "${lines}")
            string(APPEND summary "${lines}\n")
        else()
            string(APPEND summary "${preset} passed\n")
        endif()
    endforeach()
    string(REGEX MATCH "=== suites\n.*\n[0-9]+ passed, [0-9]+ failed" said "${out}")
    string(REGEX REPLACE "^=== suites\n" "" said "${said}")
    string(REGEX REPLACE "\n[0-9]+ passed, [0-9]+ failed$" "\n" said "${said}")
    string(REGEX REPLACE " [0-9]+ s\n" "\n" said "${said}")
    expect("the test command's summary, with ${fail} failing" "${summary}" "${said}")
    string(REGEX MATCH "[0-9]+ passed, [0-9]+ failed" count "${out}")
    expect("the test command's count, with ${fail} failing" "${count_wanted}" "${count}")
    expect("the test command's exit status, with ${fail} failing" "${status_wanted}" "${status}")
endwhile()

# --list names every suite, in the order they run; NAME... runs those named,
# each by its whole name or without its dev-; a name of no suite fails.
execute_process(COMMAND sh ${WORK_DIR}/tree/test.sh --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
expect("the suites the test command lists" "${all}" "${listed}")
list(GET all 4 first_processor)
string(REGEX REPLACE "^dev-" "" short "${first_processor}")
set(rows "dev,windows,${short}" "dev,dev-windows,${first_processor}" npm npm)
while(rows)
    list(POP_FRONT rows names wanted)
    string(REPLACE "," ";" names "${names}")
    string(REPLACE "," ";" wanted "${wanted}")
    file(REMOVE ${WORK_DIR}/ran)
    execute_process(
        COMMAND env PATH=${WORK_DIR}/bin:$ENV{PATH} FAIL=none EARLY=- RAN=${WORK_DIR}/ran sh ${WORK_DIR}/tree/test.sh
                ${names} OUTPUT_QUIET ERROR_QUIET TIMEOUT 60
    )
    file(STRINGS ${WORK_DIR}/ran ran)
    expect("the suites the test command ran, asked for ${names}" "${wanted}" "${ran}")
endwhile()
execute_process(
    COMMAND env PATH=${WORK_DIR}/bin:$ENV{PATH} RAN=${WORK_DIR}/ran sh ${WORK_DIR}/tree/test.sh dev no-such-suite
    RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET
)
expect("the test command's exit status, asked for a suite there is not" "2" "${status}")
if(NOT said MATCHES "no suite is named no-such-suite")
    expect("what the test command says of a suite there is not" "test.sh: no suite is named no-such-suite; ..."
           "${said}"
    )
endif()
file(REMOVE_RECURSE ${WORK_DIR})
