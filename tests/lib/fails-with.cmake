# cmake "-D COMMAND=a|b|..." "-D EXPECTED=regex" -D WORK_DIR=... -P fails-with.cmake
# must-fail.cmake with EXPECTED as its PATTERN, for the folders that still
# call it so.
set(PATTERN "${EXPECTED}")
include(${CMAKE_CURRENT_LIST_DIR}/must-fail.cmake)
