# cmake -D EXPECTED=n -D ACTUAL=n -P expect-count.cmake
# How many cases the driver listed, against the count typed where they are registered.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)
expect("cases the driver lists" "${EXPECTED}" "${ACTUAL}")
