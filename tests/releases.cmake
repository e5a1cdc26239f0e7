# How users take std-streams away: installed and found, built inside their
# own project, unpacked from an archive, installed from the Debian package,
# and built again elsewhere.
# A program built for another processor runs there through the emulator.
list(JOIN child_emulator "," release_emulator)
# Each is labelled release and by its concern, the file its check is in.
function(release_test name check)
    if(check MATCHES "^(installed|subdirectory|fetched|linux-archive|windows-archive)$")
        set(concern routes)
    elseif(check MATCHES "^(reproducible|epoch)$")
        set(concern reproducible)
    elseif(check MATCHES "^(cross-.*|default-linker|gnu-ld|no-lld|ucrt)$")
        set(concern cross)
    else()
        set(concern packages)
    endif()
    add_test(
        NAME "${name}"
        COMMAND ${CMAKE_COMMAND} -D CHECK=${check} -D BUILD_DIR=${PROJECT_BINARY_DIR} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
                -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/release-${check} -D TOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
                -D TARGET_SYSTEM=${CMAKE_SYSTEM_NAME} -D TARGET_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
                "-D EMULATOR=${release_emulator}" ${ARGN}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/release.cmake
    )
    set_tests_properties("${name}" PROPERTIES TIMEOUT 300 LABELS "release;${concern}" ${skip_properties})
endfunction()
# The packages' names and architectures come from facts.cmake: each check
# reads them back from the artefact. A processor that has no Debian
# architecture there fails the package's checks, saying so.
set(deb_arch "${facts_deb_arch_${CMAKE_SYSTEM_PROCESSOR}}")
set(deb ${facts_deb_prefix}${deb_arch}.deb)
set(archive "${facts_archive_${CMAKE_SYSTEM_NAME}_${CMAKE_SYSTEM_PROCESSOR}}")
string(REGEX REPLACE "[.](zip|tar[.]gz)$" "" top "${archive}")
set(contents bin/${CMAKE_EXECUTABLE_PREFIX}std-streams${CMAKE_EXECUTABLE_SUFFIX} share/doc/std-streams/LICENSE
             share/doc/std-streams/README.md share/man/man1/std-streams.1 share/std-streams/std-streams-config-version.cmake
             share/std-streams/std-streams-config.cmake share/std-streams/std-streams-targets-$<LOWER_CASE:$<CONFIG>>.cmake
             share/std-streams/std-streams-targets.cmake
)
if(WIN32)
    list(APPEND contents share/std-streams/mingw-w64-x86_64.cmake)
endif()
list(TRANSFORM contents PREPEND ${top}/)
list(SORT contents)
list(JOIN contents "," contents)
release_test("the archive holds the program, its papers and its package" archive -D ARCHIVE=${archive} -D CONTENTS=${contents})
release_test("two copies of the tree build the same bytes, stripped or not, whoever packs them" reproducible)
release_test("every time in every artefact is SOURCE_DATE_EPOCH, or else the release day" epoch -D DUMP=${CMAKE_OBJDUMP})
release_test("a packing step that fails leaves no package and no checksum" failed-packing)
release_test("without the tool that packs archives again, configure names what the archive records" no-normaliser)
if(NOT CMAKE_CROSSCOMPILING)
    release_test("an installed std-streams is found and run by another project" installed)
    release_test("std-streams inside another project brings no developer targets" subdirectory)
    release_test("std-streams fetched from a local copy with FetchContent builds and runs in another project" fetched)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        release_test("the unpacked archive, its folder named for its system and processor, is found and run by another project"
                     linux-archive -D ARCHIVE=${archive}
        )
    endif()
endif()
# A user's build for other processors, with the cross compilers and qemu-user
# at hand: riscv64's C library has no static-pie start file.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    foreach(target IN ITEMS "riscv64-linux-gnu;riscv64;riscv64" "i686-linux-gnu;i686;i386")
        list(GET target 0 triplet)
        list(GET target 1 processor)
        list(GET target 2 qemu)
        release_test("a user's toolchain file for ${processor} builds a program that runs under qemu" cross-${processor}
                     -D TRIPLET=${triplet} -D PROCESSOR=${processor} -D QEMU=qemu-${qemu}
                     -D ARCHITECTURE=${facts_deb_arch_${processor}}
                     -D ARCHIVE=${facts_archive_Linux_${processor}}
                     -D WHEEL=std_streams-${facts_version}-py3-none-manylinux_2_17_${processor}.manylinux2014_${processor}.musllinux_1_1_${processor}.whl
                     -D DUMP=${GNU_READELF} -D LINTIAN=${LINTIAN}
        )
    endforeach()
    release_test("a processor with no wheel registers no wheel check, and one with a wheel all of them" wheel-platforms
                 -D COMPILER=${CMAKE_CXX_COMPILER}
                 "-D PROCESSORS=|ppc64le=0 (no Python wheel for linux-ppc64le)|riscv64=4|i686=4|mips64=0 (no Python wheel for linux-mips64)"
    )
endif()
# The release's gathering and the check of its folder, each on a broken
# input: two packages of one name, and the folder the names before
# processors were in them would make, checksums and all.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    function(release_folder_test name check)
        add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D CHECK=${check} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
                                        -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/release-folder-${check} ${ARGN} -P
                                        ${CMAKE_CURRENT_SOURCE_DIR}/release-folder.cmake
        )
        set_tests_properties("${name}" PROPERTIES TIMEOUT 60 LABELS "release;packages")
    endfunction()
    release_folder_test("gathering the release fails on two packages of one name, and leaves no folder" collide)
    release_folder_test(
        "the release folder check fails on one whose archives do not name their processors" broken
        "-D NAMES=std-streams-1.0.0-Linux.tar.gz,std-streams-1.0.0-win64.zip,std-streams-1.0.0.tgz,std-streams_1.0.0_amd64.deb,std-streams_1.0.0_arm64.deb,std-streams_1.0.0_i386.deb,std-streams_1.0.0_riscv64.deb,std_streams-1.0.0-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64.musllinux_1_1_aarch64.whl,std_streams-1.0.0-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.musllinux_1_1_x86_64.whl,std_streams-1.0.0-py3-none-win_amd64.whl"
        "-D SAYS=the release folder's files"
    )
endif()
if(STD_STREAMS_ORDERED)
    release_test("without lld the default linker builds it, relocations packed" default-linker -D DUMP=${CMAKE_READELF})
endif()
if(NOT WIN32)
    release_test("the Debian package installs with dpkg, runs from where it went, and purges clean" deb
                 -D ARCHIVE=${deb} -D ARCHITECTURE=${deb_arch}
    )
    # lintian judges the package as it ships: from a stripped release build.
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
        release_test("lintian passes the Debian package" lintian -D ARCHIVE=${deb} -D ARCHITECTURE=${deb_arch}
                     -D LINTIAN=${LINTIAN}
        )
    endif()
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(name "the unpacked Windows archive alone serves its toolchain file and a user's own, and runs")
    release_test("${name}" windows-archive -D ARCHIVE=${archive} -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties("${name}" PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${case_environment}")
    release_test("a C runtime other than msvcrt.dll is refused at configure" ucrt -D COMPILER=${CMAKE_CXX_COMPILER})
    set(name "without lld GNU ld links the program, with the same imports and mitigations")
    release_test("${name}" gnu-ld -D DUMP=${CMAKE_OBJDUMP} -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties("${name}" PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${case_environment}")
    release_test("where ld.lld is not installed configure says GNU ld links the program" no-lld
                 -D LLD=${STD_STREAMS_LD_LLD}
    )
endif()
