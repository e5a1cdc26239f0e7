# What a release of std-streams is: the checks hold the build to these, never
# to what the build says of itself. The version and the release day are
# read from cmake/version.txt, the one place a new release changes
# (doc/developing.md, "Bump the version"); every name of an artefact is
# worked out here from them and from cmake/linux-processors.txt.
# A check of this reading gives a version.txt of its own as facts_version_file.
if(NOT facts_version_file)
    set(facts_version_file ${CMAKE_CURRENT_LIST_DIR}/../../cmake/version.txt)
endif()
file(STRINGS ${facts_version_file} facts_lines REGEX "^(version|day|epoch) ")
foreach(line IN LISTS facts_lines)
    string(REGEX REPLACE "^([a-z]+) +(.*)$" "\\1;\\2" line "${line}")
    list(GET line 0 key)
    list(GET line 1 facts_${key})
endforeach()
unset(line)
unset(facts_lines)
unset(key)
# The wait, in ms, as src/main.cpp has it: the driver, the benchmark and the
# wrong children get it as STD_STREAMS_WAIT_MS (cmake/dev-mode.cmake), the
# package checks' bounds are worked out from it (doc/developing.md, "Change
# the wait").
set(facts_wait_ms 5000)

# The day's midnight UTC as seconds since 1970, and as objdump shows a PE
# header's time ("Tue Dec 22 00:00:00 2026"), worked out here by the civil
# calendar rather than asked of a tool the build also uses; the seconds
# cmake/version.txt gives the build must be the same.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" ignored "${facts_day}")
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "1${CMAKE_MATCH_2} - 100")
math(EXPR day "1${CMAKE_MATCH_3} - 100")
set(y ${year})
if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
endif()
math(EXPR era "${y} / 400")
math(EXPR yoe "${y} - ${era} * 400")
math(EXPR shifted "(${month} + 9) % 12") # March is 0
math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
math(EXPR days "${era} * 146097 + ${doe} - 719468")
set(given_epoch ${facts_epoch})
math(EXPR facts_epoch "${days} * 86400")
if(NOT given_epoch STREQUAL facts_epoch)
    message(FATAL_ERROR "${facts_version_file}: the epoch ${given_epoch} is not ${facts_day} 00:00 UTC, ${facts_epoch}")
endif()
math(EXPR weekday "(${days} + 4) % 7") # 1970-01-01 was a Thursday
set(names Sun Mon Tue Wed Thu Fri Sat)
list(GET names ${weekday} weekday)
math(EXPR m "${month} - 1")
set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET names ${m} m)
string(LENGTH "${day}" width)
set(padded "${day}")
if(width EQUAL 1)
    set(padded " ${day}")
endif()
set(facts_stamp "${weekday} ${m} ${padded} 00:00:00 ${year}")
foreach(variable IN ITEMS given_epoch year month day y era yoe shifted doy doe days weekday m width padded names
                          ignored
)
    unset(${variable})
endforeach()

# Each archive, by CMAKE_SYSTEM_NAME and CMAKE_SYSTEM_PROCESSOR, each Debian
# architecture by processor, and what `cmake --workflow --preset release`
# gathers into std-streams-<version>/, in name order: the package of each kind
# for every Linux processor of cmake/linux-processors.txt and for Windows,
# and the npm package in npm/, out of pip's sight.
# std-streams_<version>_<Debian architecture>.deb
set(facts_deb_prefix std-streams_${facts_version}_)
set(facts_maintainer "The std-streams developers <std-streams@example.org>")
set(facts_archive_Windows_x86_64 std-streams-${facts_version}-windows-x86_64.zip)
set(facts_release SHA256SUMS ${facts_archive_Windows_x86_64} npm/std-streams-${facts_version}.tgz
                  std_streams-${facts_version}-py3-none-win_amd64.whl
)
set(facts_linux_processors "")
# The npm package's platforms, in name order, as index.js lists them: each
# Linux processor's npm column, and Windows x64. For each Linux one, its
# processor, triplet and qemu-user program (- where it runs natively).
set(facts_npm_platforms win32-x64)
include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
std_streams_read_processors(${CMAKE_CURRENT_LIST_DIR}/../../cmake/linux-processors.txt facts_table)
foreach(processor triplet debian qemu npm IN ZIP_LISTS facts_table_processor facts_table_triplet facts_table_debian
                  facts_table_qemu facts_table_npm
)
    set(facts_deb_arch_${processor} ${debian})
    list(APPEND facts_linux_processors ${processor})
    set(facts_archive_Linux_${processor} std-streams-${facts_version}-linux-${processor}.tar.gz)
    set(facts_wheel_Linux_${processor}
        std_streams-${facts_version}-py3-none-manylinux_2_17_${processor}.manylinux2014_${processor}.musllinux_1_1_${processor}.whl
    )
    list(APPEND facts_release ${facts_archive_Linux_${processor}} ${facts_deb_prefix}${debian}.deb
         ${facts_wheel_Linux_${processor}}
    )
    if(NOT npm STREQUAL "-")
        list(APPEND facts_npm_platforms ${npm})
        set(facts_npm_processor_${npm} ${processor})
        set(facts_npm_triplet_${npm} ${triplet})
        set(facts_npm_qemu_${npm} ${qemu})
    endif()
endforeach()
list(SORT facts_release)
# Two Linux processors the table has no row for, as a check's sample of one
# it does not know: the first two of these that it does not name.
set(facts_unknown_processors "")
foreach(processor IN ITEMS s390x mips64 sparc64 loongarch64 m68k alpha)
    list(LENGTH facts_unknown_processors count)
    list(FIND facts_linux_processors ${processor} at)
    if(count LESS 2 AND at EQUAL -1)
        list(APPEND facts_unknown_processors ${processor})
    endif()
endforeach()
unset(count)
unset(at)
list(SORT facts_npm_platforms)
# Each npm platform's program in the package, bin/<platform>/<name>, and the
# variable that names a program for it to pack-npm.cmake: the platform in
# capitals, - as _.
foreach(npm IN LISTS facts_npm_platforms)
    set(facts_npm_program_${npm} bin/${npm}/std-streams)
    string(TOUPPER ${npm} facts_npm_variable_${npm})
    string(REPLACE "-" "_" facts_npm_variable_${npm} ${facts_npm_variable_${npm}})
endforeach()
set(facts_npm_program_win32-x64 bin/win32-x64/std-streams.exe)
foreach(variable IN ITEMS processor triplet debian qemu npm)
    unset(${variable})
endforeach()
