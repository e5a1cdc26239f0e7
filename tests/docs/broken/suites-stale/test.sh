# A test command that no longer runs dev-libcxx, beside a page that still names it.
for preset in dev dev-clang $cross dev-windows npm; do
    cmake --workflow --preset "$preset"
done
