#!/bin/sh
# format-cmake.sh [--check]: lays out every CMake file of the tree with
# cmake-format, by .cmake-format.py at the top; with --check, changes nothing
# and fails naming each file that is not laid out so. The format check runs
# it with --check; run it without to format the tree.
set -eu
cd "$(dirname "$0")/../.."
command -v cmake-format >/dev/null 2>&1 || { echo "skip - needs cmake-format (Debian's cmake-format)"; exit 0; }
files=$(find . -path ./build -prune -o -path ./.git -prune -o -path '*/build' -prune -o \
    \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print | LC_ALL=C sort)
# shellcheck disable=SC2086 # one argument a file; no name of the tree has a space
if [ "${1-}" = --check ]; then
    # All at once, and only when that fails one at a time, to name each.
    cmake-format --check $files 2>/dev/null && exit 0
    failed=0
    for file in $files; do
        cmake-format --check "$file" 2>/dev/null || { echo "not formatted: $file (run tests/format/format-cmake.sh)"; failed=1; }
    done
    exit $failed
fi
cmake-format -i $files
