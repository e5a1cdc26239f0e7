# Run by cpack before and after it makes the archive: the Python wheel of the
# program the archive holds, with its SHA-256 beside it. Each packing starts
# with no wheel, and a step that fails leaves none and fails cpack.
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
    return()
endif()
set(wheels ${CPACK_PACKAGE_DIRECTORY}/std_streams-${CPACK_PACKAGE_VERSION}-*.whl)

function(remove_wheels)
    file(GLOB old ${wheels} ${wheels}.sha256)
    if(old)
        file(REMOVE ${old})
    endif()
endfunction()

remove_wheels()
# Before packing, CPack has no package files yet.
if(NOT DEFINED CPACK_PACKAGE_FILES)
    return()
endif()

execute_process(
    COMMAND
        ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH} ${CPACK_STD_STREAMS_PYTHON}
        ${CPACK_STD_STREAMS_WHEEL} ${CPACK_PACKAGE_VERSION}
        ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_STD_STREAMS_PROGRAM}
        ${CPACK_RESOURCE_FILE_LICENSE} ${CPACK_PACKAGE_DIRECTORY}
    OUTPUT_VARIABLE wheel
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed
)
if(failed OR NOT EXISTS "${wheel}")
    remove_wheels()
    message(FATAL_ERROR "std-streams: cannot make the wheel: ${CPACK_STD_STREAMS_PYTHON} ended ${failed}")
endif()
file(SHA256 ${wheel} sum)
get_filename_component(name ${wheel} NAME)
file(WRITE ${wheel}.sha256 "${sum}  ${name}\n")
message(STATUS "- package: ${wheel} generated.")
