# Every check is registered wherever it applies; one whose tool or privilege
# is missing prints "skip - <reason>" and counts as skipped. The skip checks
# (skip-checks.cmake) hold this pattern to the checks that print it.
set(skip_properties SKIP_REGULAR_EXPRESSION "(^|\n)skip - ")
