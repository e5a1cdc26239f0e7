# cmake -D WRAPPER=... -D STUB=... -D WORK_DIR=... -P wine-faults.cmake
# Runs the cases' Wine wrapper over a stand-in for Wine that gives one
# outcome a run: only a fault of Wine's own, every check having passed, is
# run again, once, and said; a case that breaks a check fails on its first
# run, even when a second would pass.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The outcomes of the runs, the status the wrapper must end with, and what it says it re-ran.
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
    127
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
set(n 0)
while(rows)
    list(POP_FRONT rows outcomes status said)
    math(EXPR n "${n} + 1")
    string(REPLACE "," ";" outcomes "${outcomes}")
    execute_process(
        COMMAND sh ${WRAPPER} sh ${STUB} ${WORK_DIR}/state-${n} ${outcomes} OUTPUT_VARIABLE out ERROR_VARIABLE out
        RESULT_VARIABLE got TIMEOUT 60
    )
    string(REGEX MATCHALL "(^|\n)re-run: [^\n]*" reruns "${out}")
    string(REGEX REPLACE "(^|;)\nre-run: " "\\1" reruns "${reruns}")
    string(REGEX REPLACE "^re-run: " "" reruns "${reruns}")
    string(REPLACE ";" "," run_as "${outcomes}")
    expect("the status of a case run as ${run_as}" "${status}" "${got}")
    expect("what the wrapper re-ran a case run as ${run_as} for" "${said}" "${reruns}")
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
