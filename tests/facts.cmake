# What a release of std-streams is, typed once as literals: the checks hold
# the build to these, never to what the build says of itself. A new release
# changes this file and the project's own version and day.
set(facts_version 1.0.0)
# The release day, and its midnight UTC as seconds since 1970.
set(facts_day 2026-12-22)
set(facts_epoch 1797897600)
set(facts_stamp "Tue Dec 22 00:00:00 2026") # as objdump shows a PE header's time

# Each archive, by CMAKE_SYSTEM_NAME and CMAKE_SYSTEM_PROCESSOR.
set(facts_archive_Linux_x86_64 std-streams-1.0.0-linux-x86_64.tar.gz)
set(facts_archive_Linux_aarch64 std-streams-1.0.0-linux-aarch64.tar.gz)
set(facts_archive_Linux_i686 std-streams-1.0.0-linux-i686.tar.gz)
set(facts_archive_Linux_riscv64 std-streams-1.0.0-linux-riscv64.tar.gz)
set(facts_archive_Windows_x86_64 std-streams-1.0.0-windows-x86_64.zip)
# std-streams_<version>_<Debian architecture>.deb
set(facts_deb_prefix std-streams_1.0.0_)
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
