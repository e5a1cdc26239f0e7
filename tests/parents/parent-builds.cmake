# The builds of other projects that take std-streams in, one row each: the
# consumer project (tests/parents/consumer) takes the tree in with the row's
# switches, builds the program alone, and the program must keep its contract.
#   NAME       the user's build; its test is "a user's build with NAME
#              gets a program that keeps the contract"
#   ROUTE      subdirectory (add_subdirectory, the default), fetched
#              (FetchContent, from the local tree), or alone (this tree
#              configured by itself with the user's switches)
#   GENERATOR  the parent's generator; Ninja unless given
#   CONFIGS    the configurations a multi-config parent builds, each checked
#   NEEDS      clang, msan, libcxx, gold or lld; without it the row skips
#   ARGS       the parent's configure arguments
#   ASIDE      what configure must say it set aside, literals in its order
#              ("" for no line)
#   SAME       the Release program is the suite's own, byte for byte
#   FAILS      a wrong input kept to show the table fails: the row must fail,
#              its report holding each of these lines
# parents.cmake registers each row; parent-build.cmake builds the row its
# test names and checks it.
set(asan -fsanitize=address)
set(release -D CMAKE_BUILD_TYPE=Release)

parent_build(NAME "-fsanitize=address in its flags" ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}"
             "-D CMAKE_EXE_LINKER_FLAGS=-fsanitize=address"
             ASIDE "-fsanitize=address (CMAKE_CXX_FLAGS)" "-fsanitize=address (CMAKE_EXE_LINKER_FLAGS)" SAME)
parent_build(NAME "-fsanitize=address in its flags, fetched" ROUTE fetched ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}"
             ASIDE "-fsanitize=address (CMAKE_CXX_FLAGS)" SAME)
parent_build(NAME "-fsanitize=address in its flags, this tree alone" ROUTE alone ARGS ${release}
             "-D CMAKE_CXX_FLAGS=${asan}" ASIDE "-fsanitize=address (CMAKE_CXX_FLAGS)" SAME)
parent_build(NAME "-fsanitize=address in its folder's variables and options" ARGS ${release}
             -D CMAKE_PROJECT_consumer_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/parent-options.cmake
             ASIDE "-fsanitize=address (CMAKE_CXX_FLAGS)" "-fsanitize=address (COMPILE_OPTIONS)"
                   "-fsanitize=address (LINK_OPTIONS)" "asan (LINK_LIBRARIES)" SAME)
# The fault the table exists for: the parent's sanitizer reaching the static program.
parent_build(NAME "-fsanitize=address in its flags, kept" ARGS ${release} "-D CMAKE_CXX_FLAGS=${asan}"
             -D STD_STREAMS_KEEP_INSTRUMENTATION=ON
             FAILS "case: one file for both streams holds the cout line first" "FAIL - the child ends")
# A switch that is not set aside changes the program: the byte-for-byte check sees it.
parent_build(NAME "-fno-omit-frame-pointer, taken for one set aside" ARGS ${release}
             "-D CMAKE_CXX_FLAGS=-fno-omit-frame-pointer" ASIDE "" SAME
             FAILS "the program's SHA-256, against the suite's own program")
parent_build(NAME "-fsanitize=thread" ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=thread"
             ASIDE "-fsanitize=thread (CMAKE_CXX_FLAGS)" SAME)
parent_build(NAME "-fsanitize=undefined"
             ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=all"
             ASIDE "-fsanitize=undefined -fno-sanitize-recover=all (CMAKE_CXX_FLAGS)" SAME)
parent_build(NAME "-fsanitize=leak" ARGS ${release} "-D CMAKE_CXX_FLAGS=-fsanitize=leak"
             ASIDE "-fsanitize=leak (CMAKE_CXX_FLAGS)" SAME)
parent_build(NAME "Clang's -fsanitize=memory" NEEDS msan
             ARGS ${release} -D CMAKE_CXX_COMPILER=clang++ "-D CMAKE_CXX_FLAGS=-fsanitize=memory"
             ASIDE "-fsanitize=memory (CMAKE_CXX_FLAGS)")
parent_build(NAME "--coverage" ARGS ${release} "-D CMAKE_CXX_FLAGS=--coverage" "-D CMAKE_EXE_LINKER_FLAGS=--coverage"
             ASIDE "--coverage (CMAKE_CXX_FLAGS)" "--coverage (CMAKE_EXE_LINKER_FLAGS)" SAME)
parent_build(NAME "-flto" ARGS ${release} "-D CMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -flto"
             ASIDE "-flto (CMAKE_CXX_FLAGS_RELEASE)" SAME)
parent_build(NAME "CMAKE_INTERPROCEDURAL_OPTIMIZATION" ARGS ${release} -D CMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
             ASIDE "CMAKE_INTERPROCEDURAL_OPTIMIZATION" SAME)
parent_build(NAME "-Wall -Wextra -Wpedantic -Werror"
             ARGS ${release} "-D CMAKE_CXX_FLAGS=-Wall -Wextra -Wpedantic -Werror" -D CMAKE_COMPILE_WARNING_AS_ERROR=ON
             ASIDE "-Werror (CMAKE_CXX_FLAGS)" "CMAKE_COMPILE_WARNING_AS_ERROR" SAME)
parent_build(NAME "-D_GLIBCXX_DEBUG" ARGS ${release} "-D CMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG" ASIDE "" SAME)
parent_build(NAME "Clang with -stdlib=libc++" NEEDS libcxx
             ARGS ${release} -D CMAKE_CXX_COMPILER=clang++ "-D CMAKE_CXX_FLAGS=-stdlib=libc++" ASIDE "")
parent_build(NAME "CMAKE_CXX_STANDARD 20" ARGS ${release} -D CMAKE_CXX_STANDARD=20
             ASIDE "CMAKE_CXX_STANDARD=20 (built as C++17)" SAME)
parent_build(NAME "position-dependent code and a compiler launcher"
             ARGS ${release} -D CMAKE_POSITION_INDEPENDENT_CODE=OFF -D CMAKE_CXX_COMPILER_LAUNCHER=env ASIDE "" SAME)
parent_build(NAME "-fuse-ld=gold" NEEDS gold ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold"
             ASIDE "-fuse-ld=gold (CMAKE_EXE_LINKER_FLAGS)" SAME)
parent_build(NAME "-fuse-ld=lld" NEEDS lld ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld"
             ASIDE "-fuse-ld=lld (CMAKE_EXE_LINKER_FLAGS)" SAME)
parent_build(NAME "-static in its linker flags" ARGS ${release} "-D CMAKE_EXE_LINKER_FLAGS=-static -no-pie"
             ASIDE "-static -no-pie (CMAKE_EXE_LINKER_FLAGS)" SAME)
parent_build(NAME "no build type" ASIDE "no build type (built as Release)" SAME)
parent_build(NAME "Unix Makefiles" GENERATOR "Unix Makefiles" ARGS ${release} ASIDE "" SAME)
parent_build(NAME "Ninja Multi-Config" GENERATOR "Ninja Multi-Config" CONFIGS Debug Release RelWithDebInfo
             ASIDE "" SAME)
