#!/bin/sh
# wine-faults-stub.sh STATE OUTCOME...: stands in for Wine running one case,
# each call giving the next OUTCOME (STATE counts the calls):
#   pass          every check passes
#   fails         a check fails (as a wrong child's wait does)
#   exit-assert   every check passes, then Wine's loader asserts at exit
#   fails-assert  a check fails, then Wine's loader asserts at exit
#   fails-wine    a check fails, then Wine ends the driver with a message
#   fails-1359    error 1359 beside another failed check
#   error-1359    Wine refuses to start the child with error 1359
#   other-start   the child cannot be started for another reason
#   ended-early   Wine ends the driver before its first write
#   silent        the driver ends before its first write, Wine saying nothing
#   cut-short     the driver ends silently after naming its case
#   skipped       the case skips
#   skip-assert   the case skips, then Wine's loader asserts at exit
state=$1
shift
n=$(($(cat "$state" 2>/dev/null || echo 0) + 1))
echo "$n" >"$state"
shift $((n - 1))
ok() { printf 'case: the cout line reaches a pipe before the wait\nok   - standard output\nok   - the child ends\n'; }
skip() { printf 'case: a terminal on input is not waited on\nskip - a POSIX terminal has no Windows counterpart\n'; }
assert() { echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion \`ns != LM_ID_BASE || i == nloaded' failed!" >&2; }
page_fault() { echo "wine: Unhandled page fault on read access to 0000000000000000 at address 000000000040A1B2 (thread 0024), starting debugger..." >&2; }
wait_fails() { printf 'FAIL - the child ends right after its wait after the cout line (5540.1 to 5548.9 ms)\n       expected: at most 5300.0 ms\n       actual:   5540.1 to 5548.9 ms\n'; }
start_fails() { printf 'case: closed stdin changes nothing\nFAIL - the child starts\n       expected: started\n       actual:   cannot run ./std-streams.exe: error %s\n' "$1"; }
case "$1" in
pass) ok; exit 0 ;;
fails) ok; wait_fails; exit 1 ;;
exit-assert) ok; assert; exit 127 ;;
fails-assert) ok; wait_fails; assert; exit 127 ;;
error-1359) start_fails 1359; exit 1 ;;
other-start) start_fails 2; exit 1 ;;
fails-wine) ok; wait_fails; page_fault; exit 1 ;;
fails-1359) start_fails 1359; wait_fails; exit 1 ;;
ended-early) page_fault; exit 1 ;;
silent) exit 1 ;;
cut-short) echo 'case: the cout line reaches a pipe before the wait'; exit 1 ;;
skipped) skip; exit 77 ;;
skip-assert) skip; assert; exit 127 ;;
esac
exit 2
