# A test command that no longer runs dev-libcxx, beside a page that still names it.
suites="dev dev-clang$cross dev-windows npm"
for preset in $suites; do
    cmake --workflow --preset "$preset"
done
