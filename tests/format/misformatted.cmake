# cmake -D SCRIPT=format-<kind>.sh -D FILE=misformatted/<name>.bad -D WORK_DIR=... -P misformatted.cmake
# The format check on a tree of one misformatted file of a kind it reads,
# <name> in a folder below the top: it fails naming that file, and once the
# script without --check has laid it out, passes.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/expect.cmake)
get_filename_component(name ${FILE} NAME_WLE)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/below)
file(COPY_FILE ${FILE} ${WORK_DIR}/below/${name})
get_filename_component(script ${SCRIPT} NAME)
execute_process(COMMAND sh ${SCRIPT} --check ${WORK_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(out MATCHES "^skip - ")
    message("${out}")
    file(REMOVE_RECURSE ${WORK_DIR})
    return()
endif()
expect("the status of ${script} --check on ${name}" 1 "${status}")
expect("what ${script} --check says of ${name}" "not formatted: ./below/${name} (run tests/format/${script})\n"
       "${out}"
)
execute_process(COMMAND sh ${SCRIPT} ${WORK_DIR} RESULT_VARIABLE status)
execute_process(COMMAND sh ${SCRIPT} --check ${WORK_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
expect("the status of ${script} --check on ${name} laid out by ${script}" 0 "${status}")
file(REMOVE_RECURSE ${WORK_DIR})
