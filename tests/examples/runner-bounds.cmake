# cmake "-D ROWS=NAME WORST BOUND|..." -P runner-bounds.cmake
# Holds each runner's bound to the longest run measured for it (seconds, in
# doc/records.md, Measured spreads): at least twice that, and no more
# than 10 s over twice, so that a runner that hangs still fails in time.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" rows "${ROWS}")
set(wrong "")
foreach(row IN LISTS rows)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 name)
    list(GET row 1 worst)
    list(GET row 2 bound)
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
