#!/bin/sh
# Builds std-streams every way it ships and is checked, and runs every test
# (or the suites named: --list names them).
# Installs the Debian packages the tests need when run as root; otherwise it
# names them and stops. Every suite runs even when one fails; each gets one
# line (name, passed or failed, seconds), a failed one also the tests that
# failed and the folder their logs were kept in, and the command fails if any did.
set -eu
cd "$(dirname "$0")"

packages="cmake ninja-build g++ clang lld clang-format clang-tidy cmake-format libc++-dev libc++abi-dev valgrind lintian strip-nondeterminism
g++-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-posix googletest wine wine64 qemu-user
git procps python3-pytest python3-venv python3-pip twine nodejs golang-go cargo libgtest-dev openjdk-17-jdk-headless junit5
ruby ruby-minitest bats meson dpkg-dev
maven libsurefire-java libmaven-compiler-plugin-java libmaven-resources-plugin-java mono-mcs nunit-console libnunit-cil-dev pkgconf"
# Debian's npm comes apart from its nodejs; another nodejs may bring its own.
command -v npm >/dev/null 2>&1 || packages="$packages npm"
# Each Linux processor of the table but this machine's: its cross compiler,
# and its suite, dev-<name>. Only the heading, the comment line right above
# the first row, says where a column is.
table=cmake/linux-processors.txt
cross_rows=$(awk '
    /^#/ { if (!rows) { n = split(substr($0, 2), heading, " "); for (i = 1; i <= n; i++) at[heading[i]] = i } next }
    NF {
        rows++
        if (NF != n) { printf "test.sh: %s: a row of %d values under a heading of %d columns: %s\n", FILENAME, NF, n, $0 > "/dev/stderr"; exit 1 }
        if ($at["qemu"] != "-") print $at["name"], $at["triplet"]
    }' $table)
packages="$packages $(echo "$cross_rows" | awk 'NF { printf " g++-%s", $2 }')"
cross=$(echo "$cross_rows" | awk 'NF { printf " dev-%s", $1 }')
suites="dev dev-clang dev-libcxx dev-sanitize$cross dev-windows npm"

# ./test.sh --list names the suites; ./test.sh NAME... runs those named, each
# by its whole name or without its dev- (./test.sh dev windows aarch64).
if [ "${1-}" = --list ]; then
    printf '%s\n' $suites
    exit 0
fi
if [ $# -gt 0 ]; then
    chosen=""
    for name in "$@"; do
        found=""
        for suite in $suites; do
            if [ "$name" = "$suite" ] || [ "dev-$name" = "$suite" ]; then
                found=$suite
            fi
        done
        if [ -z "$found" ]; then
            echo "test.sh: no suite is named $name; the suites are:" $suites >&2
            exit 2
        fi
        chosen="$chosen $found"
    done
    suites=$chosen
fi

missing=""
if command -v dpkg-query >/dev/null 2>&1; then
    for p in $packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
    done
fi
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends $missing
    else
        echo "test.sh: these packages are missing; install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends$missing" >&2
        exit 1
    fi
fi

passed=0
failed=0
summary=""
for preset in $suites; do
    echo "=== $preset"
    start=$(date +%s)
    # ctest lists the tests that failed here; what is left from another run is no news.
    logs=build/$preset/Testing/Temporary
    rm -f "$logs/LastTestsFailed.log"
    # A processor's suite is the one preset for any row, given its name.
    workflow=$preset
    processor=""
    case " $cross " in *" $preset "*) workflow=dev-processor processor=${preset#dev-} ;; esac
    if STD_STREAMS_PROCESSOR=$processor cmake --workflow --preset "$workflow"; then
        verdict=passed
        passed=$((passed + 1))
    else
        verdict=failed
        failed=$((failed + 1))
    fi
    summary="$summary$preset $verdict $(($(date +%s) - start)) s
"
    if [ "$verdict" = failed ]; then
        if [ -s "$logs/LastTestsFailed.log" ]; then
            summary="$summary  its log and its tests' work files are kept in $logs and build/$preset/tests
$(sed 's/^[0-9]*:/  failed: /' "$logs/LastTestsFailed.log")
"
        else
            summary="$summary  it failed before its tests ran: its configure or build, in the output above
"
        fi
    fi
done
printf '=== suites\n%s' "$summary"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
