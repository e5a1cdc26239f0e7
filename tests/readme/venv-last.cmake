# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D ROUTE=... -P venv-last.cmake
# Runs the route check as a copy of it that puts the venv without pytest last
# on PATH, not first, which the route's check must fail.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
write_changed_copy(
    ${CMAKE_CURRENT_LIST_DIR}/readme-routes.cmake [=[set(path "${WORK_DIR}/no-pytest/bin:${path}")]=]
    [=[set(path "${path}:${WORK_DIR}/no-pytest/bin")]=] ${WORK_DIR}/venv-last.cmake
)
execute_process(
    COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${SOURCE_DIR} -D ROUTE=${ROUTE} -D NO_PYTEST=ON -D SECONDS=300 -D
            WORK_DIR=${WORK_DIR}/route -P ${WORK_DIR}/venv-last.cmake RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "the route check, with the venv last on PATH, failed (${failed})")
endif()
