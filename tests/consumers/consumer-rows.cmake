# The builds of other projects that take std-streams in, one row each: the
# consumer project (tests/consumers/consumer), a C++ project here, takes the
# tree in with the row's switches, builds the program, and the program must
# keep its contract and be the suite's own, byte for byte.
#   NAME       the user's build; its test is "a user's build with NAME
#              gets a program that keeps the contract"
#   ROUTE      subdirectory (add_subdirectory, the default), fetched
#              (FetchContent, from the local tree), or alone (this tree
#              configured by itself with the user's switches, which it takes)
#   GENERATOR  the user's build's generator; Ninja unless given
#   CONFIGS    the configurations a multi-config user's build builds, each checked
#   NEEDS      msan, libcxx, gold, lld, clang-tidy or CMAKE_LINKER_TYPE (a
#              CMake that knows it); without it the row skips, saying why
#   CROSS      the toolchain file in cmake/ the user's build cross-builds
#              with; its program must be this tree's own build for that target
#   TOOLCHAIN  the toolchain file in toolchains/ the user's build uses
#   REFERENCE  the program must be this tree's own Release build configured
#              with these arguments, not the suite's own
#   ARGS       the user's configure arguments
#   ENVIRONMENT NAME=VALUE settings its configure and builds run with
#   SAME       the program is the suite's own, byte for byte, in every
#              configuration
#   REFUSES    configure must fail, saying this
#   STOPS      the build must fail, saying this
#   TREE       FILE CUT PUT: the row takes in a copy of the tree whose FILE
#              has CUT put as PUT, a wrong input
#   FAILS      a wrong input kept to show the table fails: the row must fail,
#              its report holding each of these lines
# CMakeLists.txt registers each row; check-consumer-row.cmake builds the row
# its test names and checks it.
set(asan -fsanitize=address)
set(release -D CMAKE_BUILD_TYPE=Release)
set(settings -D CMAKE_PROJECT_consumer_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/consumer-folder-settings.cmake)
set(clang_aarch64 ${CMAKE_CURRENT_LIST_DIR}/toolchains/clang-aarch64.cmake)
set(settings_first -D CMAKE_PROJECT_consumer_INCLUDE_BEFORE=${CMAKE_CURRENT_LIST_DIR}/consumer-folder-settings.cmake)

consumer_build(
    NAME "-fsanitize=address in its flags" ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}"
                                                "-D CMAKE_EXE_LINKER_FLAGS=${asan}" SAME
)
consumer_build(
    NAME "-fsanitize=address in its flags, fetched and installed" ROUTE fetched
    ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}" -D STD_STREAMS_INSTALL=ON SAME
)
consumer_build(
    NAME "AddressSanitizer for every target of its folder" ARGS ${release} ${settings}
                                                                "-D SETTINGS=AddressSanitizer everywhere" SAME
)
consumer_build(NAME "-lasan in its linker flags" ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-lasan" SAME)
consumer_build(
    NAME "-lasan in CMAKE_CXX_STANDARD_LIBRARIES" ARGS ${release} -D CMAKE_CXX_STANDARD_LIBRARIES=-lasan SAME
)
consumer_build(
    NAME "a sanitizers INTERFACE library that link_libraries() applies" ARGS ${release} ${settings}
                                                                             "-D SETTINGS=a sanitizers library" SAME
)
consumer_build(
    NAME "a generator-expression list in add_compile_options and add_link_options"
    ARGS ${release} ${settings} "-D SETTINGS=a generator-expression list" SAME
)
consumer_build(
    NAME "a generator expression in add_compile_options" ARGS ${release} ${settings}
                                                              "-D SETTINGS=a generator expression" SAME
)
consumer_build(
    NAME "CXXFLAGS, LDFLAGS and a launcher in the environment" ARGS ${release} ENVIRONMENT CXXFLAGS=${asan}
                                                                    LDFLAGS=-lasan CMAKE_CXX_COMPILER_LAUNCHER=env SAME
)
consumer_build(NAME "-fsanitize=thread" ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=thread" SAME)
consumer_build(
    NAME "-fsanitize=undefined" ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=all"
    SAME
)
consumer_build(NAME "-fsanitize=leak" ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=leak" SAME)
consumer_build(
    NAME "Clang's -fsanitize=memory" NEEDS msan ARGS ${release} -D CMAKE_CXX_COMPILER=clang++
                                                     "-D CMAKE_CXX_FLAGS=-fsanitize=memory"
)
consumer_build(
    NAME "--coverage" ARGS ${release} "-D CMAKE_CXX_FLAGS=--coverage" "-D CMAKE_EXE_LINKER_FLAGS=--coverage" SAME
)
consumer_build(NAME "-pg" ARGS ${release} "-D CMAKE_CXX_FLAGS=-pg" "-D CMAKE_EXE_LINKER_FLAGS=-pg" SAME)
consumer_build(NAME "-flto" ARGS ${release} "-D CMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -flto" SAME)
consumer_build(NAME "CMAKE_INTERPROCEDURAL_OPTIMIZATION" ARGS ${release} -D CMAKE_INTERPROCEDURAL_OPTIMIZATION=ON SAME)
consumer_build(
    NAME "CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE" ARGS ${release} -D CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE=ON
    SAME
)
consumer_build(
    NAME "-Wall -Wextra -Wpedantic -Werror" ARGS ${release} "-D CMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror" -D
                                                 CMAKE_COMPILE_WARNING_AS_ERROR=ON SAME
)
consumer_build(
    NAME "-Werror and a warning for every file" ARGS ${release}
                                                     "-D CMAKE_CXX_FLAGS=-Werror -Wmissing-include-dirs -I/nonexistent"
    SAME
)
consumer_build(NAME "-pedantic-errors" ARGS ${release} "-D CMAKE_CXX_FLAGS=-pedantic-errors" SAME)
consumer_build(
    NAME "a strict clang-tidy" NEEDS clang-tidy ARGS ${release} ${settings} "-D SETTINGS=a strict clang-tidy" SAME
)
consumer_build(NAME "-D_GLIBCXX_DEBUG" ARGS ${release} "-D CMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG" SAME)
consumer_build(
    NAME "Clang with -stdlib=libc++" NEEDS libcxx ARGS ${release} -D CMAKE_CXX_COMPILER=clang++
                                                       "-D CMAKE_CXX_FLAGS=-stdlib=libc++"
)
consumer_build(NAME "CMAKE_CXX_STANDARD 20" ARGS ${release} -D CMAKE_CXX_STANDARD=20 SAME)
consumer_build(
    NAME "position-dependent code and a compiler launcher" ARGS ${release} -D CMAKE_POSITION_INDEPENDENT_CODE=OFF -D
                                                                CMAKE_CXX_COMPILER_LAUNCHER=env SAME
)
consumer_build(NAME "-fuse-ld=gold" NEEDS gold ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold" SAME)
consumer_build(NAME "-fuse-ld=lld" NEEDS lld ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld" SAME)
consumer_build(NAME "CMAKE_LINKER_TYPE GOLD" NEEDS CMAKE_LINKER_TYPE ARGS ${release} -D CMAKE_LINKER_TYPE=GOLD SAME)
consumer_build(NAME "-static in its linker flags" ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-static -no-pie" SAME)
consumer_build(NAME "no build type" ARGS -D STD_STREAMS_INSTALL=ON SAME)
consumer_build(NAME "Debug" ARGS -D CMAKE_BUILD_TYPE=Debug SAME)
consumer_build(NAME "RelWithDebInfo" ARGS -D CMAKE_BUILD_TYPE=RelWithDebInfo SAME)
consumer_build(NAME "Unix Makefiles" GENERATOR "Unix Makefiles" ARGS ${release} SAME)
consumer_build(
    NAME "Ninja Multi-Config" GENERATOR "Ninja Multi-Config" ARGS ${settings_first} "-D SETTINGS=five configurations"
    CONFIGS Debug Release RelWithDebInfo MinSizeRel Profile SAME
)
consumer_build(NAME "an aarch64 toolchain file and qemu" CROSS aarch64-linux-gnu ARGS -D CMAKE_BUILD_TYPE=Debug SAME)
# Its toolchain file and its compiler variable choose the compiler and the
# target; what else they set stays with the user's own targets.
consumer_build(NAME "a toolchain file that turns AddressSanitizer on" TOOLCHAIN sanitizer.cmake ARGS ${release} SAME)
consumer_build(
    NAME "a toolchain file that sets everything but the target" NEEDS gold TOOLCHAIN all-but-the-target.cmake SAME
)
consumer_build(NAME "Clang" ARGS ${release} -D CMAKE_CXX_COMPILER=clang++ REFERENCE -D CMAKE_CXX_COMPILER=clang++ SAME)
consumer_build(
    NAME "Clang for aarch64 in a toolchain file" NEEDS clang-aarch64 TOOLCHAIN clang-aarch64.cmake REFERENCE -D
                                                                     CMAKE_TOOLCHAIN_FILE=${clang_aarch64} SAME
)
consumer_build(
    NAME "Clang for aarch64 on its command line"
    NEEDS clang-aarch64
    ARGS ${release}
         -D
         CMAKE_CXX_COMPILER=clang++
         -D
         CMAKE_CXX_COMPILER_TARGET=aarch64-linux-gnu
         -D
         CMAKE_SYSTEM_NAME=Linux
         -D
         CMAKE_SYSTEM_PROCESSOR=aarch64
         "-D CMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64;-L;/usr/aarch64-linux-gnu"
         REFERENCE
         -D
         CMAKE_TOOLCHAIN_FILE=${clang_aarch64}
    SAME
)
set(other_target
    "std-streams: the program is built for ELF64 machine 62 .x86-64., this build's compiler for ELF64 machine 183 .AArch64."
)
consumer_build(
    NAME "the target in CXX's flags" NEEDS clang-aarch64 ENVIRONMENT "CXX=clang++ --target=aarch64-linux-gnu"
    ARGS ${release} -D CMAKE_SYSTEM_NAME=Linux -D CMAKE_SYSTEM_PROCESSOR=aarch64 STOPS "${other_target}"
)
consumer_build(
    NAME "CXX holding a launcher and a sanitizer" ENVIRONMENT "CXX=env ${COMPILER} -fsanitize=address" ARGS ${release}
    SAME
)
consumer_build(
    NAME "CXX holding a launcher and flags, in a C-only project" ENVIRONMENT "CXX=env ${COMPILER} -O2"
    ARGS ${release} -D CONSUMER_LANGUAGES=C SAME
)
consumer_build(
    NAME "its own CMAKE_EXECUTABLE_SUFFIX" ARGS ${release} ${settings} "-D SETTINGS=an executable suffix" SAME
)
set(taken "std-streams: this build already has a target named std-streams, .* rename that target")
consumer_build(
    NAME "a target named std-streams" ARGS ${settings} "-D SETTINGS=a target named std-streams" REFUSES "${taken}"
)
consumer_build(
    NAME "an ExternalProject named std-streams" ARGS ${settings} "-D SETTINGS=an ExternalProject named std-streams"
                                                     REFUSES "${taken}"
)
# This tree configured by itself takes the switches given as meant for it,
# and refuses a sanitizer with a static program, which could not run.
consumer_build(
    NAME "-fsanitize=address in its flags, this tree alone" ROUTE alone
    ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}" REFUSES
         "std-streams: a sanitizer's runtime needs a program that is not static"
)
set(static "std-streams: a sanitizer's runtime needs a program that is not static:")
consumer_build(
    NAME "-fsanitize=address in its linker flags alone, this tree alone" ROUTE alone
    ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=${asan}" REFUSES
         "${static} -fsanitize=address in CMAKE_EXE_LINKER_FLAGS;"
)
consumer_build(
    NAME "-fsanitize=undefined in its Release flags, this tree alone" ROUTE alone
    ARGS ${release} "-D CMAKE_CXX_FLAGS_RELEASE=-O3 -fsanitize=undefined" REFUSES
         "${static} -fsanitize=undefined in CMAKE_CXX_FLAGS_RELEASE;"
)
consumer_build(
    NAME "-fsanitize=leak in the Debug linker flags of Ninja Multi-Config, this tree alone" ROUTE alone
    GENERATOR "Ninja Multi-Config" ARGS -D CMAKE_EXE_LINKER_FLAGS_DEBUG=-fsanitize=leak REFUSES
                                        "${static} -fsanitize=leak in CMAKE_EXE_LINKER_FLAGS_DEBUG;"
)
consumer_build(
    NAME "CXX holding -fsanitize=thread, this tree alone" ROUTE alone ENVIRONMENT "CXX=${COMPILER} -fsanitize=thread"
    ARGS ${release} REFUSES "${static} -fsanitize=thread in CMAKE_CXX_COMPILER_ARG1;"
)
# The wrong inputs: a build that lets the switches through to the program,
# as this tree alone does, fails the table, by the run and by the bytes.
consumer_build(
    NAME "-lasan in its linker flags, this tree alone" ROUTE alone ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-lasan"
    FAILS "case: one file for both streams holds the cout line first" "FAIL - the child ends"
)
consumer_build(
    NAME "-fno-omit-frame-pointer, this tree alone" ROUTE alone ARGS ${release}
                                                                     "-D CMAKE_CXX_FLAGS=-fno-omit-frame-pointer" SAME
    FAILS "the program's SHA-256, against the suite's own program"
)
# A tree with one fault each, and the row that shows it.
set(apart cmake/built-apart.cmake)
consumer_build(
    NAME "Clang, taking in a tree that shares no compiler"
    ARGS ${release} -D CMAKE_CXX_COMPILER=clang++ REFERENCE -D CMAKE_CXX_COMPILER=clang++
    SAME TREE ${apart} "share(CMAKE_CXX_COMPILER \"\${compiler}\"" "share(NO_COMPILER \"\${compiler}\""
    FAILS "the program's SHA-256, against the suite's own program"
)
consumer_build(
    NAME "Clang, taking in a tree that names a compiler it does not share"
    ARGS ${release} -D CMAKE_CXX_COMPILER=clang++ TREE ${apart} "share(CMAKE_CXX_COMPILER \"\${compiler}\""
         "share(NO_COMPILER \"\${compiler}\""
    FAILS "the compiler the configure line names, against the one the program's build used"
)
consumer_build(
    NAME "Clang for aarch64 in a toolchain file, taking in a tree that shares no compiler target"
    NEEDS clang-aarch64 TOOLCHAIN clang-aarch64.cmake REFERENCE -D CMAKE_TOOLCHAIN_FILE=${clang_aarch64}
    SAME TREE ${apart} "share(CMAKE_CXX_COMPILER_TARGET \"\${target}\"" "share(NO_TARGET \"\${target}\""
    FAILS
        "std-streams: the program is built for ELF64 machine 62 (x86-64), this build's compiler for ELF64 machine 183 (AArch64)"
        "the user's build fails"
)
consumer_build(
    NAME "the target in CXX's flags, taking in a tree that checks no target"
    NEEDS clang-aarch64 ENVIRONMENT "CXX=clang++ --target=aarch64-linux-gnu"
    ARGS ${release} -D CMAKE_SYSTEM_NAME=Linux -D CMAKE_SYSTEM_PROCESSOR=aarch64 STOPS "${other_target}" TREE ${apart}
         "if(target_file)\n    ExternalProject_Add_Step(" "if(FALSE)\n    ExternalProject_Add_Step("
    FAILS "the build does not fail, saying that"
)
consumer_build(
    NAME "a launcher in the environment that adds a flag"
    ARGS ${release} ENVIRONMENT CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CURRENT_LIST_DIR}/adds-a-flag.sh SAME
    FAILS "the program's SHA-256, against the suite's own program"
)
consumer_build(
    NAME "a toolchain file that turns AddressSanitizer on, taking in a tree that hands the toolchain file on"
         TOOLCHAIN sanitizer.cmake
    ARGS ${release}
    SAME TREE ${apart} "share(CMAKE_SYSROOT"
    "share(CMAKE_TOOLCHAIN_FILE \"\${CMAKE_TOOLCHAIN_FILE}\" \"its toolchain file\")\nshare(CMAKE_SYSROOT"
    FAILS "${static}" "the user's build fails"
)
consumer_build(
    NAME "nothing of its own, taking in a tree whose program's build always runs" ARGS ${release}
    SAME TREE ${apart} "    BUILD_BYPRODUCTS \${program}" "    BUILD_ALWAYS ON\n    BUILD_BYPRODUCTS \${program}"
    FAILS "the user's build run again with nothing changed"
)
consumer_build(
    NAME "-fsanitize=address in its linker flags alone, taking this tree alone with its compiler flags checked only"
    ROUTE alone
    ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=${asan}" REFUSES
         "${static} -fsanitize=address in CMAKE_EXE_LINKER_FLAGS;" TREE CMakeLists.txt
         "CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)" "CMAKE_CXX_FLAGS)"
    FAILS "the configure does not fail, saying that"
)
