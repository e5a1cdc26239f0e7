# Run by cpack on the staged files before it packs them.

# A package from an earlier packing into the same folder would outlive a
# packing that fails, looking new beside its checksum: it goes first.
set(package ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(package ${CPACK_PACKAGE_FILE_NAME}.zip)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(package ${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
endif()
file(REMOVE ${CPACK_PACKAGE_DIRECTORY}/${package} ${CPACK_PACKAGE_DIRECTORY}/${package}.sha256)

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_STD_STREAMS_DOCDIR})

# Every folder is staged with the packer's umask; under 077 it would be
# private in the package.
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
list(APPEND folders ${CPACK_TEMPORARY_DIRECTORY})
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${folder})
        file(CHMOD ${folder} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
             WORLD_EXECUTE
        )
    endif()
endforeach()

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
# A Debian package keeps its licence as doc/<package>/copyright, a change log
# beside it, and its manual pages compressed with no time in the compressed file.
file(RENAME ${doc}/LICENSE ${doc}/copyright)
string(TIMESTAMP released "%a, %d %b %Y %H:%M:%S +0000" UTC) # from SOURCE_DATE_EPOCH
file(WRITE ${doc}/changelog
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n" " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${released}\n"
)
file(CHMOD ${doc}/changelog PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The program has no shared library at all, by design, which lintian takes
# for a mistake: each override says why it stands.
set(override "")
if(CPACK_STD_STREAMS_PLAIN_STATIC)
    set(override "# Static by design; this C library has no start file for static-pie.\n"
                 "${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/std-streams]\n"
    )
elseif(CPACK_STD_STREAMS_STATIC_PIE)
    set(override
        "# Static-pie by design: a position-independent executable that needs no\n"
        "# shared library, which lintian takes for a shared library naming none.\n"
        "${CPACK_PACKAGE_NAME}: shared-library-lacks-prerequisites [usr/bin/std-streams]\n"
    )
endif()
if(override)
    set(overrides ${root}/share/lintian/overrides)
    file(WRITE ${overrides}/${CPACK_PACKAGE_NAME} ${override})
    file(CHMOD ${overrides}/${CPACK_PACKAGE_NAME} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(CHMOD ${root}/share/lintian ${overrides} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    )
endif()
file(GLOB_RECURSE pages ${root}/${CPACK_STD_STREAMS_MANDIR}/*)
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
    execute_process(COMMAND ${CPACK_STD_STREAMS_GZIP} -9n ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
