#!/bin/sh
# wine-prefix.sh start|stop|env PREFIX: readies the private Wine prefix and
# keeps one Wine server with its system processes up while the Windows cases
# run, or stops them all and removes the prefix (about 700 MB), or prints
# the environment Wine runs in, one variable a line, for the build to hand
# to the tests and the benchmark.
# wine-prefix.sh run PREFIX COMMAND...: starts, runs COMMAND and stops (the
# prefix removed), however COMMAND ends, with COMMAND's status.
# A start that takes over STD_STREAMS_WINE_START_LIMIT_S seconds (300 unless
# set) fails with status 124, its server stopped.
set -eu
# Quiet, and offering no downloads.
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
env)
    printf 'WINEPREFIX=%s\nWINEDEBUG=%s\nWINEDLLOVERRIDES=%s\n' "$WINEPREFIX" "$WINEDEBUG" "$WINEDLLOVERRIDES"
    ;;
start)
    # Wine's own processes hold the standard streams of whichever process
    # starts them for as long as the server lives, so they start here, with
    # their output nowhere, under a server that stays up for every case. A
    # server left from the build (it lists the driver's cases through Wine)
    # ends 3 s after its last client, and while it runs `wineserver -p` only
    # exits with status 2: it goes first.
    mkdir -p "$WINEPREFIX"
    wineserver -k </dev/null >/dev/null 2>&1 || true # none running is as good
    wineserver -w
    # A start that fails takes its server down with it. A server whose stop
    # never comes (its run killed, its prefix removed) ends by itself ten
    # minutes after its last Windows process.
    trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
    wineserver -p600 </dev/null >/dev/null 2>&1
    # One start on a loaded machine was seen to hang for a quarter of an hour.
    limit=${STD_STREAMS_WINE_START_LIMIT_S:-300}
    timeout "$limit" wineboot </dev/null >/dev/null 2>&1 || {
        status=$?
        [ "$status" -ne 124 ] || echo "wine-prefix.sh: wineboot took over $limit s, and was stopped" >&2
        exit "$status"
    }
    trap - EXIT
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    ;;
run)
    sh "$0" start "$WINEPREFIX"
    trap 'sh "$0" stop "$WINEPREFIX"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    shift 2
    "$@"
    ;;
esac
