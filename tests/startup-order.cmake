# cmake -D MODE=write|check -D VALGRIND=... -D EXE=... -D ORDER=... -P startup-order.cmake
# Profiles one run of EXE, a copy of std-streams with its symbols, and either
# writes the functions it executes to ORDER, the order the linker lays them
# out in, or checks that nearly all of them are in ORDER still: a new
# compiler or C library shows here first, not as a slower start. Where the
# layout follows ORDER, startup-layout.cmake checks.
set(least_share 90) # per cent

if(NOT VALGRIND)
    message("skip - the profile needs valgrind")
    return()
endif()

get_filename_component(profile ${EXE}.callgrind ABSOLUTE)
execute_process(
    COMMAND env -i ${VALGRIND} --tool=callgrind --demangle=no --compress-strings=no --callgrind-out-file=${profile}
            ${EXE}
    OUTPUT_QUIET ERROR_VARIABLE log RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "valgrind could not profile ${EXE}:\n${log}")
endif()
# "fn=" names every function that ran, under its linker name; valgrind marks
# recursion with 'N and names the code before main in words.
file(STRINGS ${profile} lines REGEX "^fn=")
file(REMOVE ${profile})
set(ran "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^fn=|'[0-9]+$" "" name "${line}")
    if(name MATCHES "^[A-Za-z_.$][A-Za-z0-9_.$]*$")
        list(APPEND ran "${name}")
    endif()
endforeach()
list(REMOVE_DUPLICATES ran)
list(SORT ran)

if(MODE STREQUAL "write")
    list(JOIN ran "\n" text)
    file(WRITE ${ORDER} "${text}\n")
    list(LENGTH ran count)
    message(STATUS "${ORDER}: ${count} functions")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)
file(STRINGS ${ORDER} ordered)
set(missing ${ran})
list(REMOVE_ITEM missing ${ordered})
list(LENGTH ran total)
list(LENGTH missing outside)
math(EXPR share "100 * (${total} - ${outside}) / ${total}")
if(share LESS least_share)
    list(JOIN missing " " missing)
    message(STATUS "run but not in the order: ${missing}")
    message(STATUS "rewrite the order with: cmake --build <build> --target startup-order")
    expect("share of the functions run that are in the order" "at least ${least_share}%" "${share}%")
endif()
message(STATUS "${share}% of the ${total} functions run are in the order")
