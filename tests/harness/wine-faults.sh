#!/bin/sh
# wine-faults.sh COMMAND...: runs one case under Wine, and once more where
# Wine itself failed in a way only Wine fails and every check of the run
# passed, saying so on a line `re-run: <Wine's fault>` of its standard
# error; the second run's status stands. Nothing else is run again: a case
# that broke a check fails on its first run, with the driver's status 1.
#   - Wine's loader asserts as the process ends, every check having passed
#     or the case skipped;
#   - Wine refuses to start the child with error 1359 (an internal error),
#     the case's only failed check;
#   - Wine ends the driver before it writes anything (its first line names
#     its case, before the child starts), with a message of Wine's or none.
# fault OUTPUT STATUS: names Wine's fault in a failed run, or prints nothing.
fault() {
    case "$1" in
    *"Inconsistency detected by ld.so:"*)
        case "$1" in
        *"FAIL - "*) ;;
        *"ok   - "* | *"skip - "*)
            echo "Wine's loader failed as the case ended ($(printf '%s\n' "$1" | grep -m1 'Inconsistency detected by ld.so:'))"
            return
            ;;
        esac
        ;;
    esac
    fails=$(printf '%s\n' "$1" | grep -c '^FAIL - ')
    if [ "$fails" -eq 1 ] && printf '%s\n' "$1" | grep -q '^FAIL - the child starts$' \
        && printf '%s\n' "$1" | grep -q '^ *actual: *cannot run .*: error 1359$'; then
        echo "Wine could not start the child (error 1359)"
        return
    fi
    if [ -z "$1" ]; then
        echo "Wine ended the driver before its first write (status $2, and not a word from Wine)"
    elif ! printf '%s\n' "$1" | grep -q '^case: ' && printf '%s\n' "$1" | grep -q '^wine\( client error\)\{0,1\}: '; then
        echo "Wine ended the driver before its first write ($(printf '%s\n' "$1" | grep -m1 '^wine'))"
    fi
}

# The streams stay apart: the driver's listing is read from its standard
# output alone, whatever Wine writes to standard error.
err=$(mktemp) || exit 1
out=$("$@" 2>"$err")
status=$?
errors=$(cat "$err")
rm -f "$err"
[ -z "$out" ] || printf '%s\n' "$out"
[ -z "$errors" ] || printf '%s\n' "$errors" >&2
case $status in 0 | 77) exit $status ;; esac
why=$(fault "$out${errors:+
$errors}" "$status")
if [ -z "$why" ]; then
    # A failed check ends the driver with 1; Wine's loader, asserting as it
    # ends, puts its own 127 in that status's place.
    if [ "$status" -eq 127 ] && printf '%s\n' "$out" | grep -q '^FAIL - ' \
        && printf '%s\n' "$errors" | grep -q 'Inconsistency detected by ld.so:'; then
        exit 1
    fi
    exit $status
fi
# Said apart from the driver's own output, which a listing reads alone.
echo "re-run: $why" >&2
"$@"
