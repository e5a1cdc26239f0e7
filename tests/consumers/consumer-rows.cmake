# The builds of other projects that take std-streams in, one row each: the
# consumer project (tests/consumers/consumer), a C++ project here, takes the
# tree in with the row's switches, builds the program, and the program must
# keep its contract and be the suite's own, byte for byte.
#   NAME       the user's build; its test is "a user's build with NAME
#              gets a program that keeps the contract"
#   ROUTE      subdirectory (add_subdirectory, the default), fetched
#              (FetchContent, from the local tree), or alone (this tree
#              configured by itself with the user's switches, which it takes)
#   GENERATOR  the parent's generator; Ninja unless given
#   CONFIGS    the configurations a multi-config parent builds, each checked
#   NEEDS      msan, libcxx, gold, lld, clang-tidy or CMAKE_LINKER_TYPE (a
#              CMake that knows it); without it the row skips, saying why
#   CROSS      the toolchain file in cmake/ the parent cross-builds with; its
#              program must be this tree's own build for that target
#   ARGS       the parent's configure arguments
#   ENVIRONMENT NAME=VALUE settings its configure and builds run with
#   SAME       the program is the suite's own, byte for byte, in every
#              configuration
#   REFUSES    configure must fail, saying this
#   FAILS      a wrong input kept to show the table fails: the row must fail,
#              its report holding each of these lines
# CMakeLists.txt registers each row; check-consumer-row.cmake builds the row
# its test names and checks it.
set(asan -fsanitize=address)
set(release -D CMAKE_BUILD_TYPE=Release)
set(settings -D CMAKE_PROJECT_consumer_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/consumer-folder-settings.cmake)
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
consumer_build(NAME "-lasan in CMAKE_CXX_STANDARD_LIBRARIES" ARGS ${release} -D CMAKE_CXX_STANDARD_LIBRARIES=-lasan SAME)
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
# This tree configured by itself takes the switches given as meant for it,
# and refuses a sanitizer with a static program, which could not run.
consumer_build(
    NAME "-fsanitize=address in its flags, this tree alone" ROUTE alone
    ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}" REFUSES
         "std-streams: a sanitizer's runtime needs a program that is not static"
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
