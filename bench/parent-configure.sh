#!/bin/sh
# What std-streams adds to a parent's first configure: a C++ project and a
# project with no language (the README's), each configured fresh without
# std-streams and with it added from TREE (and from BEFORE, another tree, for
# a side by side), ROUNDS times in turn; prints each one's median and its
# difference from the parent alone, all from the one run.
#   bench/parent-configure.sh [BEFORE]      (ROUNDS=9 by default)
set -eu
tree=$(cd "$(dirname "$0")/.." && pwd)
before=${1:-}
rounds=${ROUNDS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kinds="alone now"
[ -n "$before" ] && kinds="$kinds before"
for languages in CXX NONE; do
    for kind in $kinds; do
        mkdir -p "$work/$languages-$kind"
        {
            echo "cmake_minimum_required(VERSION 3.25)"
            echo "project(my-tests LANGUAGES $languages)"
            case $kind in
            now) echo "add_subdirectory($tree std-streams)" ;;
            before) echo "add_subdirectory($before std-streams)" ;;
            esac
            echo "enable_testing()"
        } >"$work/$languages-$kind/CMakeLists.txt"
    done
done
now() { date +%s%N; }
for round in $(seq "$rounds"); do
    for languages in CXX NONE; do
        for kind in $kinds; do
            rm -rf "$work/build"
            start=$(now)
            cmake -S "$work/$languages-$kind" -B "$work/build" -G Ninja >/dev/null 2>&1
            echo "$languages $kind $(($(now) - start))" >>"$work/times"
        done
    done
done
echo "| parent | std-streams | median first configure | added |"
echo "|---|---|---|---|"
for languages in CXX NONE; do
    base=""
    for kind in $kinds; do
        median=$(awk -v l="$languages" -v k="$kind" '$1 == l && $2 == k { print $3 }' "$work/times" | sort -n |
            awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
        [ "$kind" = alone ] && base=$median
        printf '| LANGUAGES %s | %s | %d ms | %+d ms |\n' "$languages" "$kind" $((median / 1000000)) \
            $(((median - base) / 1000000))
    done
done
