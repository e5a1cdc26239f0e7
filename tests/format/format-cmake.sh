#!/bin/sh
# format-cmake.sh [--check] [ROOT]: lays out every CMake file of the tree
# (CMakeLists.txt and *.cmake) with cmake-format, by .cmake-format.py at the
# top; with --check, changes nothing and fails naming each file that is not
# laid out so. The format check runs it with --check, and with a ROOT of its
# own on each misformatted file it keeps; run it without to format the tree.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
check=false
[ "${1-}" != --check ] || { check=true; shift; }
cd "${1:-$top}"
command -v cmake-format >/dev/null 2>&1 || { echo "skip - needs cmake-format (Debian's cmake-format)"; exit 0; }
files=$(find . -path ./build -prune -o -path ./.git -prune -o -path '*/build' -prune -o \
    \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print | LC_ALL=C sort)
[ -n "$files" ] || { echo "no CMake file under $(pwd)"; exit 1; }
# shellcheck disable=SC2086 # one argument a file; no name of the tree has a space
if $check; then
    # All at once, and only when that fails one at a time, to name each.
    cmake-format -c "$top/.cmake-format.py" --check $files 2>/dev/null && exit 0
    failed=0
    for file in $files; do
        cmake-format -c "$top/.cmake-format.py" --check "$file" 2>/dev/null \
            || { echo "not formatted: $file (run tests/format/format-cmake.sh)"; failed=1; }
    done
    exit $failed
fi
cmake-format -c "$top/.cmake-format.py" -i $files
