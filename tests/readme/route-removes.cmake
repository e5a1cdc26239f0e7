# cmake -D SOURCE_DIR=... -D PYTHON=... -D WORK_DIR=... -P route-removes.cmake
# A route that passes removes its copy, its builds and its Wine prefix: the
# route check, run on a kept route that makes them and passes, leaves no
# folder; a copy of the check that keeps its folder is seen to.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(check ${CMAKE_CURRENT_LIST_DIR}/readme_routes.py)
write_changed_copy(
    ${check} "# Passed: the copy, its builds and its Wine prefix go.\nshutil.rmtree(work)\n" ""
    ${WORK_DIR}/readme_routes_keeping.py
)
set(found "")
foreach(run IN ITEMS ${check} ${WORK_DIR}/readme_routes_keeping.py)
    set(made ${WORK_DIR}/route)
    execute_process(
        COMMAND ${PYTHON} ${run} --source ${SOURCE_DIR} --documents tests/readme/readme-routes-passing.md --route
                makes-builds --seconds 120 --work ${made} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out
    )
    message("${out}")
    set(left removed)
    if(EXISTS ${made})
        set(left "left")
        foreach(part IN ITEMS std-streams/build/default/std-streams home/.wine-tests/drive_c)
            if(NOT EXISTS ${made}/${part})
                set(left "${left} without ${part}")
            endif()
        endforeach()
    endif()
    set(passed "")
    if(NOT out MATCHES "(^|\n)ok   - route makes-builds\n")
        set(passed ", not passed")
    endif()
    list(APPEND found "${status}${passed}, ${left}")
    file(REMOVE_RECURSE ${made})
endforeach()
expect("the route check's status and its folder, then its copy's that keeps the folder" "0, removed;0, left" "${found}")
file(REMOVE_RECURSE ${WORK_DIR})
