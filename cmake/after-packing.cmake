# Run by cpack on each package it has made, before it writes the checksum.
# CPack records the packer's user and group, the file system's order, the
# local time zone (in a .zip) and the umask (in a .deb's member headers);
# the field's own tools pack each again so that any packer gets the same bytes:
# every entry in name order, owned by 0/0, at the fixed time in UTC, with
# modes 644 and 755.
set(epoch $ENV{SOURCE_DATE_EPOCH})

# CPack goes on to copy the package out and write its checksum however this
# script ends: a package that could not be packed again is removed first,
# so that nothing is left of it.
function(give_up package why)
    get_filename_component(name ${package} NAME)
    file(REMOVE ${package} ${CPACK_PACKAGE_DIRECTORY}/${name} ${CPACK_PACKAGE_DIRECTORY}/${name}.sha256)
    message(FATAL_ERROR "std-streams: cannot pack the same bytes: ${why}")
endfunction()

function(run package)
    execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE failed)
    if(failed)
        string(REPLACE ";" " " command "${ARGN}")
        give_up(${package} "${command}")
    endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "[.]tar[.]gz$" AND CPACK_STD_STREAMS_TAR)
        get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
        get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
        execute_process(
            COMMAND ${CPACK_STD_STREAMS_TAR} --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
                    --mtime=@${epoch} --mode=u=rwX,go=rX --directory=${parent} ${top}
            COMMAND ${CPACK_STD_STREAMS_GZIP} -9n
            OUTPUT_FILE ${package} RESULTS_VARIABLE results
        )
        if(NOT results STREQUAL "0;0")
            give_up(${package} "${CPACK_STD_STREAMS_TAR} and ${CPACK_STD_STREAMS_GZIP} ended ${results}")
        endif()
    elseif(package MATCHES "[.]zip$" AND CPACK_STD_STREAMS_STRIP_NONDETERMINISM)
        run(${package} ${CPACK_STD_STREAMS_STRIP_NONDETERMINISM} --type zip --timestamp ${epoch} ${package})
    elseif(package MATCHES "[.]deb$")
        # dpkg-deb builds it again from the staged files and CPack's control
        # files, sorted, owned by root, its times SOURCE_DATE_EPOCH.
        set(root ${CPACK_TOPLEVEL_DIRECTORY}/deb-root)
        file(REMOVE_RECURSE ${root})
        file(COPY ${CPACK_TEMPORARY_DIRECTORY}/usr DESTINATION ${root})
        file(COPY ${CPACK_TEMPORARY_DIRECTORY}/control ${CPACK_TEMPORARY_DIRECTORY}/md5sums DESTINATION ${root}/DEBIAN)
        run(${package} chmod -R u=rwX,go=rX ${root})
        run(${package} find ${root} -exec touch --no-dereference --date=@${epoch} {} +)
        run(${package} ${CPACK_STD_STREAMS_DPKG_DEB} --root-owner-group -Zgzip -z9 --build ${root} ${package})
        file(REMOVE_RECURSE ${root})
    endif()
endforeach()
