# cmake -D WINE_PREFIX_SH=... -D WINESERVER=... -D WORK_DIR=... -P wine-start-fails.cmake
# Readies a Wine prefix with a wineboot that fails once the server is up:
# the start must fail, and leave no server of its prefix running.
include(${CMAKE_CURRENT_LIST_DIR}/expect.cmake)
if(NOT WINESERVER)
    message("skip - needs wineserver: install wine")
    return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/bin)
file(WRITE ${WORK_DIR}/bin/wineboot "#!/bin/sh\nexit 3\n")
file(CHMOD ${WORK_DIR}/bin/wineboot PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND env PATH=${WORK_DIR}/bin:$ENV{PATH} sh ${WINE_PREFIX_SH} start ${prefix} RESULT_VARIABLE status
                TIMEOUT 120)
# wineserver -k exits 1 when no server of the prefix runs, and stops one that does.
execute_process(COMMAND env WINEPREFIX=${prefix} ${WINESERVER} -k RESULT_VARIABLE none OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
expect("the prefix's start, with wineboot failing" "3" "${status}")
expect("wineserver -k once it failed (1: no server of the prefix left running)" "1" "${none}")
file(REMOVE_RECURSE ${WORK_DIR})
