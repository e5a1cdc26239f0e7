#!/bin/sh
# format-sources.sh [--check] [ROOT]: lays out every C and C++ file of the
# tree (*.c, *.h, *.cpp, *.hpp) with clang-format, by .clang-format at the
# top; with --check, changes nothing and fails naming each file that is not
# laid out so. The format check runs it with --check, and with a ROOT of its
# own on each misformatted file it keeps; run it without to format the tree.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
check=false
[ "${1-}" != --check ] || { check=true; shift; }
cd "${1:-$top}"
# CLANG_FORMAT, where set, names the clang-format to use.
clang_format=${CLANG_FORMAT:-clang-format}
command -v "$clang_format" >/dev/null 2>&1 || { echo "skip - needs clang-format (Debian's clang-format)"; exit 0; }
files=$(find . -path ./build -prune -o -path ./.git -prune -o -path '*/build' -prune -o \
    \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -type f -print | LC_ALL=C sort)
[ -n "$files" ] || { echo "no C or C++ file under $(pwd)"; exit 1; }
# shellcheck disable=SC2086 # one argument a file; no name of the tree has a space
if $check; then
    failed=0
    for file in $files; do
        "$clang_format" --style="file:$top/.clang-format" --dry-run --Werror "$file" 2>/dev/null \
            || { echo "not formatted: $file (run tests/format/format-sources.sh)"; failed=1; }
    done
    exit $failed
fi
"$clang_format" --style="file:$top/.clang-format" -i $files
