# A native toolchain file as a sanitizer CI job sets one up: its flags are
# for the build's own code under test.
set(CMAKE_CXX_FLAGS_INIT -fsanitize=address)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fsanitize=address)
