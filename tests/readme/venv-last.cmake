# cmake -D SOURCE_DIR=... -D WORK_DIR=... -D ROUTE=... -P venv-last.cmake
# Runs the route check as a copy of it that puts the venv without pytest last
# on PATH, not first, which the route's check must fail.
cmake_minimum_required(VERSION 3.25)
set(routes ${CMAKE_CURRENT_LIST_DIR}/readme-routes.cmake)
file(READ ${routes} script)
set(first [=[set(path "${WORK_DIR}/no-pytest/bin:${path}")]=])
set(last [=[set(path "${path}:${WORK_DIR}/no-pytest/bin")]=])
string(REPLACE "${first}" "${last}" broken "${script}")
if(broken STREQUAL script)
    message(FATAL_ERROR "${routes} no longer puts the venv first where the kept copy puts it last:\n${first}")
endif()
string(REPLACE [=[${CMAKE_CURRENT_LIST_DIR}]=] "${CMAKE_CURRENT_LIST_DIR}" broken "${broken}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/venv-last.cmake "${broken}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${SOURCE_DIR} -D ROUTE=${ROUTE} -D NO_PYTEST=ON -D SECONDS=300 -D
            WORK_DIR=${WORK_DIR}/route -P ${WORK_DIR}/venv-last.cmake RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "the route check, with the venv last on PATH, failed (${failed})")
endif()
