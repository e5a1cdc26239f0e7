# As mingw-w64-x86_64.cmake, with MinGW-w64's posix thread model: the C++
# library's threads, mutexes and futures work, as a test framework needs.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
