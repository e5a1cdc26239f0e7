# cmake -D COUNT=n -D LISTED=n [-D REPEATED=names] -P expect-count.cmake
# The names the driver listed, against the count it gave after them: a name
# lost on the way, split in two or listed twice fails here, as does a listing
# cut short before its count. Adding a case is adding its row; nothing here
# is typed by hand.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
if(COUNT STREQUAL "")
    message(FATAL_ERROR "the driver's listing ends without its count (\"N cases\"): it was cut short on its way")
endif()
expect("the case names listed more than once" "" "${REPEATED}")
expect("the case names listed, against the count the driver gives" "${COUNT}" "${LISTED}")
