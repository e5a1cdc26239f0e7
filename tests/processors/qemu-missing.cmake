# A table's qemu program that qemu-user does not have, where qemu-user is
# installed: the checks that would run under it fail rather than skip.
include(${CMAKE_CURRENT_LIST_DIR}/../lib/processors.cmake)
execute_process(COMMAND dpkg-query -W -f=\${Status} qemu-user OUTPUT_VARIABLE status ERROR_QUIET)
if(NOT status MATCHES "install ok installed")
    message("skip - needs qemu-user installed (Debian's qemu-user)")
    return()
endif()
std_streams_find_qemu(qemu-no-such-processor found)
message("found ${found}")
