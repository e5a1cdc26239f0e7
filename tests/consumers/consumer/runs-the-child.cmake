# The consumer's own test: runs the child and checks what it wrote.
# A child that never ends, or a pipe that stays open after it, fails in 30 s.
execute_process(COMMAND ${CHILD} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 30)
if(NOT out MATCHES "^std::cout\r?\n$" OR NOT err MATCHES "^std::cerr\r?\n$" OR NOT status STREQUAL "0")
    message(FATAL_ERROR "unexpected run of ${CHILD}\n  stdout: [${out}]\n  stderr: [${err}]\n  status: ${status}")
endif()
