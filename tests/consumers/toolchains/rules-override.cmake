# The rules a build sets for its own targets: another optimisation level for Release.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O1 -fno-inline")
