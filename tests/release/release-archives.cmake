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
    # Every link of the README it ships leads to a file it ships.
    file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
    run(${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${WORK_DIR}/${ARCHIVE})
    file(GLOB_RECURSE readme ${WORK_DIR}/unpacked/*/README.md)
    expect_links_resolve(${readme})
endfunction()

# Every relative link of the Markdown file README leads to a file beside it.
function(expect_links_resolve readme)
    file(READ ${readme} text)
    get_filename_component(beside ${readme} DIRECTORY)
    # A list item must not hold the link's "]": CMake reads brackets in lists.
    string(REPLACE "](" " link-to(" text "${text}")
    string(REGEX MATCHALL " link-to[(][^)#][^)]*[)]" links "${text}")
    set(broken "")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^ link-to[(]([^)#]*).*" "\\1" target "${link}")
        if(NOT target MATCHES "^[a-z]+:" AND NOT EXISTS ${beside}/${target})
            list(APPEND broken ${target})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES broken)
    expect("what the shipped README links to that does not ship" "" "${broken}")
endfunction()

# README: a README, shipped alone where the archives put it; its links must
# lead to files that ship.
function(check_readme_links)
    file(COPY ${README} DESTINATION ${WORK_DIR}/share/doc/std-streams)
    expect_links_resolve(${WORK_DIR}/share/doc/std-streams/README.md)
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
    require_architecture("${TARGET_PROCESSOR}")
    pack(-G DEB)
    file(GLOB packages RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb)
    expect("Debian package" "${ARCHIVE}" "${packages}")
    set(deb ${WORK_DIR}/${ARCHIVE})
    run(dpkg-deb -c ${deb})
    expect_listing(${ARCHIVE} "${output}" "${deb_owner}")
    run(dpkg-deb --field ${deb} Package Version Architecture Maintainer Section)
    expect(
        "the control fields"
        "Package: std-streams\nVersion: ${facts_version}\nArchitecture: ${ARCHITECTURE}\nMaintainer: ${facts_maintainer}\nSection: devel"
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
    require_architecture("${TARGET_PROCESSOR}")
    pack(-G DEB)
    lintian_passes(${WORK_DIR}/${ARCHIVE})
endfunction()

# The same package packed without its override: lintian must tag the
# program it excuses (a warning for a static-pie one, an error for a plainly
# static one), and so fail the check above.
function(check_lintian_unexcused)
    if(NOT LINTIAN)
        skip_without("lintian")
    endif()
    require_architecture("${TARGET_PROCESSOR}")
    pack(-G DEB -D CPACK_STD_STREAMS_STATIC_PIE=OFF -D CPACK_STD_STREAMS_PLAIN_STATIC=OFF)
    execute_process(
        COMMAND ${LINTIAN} --fail-on error,warning ${WORK_DIR}/${ARCHIVE} OUTPUT_VARIABLE tags ERROR_QUIET
        RESULT_VARIABLE failed
    )
    string(
        REGEX
            MATCH
            "(^|\n)[EW]: [^\n]*: (shared-library-lacks-prerequisites|statically-linked-binary) \\[usr/bin/std-streams\\]"
            warned
            "${tags}"
    )
    if(NOT warned OR failed STREQUAL "0")
        expect("lintian on the package without its override, and its status"
               "a warning or an error for usr/bin/std-streams, and 2" "${tags}${failed}"
        )
    endif()
endfunction()

# Checks that lintian finds no error and no warning in the Debian package DEB.
function(lintian_passes deb)
    execute_process(
        COMMAND ${LINTIAN} --fail-on error,warning ${deb} OUTPUT_VARIABLE tags ERROR_QUIET RESULT_VARIABLE failed
    )
    string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" errors "${tags}")
    expect("lintian's errors and warnings" "" "${errors}")
    expect("lintian's exit status" "0" "${failed}")
endfunction()

# TARGET_SYSTEM: the build's CMAKE_SYSTEM_NAME. Every tool that packing runs
# is made to fail in turn, over a package packed before: at once, and after
# doing all of its work (a gzip that reads all of its input, writes a whole
# archive and then fails). cpack must fail, and leave neither the package
# nor its checksum. Tools the build names are replaced through their cpack
# setting; those found on PATH, by a stand-in earlier on PATH.
function(check_failed_packing)
    include(${BUILD_DIR}/CPackConfig.cmake)
    set(kinds TGZ DEB)
    set(tools_TGZ TAR GZIP)
    set(tools_DEB GZIP chmod find touch DPKG_DEB)
    if(TARGET_SYSTEM STREQUAL "Windows")
        set(kinds ZIP)
        set(tools_ZIP STRIP_NONDETERMINISM)
    endif()
    foreach(kind IN LISTS kinds)
        list(FIND CPACK_GENERATOR ${kind} at)
        if(at EQUAL -1)
            skip_without("${kind} among the build's packages")
        endif()
        foreach(tool IN LISTS tools_${kind})
            if(tool MATCHES "^[A-Z_]+$" AND NOT CPACK_STD_STREAMS_${tool})
                skip_without("the build's ${tool}, to stand in for")
            endif()
        endforeach()
    endforeach()
    set(fakes ${WORK_DIR}/fakes)
    foreach(kind IN LISTS kinds)
        set(out ${WORK_DIR}/${kind})
        run(${CMAKE_CPACK_COMMAND} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind})
        foreach(tool IN LISTS tools_${kind})
            if(tool MATCHES "^[A-Z_]+$")
                set(real ${CPACK_STD_STREAMS_${tool}})
            else()
                find_program(real_${tool} ${tool} REQUIRED)
                set(real ${real_${tool}})
            endif()
            foreach(way IN ITEMS "at once" "after doing its work")
                string(MAKE_C_IDENTIFIER "${tool} ${way}" fake)
                set(body "exit 1")
                if(way STREQUAL "after doing its work")
                    set(body "\"${real}\" \"$@\"\nexit 1")
                endif()
                file(WRITE ${fakes}/${fake}/${tool} "#!/bin/sh\n${body}\n")
                file(CHMOD ${fakes}/${fake}/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
                if(tool MATCHES "^[A-Z_]+$")
                    set(command ${CMAKE_CPACK_COMMAND} -D CPACK_STD_STREAMS_${tool}=${fakes}/${fake}/${tool})
                else()
                    set(command ${CMAKE_COMMAND} -E env PATH=${fakes}/${fake}:$ENV{PATH} ${CMAKE_CPACK_COMMAND})
                endif()
                execute_process(
                    COMMAND ${command} --config ${BUILD_DIR}/CPackConfig.cmake -B ${out} -G ${kind}
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET
                )
                expect("cpack's exit status when its ${tool} fails ${way}" "1" "${failed}")
                file(GLOB left RELATIVE ${out} ${out}/*.*)
                expect("what is left when its ${tool} fails ${way}" "" "${left}")
            endforeach()
        endforeach()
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
        set(said
            "std-streams packages: the .zip records the packer's user, time zone and file order (no strip-nondeterminism)"
        )
        set(time_zone "the archive packed in another time zone differs")
    else()
        set(setting GNU_TAR)
        set(kind TGZ)
        set(said
            "std-streams packages: the .tar.gz records the packer's user and file order (no GNU tar 1.28 or newer and gzip)"
        )
        set(time_zone "the same bytes from another time zone")
    endif()
    set(build ${WORK_DIR}/build)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} ${generator} -D ${setting}=)
    string(REGEX MATCH "std-streams packages: [^\n]*" line "${output}")
    expect("what configure says of the packages" "${said}" "${line}")
    run(${CMAKE_COMMAND} --build ${build})
    set(sums "")
    # The packers' umasks and time zones.
    set(packers 022 UTC 077 UTC 022 Pacific/Kiritimati)
    while(packers)
        list(POP_FRONT packers mask zone)
        under_umask(${mask} packing)
        set(out ${WORK_DIR}/${mask}-${zone})
        run(env TZ=${zone} ${packing} ${CMAKE_CPACK_COMMAND} --config ${build}/CPackConfig.cmake -B ${out} -G ${kind})
        file(GLOB archive ${out}/*.zip ${out}/*.tar.gz)
        file(SHA256 ${archive} sum)
        list(APPEND sums ${sum})
    endwhile()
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
