# cmake "-D COMMAND=DRIVER|CHILD|CASE..." "-D EXPECTED=LINE|LINE..." [-D AT_LEAST_MS=N] [-D RUNS=N] [-D REMOVE=folder]
#       -P case-must-fail.cmake
# must-fail.cmake for a driver's case, which fails with status 1 and the
# lines EXPECTED, for the folders that still call it so.
set(LINES "${EXPECTED}")
set(STATUS 1)
set(WORK_DIR "${REMOVE}")
include(${CMAKE_CURRENT_LIST_DIR}/must-fail.cmake)
