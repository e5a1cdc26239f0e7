# cmake -D SOURCE_DIR=... -D PYTHON=... -D WORK_DIR=... -D ROUTE=... -P venv-last.cmake
# Runs the route check as a copy of it that puts the venv without pytest last
# on PATH, not first, which the route's check must fail.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
file(MAKE_DIRECTORY ${WORK_DIR})
write_changed_copy(
    ${CMAKE_CURRENT_LIST_DIR}/readme_routes.py [=[path = f"{venv}/bin:{path}"]=] [=[path = f"{path}:{venv}/bin"]=]
    ${WORK_DIR}/venv_last.py
)
execute_process(
    COMMAND ${PYTHON} ${WORK_DIR}/venv_last.py --source ${SOURCE_DIR} --route ${ROUTE} --no-pytest --seconds 300 --work
            ${WORK_DIR}/route RESULT_VARIABLE failed
)
if(failed)
    message(FATAL_ERROR "the route check, with the venv last on PATH, failed (${failed})")
endif()
