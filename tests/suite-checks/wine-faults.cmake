# cmake -D WRAPPER=... -D STUB=... -D WORK_DIR=... -P wine-faults.cmake
# Runs the cases' Wine wrapper over a stand-in for Wine that gives one
# outcome a run: only a fault of Wine's own, every check having passed, is
# run again, once, and said; a case that breaks a check fails on its first
# run, even when a second would pass. Each wrapper of wine-faults/, the
# wrapper with one condition dropped, re-runs or misreports a row the table
# holds.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# Runs WRAPPER over the stand-in giving OUTCOMES (comma-separated), one a
# run; sets `got` to its status and `reruns` to what it said it re-ran.
set(n 0)
function(run_wrapper wrapper outcomes)
    math(EXPR n "${n} + 1")
    set(n ${n} PARENT_SCOPE)
    string(REPLACE "," ";" outcomes "${outcomes}")
    execute_process(
        COMMAND sh ${wrapper} sh ${STUB} ${WORK_DIR}/state-${n} ${outcomes} OUTPUT_VARIABLE out ERROR_VARIABLE out
        RESULT_VARIABLE got TIMEOUT 60
    )
    string(REGEX MATCHALL "(^|\n)re-run: [^\n]*" reruns "${out}")
    string(REGEX REPLACE "(^|;)\nre-run: " "\\1" reruns "${reruns}")
    string(REGEX REPLACE "^re-run: " "" reruns "${reruns}")
    set(got "${got}" PARENT_SCOPE)
    set(reruns "${reruns}" PARENT_SCOPE)
endfunction()
set(rows
    "pass"
    0
    ""
    "exit-assert,pass"
    0
    "Wine's loader failed as the case ended (Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || i == nloaded' failed!)"
    "error-1359,pass"
    0
    "Wine could not start the child (error 1359)"
    "ended-early,pass"
    0
    "Wine ended the driver before its first write (wine: Unhandled page fault on read access to 0000000000000000 at address 000000000040A1B2 (thread 0024), starting debugger...)"
    "skip-assert,skipped"
    77
    "Wine's loader failed as the case ended (Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || i == nloaded' failed!)"
    "silent,pass"
    0
    "Wine ended the driver before its first write (status 1, and not a word from Wine)"
    "exit-assert,exit-assert"
    127
    "Wine's loader failed as the case ended (Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || i == nloaded' failed!)"
    "exit-assert,fails"
    1
    "Wine's loader failed as the case ended (Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || i == nloaded' failed!)"
    "fails,pass"
    1
    ""
    "fails-assert,pass"
    1
    ""
    "fails-wine,pass"
    1
    ""
    "fails-1359,pass"
    1
    ""
    "other-start,pass"
    1
    ""
    "silent,silent"
    1
    "Wine ended the driver before its first write (status 1, and not a word from Wine)"
    "cut-short,pass"
    1
    ""
)
while(rows)
    list(POP_FRONT rows outcomes status said)
    run_wrapper(${WRAPPER} ${outcomes})
    expect("the status of a case run as ${outcomes}" "${status}" "${got}")
    expect("what the wrapper re-ran a case run as ${outcomes} for" "${said}" "${reruns}")
endwhile()
# The wrapper with the text of wine-faults/<name>.dropped taken out, the row
# that shows it, and what that wrapper does with the row: the table above
# fails on each.
set(page_fault
    "wine: Unhandled page fault on read access to 0000000000000000 at address 000000000040A1B2 (thread 0024), starting debugger..."
)
set(assertion
    "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion `ns != LM_ID_BASE || i == nloaded' failed!"
)
set(broken
    wine-message-after-its-case-named
    "fails-wine,pass"
    0
    "Wine ended the driver before its first write (${page_fault})"
    error-1359-beside-another-failure
    "fails-1359,pass"
    0
    "Wine could not start the child (error 1359)"
    loader-assertion-after-a-failure
    "fails-assert,pass"
    0
    "Wine's loader failed as the case ended (${assertion})"
    loader-status-after-a-failure
    "fails-assert,pass"
    127
    ""
)
file(READ ${WRAPPER} wrapper)
while(broken)
    list(POP_FRONT broken name outcomes status said)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/wine-faults/${name}.dropped dropped)
    string(REGEX REPLACE "\n$" "" dropped "${dropped}")
    string(FIND "${wrapper}" "${dropped}" at)
    set(found yes)
    if(at EQUAL -1)
        set(found no)
    endif()
    expect("whether the wrapper has the text of wine-faults/${name}.dropped" "yes" "${found}")
    string(REPLACE "${dropped}" "" text "${wrapper}")
    file(WRITE ${WORK_DIR}/${name}.sh "${text}")
    run_wrapper(${WORK_DIR}/${name}.sh ${outcomes})
    expect("the status of a case run as ${outcomes} by wine-faults/${name}" "${status}" "${got}")
    expect("what wine-faults/${name} re-ran a case run as ${outcomes} for" "${said}" "${reruns}")
endwhile()
# What Wine writes to standard error stays there: the driver's listing is
# read from its standard output alone.
execute_process(
    COMMAND sh ${WRAPPER} sh -c "echo a case; echo 'wine: created the configuration directory' >&2" OUTPUT_VARIABLE out
    ERROR_VARIABLE err TIMEOUT 60
)
expect("the wrapper's standard output, Wine's message on standard error" "a case\n" "${out}")
# Nor does the wrapper's own word on a re-run reach it: a listing run again stays a listing.
execute_process(
    COMMAND sh ${WRAPPER} sh ${STUB} ${WORK_DIR}/state-listing silent pass OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 60
)
expect("the wrapper's standard output, a run again after a silent end"
       "case: the cout line reaches a pipe before the wait\nok   - standard output\nok   - the child ends\n" "${out}"
)
file(REMOVE_RECURSE ${WORK_DIR})
