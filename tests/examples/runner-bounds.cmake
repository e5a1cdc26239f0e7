# cmake "-D ROWS=NAME WORST BOUND|..." -D RECORDS=doc/records.md -P runner-bounds.cmake
# Holds each runner's longest run to its record (the row of its name in the
# table of RECORDS, "| NAME | WORST s |"), and its bound to that run
# (seconds): at least twice it, and no more than 10 s over twice, so that a
# runner that hangs still fails in time.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" rows "${ROWS}")
file(STRINGS ${RECORDS} records REGEX "^[|] *[a-z]+ *[|] *[0-9.]+ s *[|]$")
set(wrong "")
foreach(row IN LISTS rows)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 worst)
    list(GET row 2 bound)
    set(recorded "no row")
    foreach(record IN LISTS records)
        if(record MATCHES "^[|] *${name} *[|] *([0-9.]+) s")
            set(recorded "${CMAKE_MATCH_1} s")
        endif()
    endforeach()
    if(NOT recorded STREQUAL "${worst} s")
        string(APPEND wrong "\n  ${name}: its longest run, expected: ${recorded} (${RECORDS})"
               "\n  ${name}: its longest run, actual:   ${worst} s"
        )
        continue()
    endif()
    # Tenths of a second, in integers.
    string(REGEX REPLACE "^([0-9]+)$" "\\1.0" worst "${worst}")
    string(REGEX REPLACE "^([0-9]+)[.]([0-9])$" "\\1\\2" tenths "${worst}")
    math(EXPR least "2 * ${tenths}")
    math(EXPR most "2 * ${tenths} + 100")
    math(EXPR given "${bound} * 10")
    if(given LESS least OR given GREATER most)
        math(EXPR least_s "(${least} + 9) / 10")
        math(EXPR most_s "${most} / 10")
        string(APPEND wrong
               "\n  ${name}: expected: ${least_s} to ${most_s} s (twice its worst, ${worst} s, and up to 10 s more)"
               "\n  ${name}: actual:   ${bound} s"
        )
    else()
        message("ok   - ${name}: ${bound} s, its worst run ${worst} s")
    endif()
endforeach()
if(wrong)
    message(FATAL_ERROR "a runner's bound is not held to its measured spread${wrong}")
endif()
