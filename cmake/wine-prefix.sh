#!/bin/sh
# wine-prefix.sh start|stop PREFIX: makes the private Wine prefix once and
# keeps one Wine server up while the Windows cases run, or stops it.
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
start)
    # The server lingers for a while after its last client, so that many
    # short cases do not each start one; it never outlives the suite by long.
    # One that is already up for this prefix serves as well.
    mkdir -p "$WINEPREFIX"
    wineserver -p60 </dev/null >/dev/null 2>&1 || true
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
esac
