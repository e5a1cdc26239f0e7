# A native toolchain file that sets, besides the compiler, everything that
# does not choose the target: flags in its cache, a rules override, coverage,
# another linker, a try-compile type, IPO and a build type.
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS "-fsanitize=undefined -fno-sanitize-recover=all --coverage" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-fsanitize=undefined --coverage -fuse-ld=gold" CACHE STRING "")
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/rules-override.cmake)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
