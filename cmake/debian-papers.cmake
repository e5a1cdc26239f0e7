# Run by cpack on the staged files before it packs them. A Debian package
# keeps its licence as doc/<package>/copyright, a change log beside it, and its
# manual pages compressed with no time in the compressed file.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_STD_STREAMS_DOCDIR})

file(RENAME ${doc}/LICENSE ${doc}/copyright)
string(TIMESTAMP released "%a, %d %b %Y %H:%M:%S +0000" UTC) # from SOURCE_DATE_EPOCH
file(
    WRITE ${doc}/changelog
    "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${released}\n"
)
file(GLOB_RECURSE pages ${root}/${CPACK_STD_STREAMS_MANDIR}/*)
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
    execute_process(COMMAND ${CPACK_STD_STREAMS_GZIP} -9n ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
