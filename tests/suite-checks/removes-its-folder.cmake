# cmake -D MUST_FAIL=... -D WORK_DIR=... -P removes-its-folder.cmake
# A check that passes removes what it made: must-fail.cmake, run on a
# broken input that fails as it must after making its work folder, leaves
# no folder; a copy of it that keeps its folder is seen to.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
write_changed_copy(
    ${MUST_FAIL} "    file(REMOVE_RECURSE \${WORK_DIR})\nendif()\nmessage(\"ok   - it failed as it must"
    "endif()\nmessage(\"ok   - it failed as it must" ${WORK_DIR}/must-fail-keeping.cmake
)
foreach(check IN ITEMS ${MUST_FAIL} ${WORK_DIR}/must-fail-keeping.cmake)
    set(made ${WORK_DIR}/made)
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-D COMMAND=sh|-c|mkdir -p ${made}/build && echo the reason && exit 1"
                "-D PATTERN=the reason" -D WORK_DIR=${made} -P ${check} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET
    )
    set(left removed)
    if(EXISTS ${made})
        set(left left)
    endif()
    list(APPEND found "${status}, ${left}")
    file(REMOVE_RECURSE ${made})
endforeach()
expect("must-fail.cmake's status and its folder, then its copy's that keeps the folder" "0, removed;0, left" "${found}")
file(REMOVE_RECURSE ${WORK_DIR})
