#!/bin/sh
# wine-prefix.sh start|stop|env PREFIX: readies the private Wine prefix and
# keeps one Wine server with its system processes up while the Windows cases
# run, or stops them all, or prints the environment Wine runs in, one
# variable a line, for the build to hand to the tests and the benchmark.
set -eu
# Quiet, and offering no downloads.
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
env)
    printf 'WINEPREFIX=%s\nWINEDEBUG=%s\nWINEDLLOVERRIDES=%s\n' "$WINEPREFIX" "$WINEDEBUG" "$WINEDLLOVERRIDES"
    ;;
start)
    # The system processes outlive the program that starts them. Started here,
    # with their output nowhere, they hold no case's output pipe open.
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true # one already up serves as well
    wineboot </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
