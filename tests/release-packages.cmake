# The packages as they ship: what each holds, the Debian package installed
# and judged, and a packing that fails or lacks its tools.

# ARCHIVE: the archive's name. CONTENTS: the files it must hold, comma-separated.
function(check_archive)
    pack()
    file(GLOB archives RELATIVE ${WORK_DIR} ${WORK_DIR}/*.tar.gz ${WORK_DIR}/*.zip)
    expect("archive" "${ARCHIVE}" "${archives}")
    run(${CMAKE_COMMAND} -E tar tvf ${WORK_DIR}/${ARCHIVE})
    expect_listing(${ARCHIVE} "${output}" "${tar_owner}")
    set(listing ${names})
    list(FILTER listing EXCLUDE REGEX "/$")
    list(SORT listing)
    string(REPLACE "," ";" contents "${CONTENTS}")
    expect("archive contents" "${contents}" "${listing}")
endfunction()

# ARCHIVE: the Debian package's name. ARCHITECTURE: its Debian architecture.
# The package is installed with dpkg into a root of its own, run from where
# it was installed, and removed again, leaving nothing behind.
function(check_deb)
    find_program(dpkg_tool dpkg)
    find_program(dpkg_deb dpkg-deb)
    if(NOT dpkg_tool OR NOT dpkg_deb)
        skip_without("dpkg and dpkg-deb")
    endif()
    require_architecture(${TARGET_PROCESSOR})
    pack(-G DEB)
    file(GLOB packages RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb)
    expect("Debian package" "${ARCHIVE}" "${packages}")
    set(deb ${WORK_DIR}/${ARCHIVE})
    run(dpkg-deb -c ${deb})
    expect_listing(${ARCHIVE} "${output}" "${deb_owner}")
    run(dpkg-deb --field ${deb} Package Version Architecture Maintainer Section)
    expect("the control fields"
           "Package: std-streams\nVersion: ${facts_version}\nArchitecture: ${ARCHITECTURE}\nMaintainer: ${facts_maintainer}\nSection: devel\n"
           "${output}"
    )

    set(root ${WORK_DIR}/root)
    file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates)
    file(TOUCH ${root}/var/lib/dpkg/status)
    set(dpkg dpkg --root=${root} --log=/dev/null)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT uid STREQUAL "0")
        list(APPEND dpkg --force-not-root)
    endif()
    if(EMULATOR)
        list(APPEND dpkg --force-architecture) # a package for another processor
    endif()
    run(${dpkg} --install ${deb})
    run(dpkg-query --root=${root} --show --showformat=\${db:Status-Abbrev}\${Version} std-streams)
    expect("the package's state once installed" "ii ${facts_version}" "${output}")
    foreach(file IN ITEMS usr/share/doc/std-streams/copyright usr/share/doc/std-streams/changelog.gz
                          usr/share/man/man1/std-streams.1.gz usr/share/std-streams/std-streams-config.cmake
    )
        if(NOT EXISTS ${root}/${file})
            expect("/${file} installed from the package" "present" "absent")
        endif()
    endforeach()
    expect_run("what the installed /usr/bin/std-streams writes and returns" ${root}/usr/bin/std-streams)
    run(${dpkg} --purge std-streams)
    file(GLOB_RECURSE left RELATIVE ${root} ${root}/usr/*)
    expect("files left once the package is purged" "" "${left}")
endfunction()

# ARCHIVE: the Debian package's name. LINTIAN: lintian, if at hand.
# lintian judges the package as it ships, with its errors and its exit status.
function(check_lintian)
    if(NOT LINTIAN)
        skip_without("lintian")
    endif()
    require_architecture(${TARGET_PROCESSOR})
    pack(-G DEB)
    lintian_passes(${WORK_DIR}/${ARCHIVE})
endfunction()

# Checks that lintian finds no error in the Debian package DEB.
function(lintian_passes deb)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${deb} OUTPUT_VARIABLE tags ERROR_QUIET RESULT_VARIABLE failed)
    string(REGEX MATCHALL "(^|\n)E: [^\n]*" errors "${tags}")
    expect("lintian's errors" "" "${errors}")
    expect("lintian's exit status" "0" "${failed}")
endfunction()

# TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME. Each tool that packs an
# archive again is made to fail in turn, over a package packed before: cpack
# must fail, and leave neither the package nor its checksum.
function(check_failed_packing)
    set(kinds TGZ DEB)
    if(TARGET_SYSTEM STREQUAL "Windows")
        set(kinds ZIP)
    endif()
    set(tool_TGZ TAR)
    set(tool_DEB DPKG_DEB)
    set(tool_ZIP STRIP_NONDETERMINISM)
    find_program(failing false REQUIRED) # a path, which CMake does not read as false
    foreach(kind IN LISTS kinds)
        set(tool ${tool_${kind}})
        set(out ${WORK_DIR}/${kind})
        run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind})
        execute_process(
            COMMAND ${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind}
                    -D CPACK_STD_STREAMS_${tool}=${failing}
            RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
        )
        expect("cpack's exit status when its ${tool} fails" "1" "${failed}")
        file(GLOB left RELATIVE ${out} ${out}/*.*)
        expect("what is left when its ${tool} fails" "" "${left}")
    endforeach()
endfunction()

# TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME. Configured as where the tool
# that packs the archive again is missing: configure names what the archive
# then records, and a packer's umask still makes no difference to it, nor,
# for a .tar.gz, does the time zone.
function(check_no_normaliser)
    if(TARGET_SYSTEM STREQUAL "Windows")
        set(setting STRIP_NONDETERMINISM)
        set(kind ZIP)
        set(said "std-streams packages: the .zip records the packer's user, time zone and file order (no strip-nondeterminism)")
        set(time_zone "the archive packed in another time zone differs")
    else()
        set(setting GNU_TAR)
        set(kind TGZ)
        set(said "std-streams packages: the .tar.gz records the packer's user and file order (no GNU tar 1.28 or newer and gzip)")
        set(time_zone "the same bytes from another time zone")
    endif()
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} ${generator} -D ${setting}=)
    string(REGEX MATCH "std-streams packages: [^\n]*" line "${output}")
    expect("what configure says of the packages" "${said}" "${line}")
    run(${CMAKE_COMMAND} --build ${build})
    set(sums "")
    foreach(packer IN ITEMS "022;UTC" "077;UTC" "022;Pacific/Kiritimati")
        list(GET packer 0 mask)
        list(GET packer 1 zone)
        under_umask(${mask} packing)
        set(out ${WORK_DIR}/${mask}-${zone})
        run(env TZ=${zone} ${packing} ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${out} -G ${kind})
        file(GLOB archive ${out}/*.zip ${out}/*.tar.gz)
        file(SHA256 ${archive} sum)
        list(APPEND sums ${sum})
    endforeach()
    list(GET sums 0 first)
    list(GET sums 1 other_umask)
    list(GET sums 2 other_zone)
    expect("the archive packed under another umask" "${first}" "${other_umask}")
    set(zone_result "the same bytes from another time zone")
    if(NOT first STREQUAL other_zone)
        set(zone_result "the archive packed in another time zone differs")
    endif()
    expect("the archive packed in another time zone" "${time_zone}" "${zone_result}")
endfunction()
