# What a release of std-streams is, typed once as literals: the checks hold
# the build to these, never to what the build says of itself. A new release
# changes the version and the day here, and the project's own version and
# epoch in CMakeLists.txt (doc/developing.md, "Bump the version").
set(facts_version 1.0.0)
set(facts_day 2026-12-22) # the release day; every time stamp is its midnight UTC
# The wait, in ms, as src/main.cpp has it: the driver, the benchmark and the
# wrong children get it as STD_STREAMS_WAIT_MS (cmake/dev-mode.cmake), the
# package checks' bounds are worked out from it (doc/developing.md, "Change
# the wait").
set(facts_wait_ms 5000)

# The day's midnight UTC as seconds since 1970, and as objdump shows a PE
# header's time ("Tue Dec 22 00:00:00 2026"), worked out here by the civil
# calendar rather than asked of a tool the build also uses.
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
math(EXPR facts_epoch "${days} * 86400")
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
foreach(variable IN ITEMS year month day y era yoe shifted doy doe days weekday m width padded names ignored)
    unset(${variable})
endforeach()

# Each archive, by CMAKE_SYSTEM_NAME and CMAKE_SYSTEM_PROCESSOR.
set(facts_archive_Linux_x86_64 std-streams-${facts_version}-linux-x86_64.tar.gz)
set(facts_archive_Linux_aarch64 std-streams-${facts_version}-linux-aarch64.tar.gz)
set(facts_archive_Linux_i686 std-streams-${facts_version}-linux-i686.tar.gz)
set(facts_archive_Linux_riscv64 std-streams-${facts_version}-linux-riscv64.tar.gz)
set(facts_archive_Windows_x86_64 std-streams-${facts_version}-windows-x86_64.zip)
# std-streams_<version>_<Debian architecture>.deb
set(facts_deb_prefix std-streams_${facts_version}_)
set(facts_maintainer "The std-streams developers <std-streams@example.org>")

# The Debian architecture of every processor the docs name.
set(facts_deb_arch_x86_64 amd64)
set(facts_deb_arch_aarch64 arm64)
set(facts_deb_arch_riscv64 riscv64)
set(facts_deb_arch_i686 i386)

# What `cmake --workflow --preset release` gathers into std-streams-1.0.0/,
# in name order.
set(facts_release
    SHA256SUMS
    std-streams-1.0.0-linux-aarch64.tar.gz
    std-streams-1.0.0-linux-i686.tar.gz
    std-streams-1.0.0-linux-riscv64.tar.gz
    std-streams-1.0.0-linux-x86_64.tar.gz
    std-streams-1.0.0-windows-x86_64.zip
    std-streams-1.0.0.tgz
    std-streams_1.0.0_amd64.deb
    std-streams_1.0.0_arm64.deb
    std-streams_1.0.0_i386.deb
    std-streams_1.0.0_riscv64.deb
    std_streams-1.0.0-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64.musllinux_1_1_aarch64.whl
    std_streams-1.0.0-py3-none-manylinux_2_17_i686.manylinux2014_i686.musllinux_1_1_i686.whl
    std_streams-1.0.0-py3-none-manylinux_2_17_riscv64.manylinux2014_riscv64.musllinux_1_1_riscv64.whl
    std_streams-1.0.0-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.musllinux_1_1_x86_64.whl
    std_streams-1.0.0-py3-none-win_amd64.whl
)
