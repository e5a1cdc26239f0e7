# In another project's build (FetchContent, add_subdirectory) the program is
# this tree configured and built by itself, at that build's build time, as
# `cmake --preset default` builds it: that build's flags, folder options,
# interface libraries, checkers and linker are meant for its code under test
# and come by more routes than a list can name, so none of them reaches the
# program. It shares only its initial cache, below: the C++ compiler, the
# toolchain file, the target system and the emulator. The design and its
# reasons: doc/developing.md, "In another project's build".
include(ExternalProject)

set(program_dir ${PROJECT_BINARY_DIR}/program)
set(cache "set(CMAKE_BUILD_TYPE Release CACHE STRING \"\" FORCE)\n")
set(shared "")
if(CMAKE_CXX_COMPILER)
    set(compiler ${CMAKE_CXX_COMPILER})
elseif(DEFINED ENV{CXX})
    set(compiler $ENV{CXX})
else()
    set(compiler "")
endif()
if(compiler)
    string(APPEND cache "set(CMAKE_CXX_COMPILER [==[${compiler}]==] CACHE FILEPATH \"\")\n")
    set(shared "the C++ compiler ${compiler}")
else()
    set(shared "the default C++ compiler")
endif()
if(CMAKE_TOOLCHAIN_FILE)
    # A relative toolchain file is found from the top of the build folder, else of the source tree.
    get_filename_component(toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
    if(NOT EXISTS "${toolchain}")
        get_filename_component(toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    endif()
    string(APPEND cache "set(CMAKE_TOOLCHAIN_FILE [==[${toolchain}]==] CACHE FILEPATH \"\")\n")
    string(APPEND shared ", the toolchain file ${toolchain}")
endif()
if(CMAKE_CROSSCOMPILING)
    foreach(variable IN ITEMS CMAKE_SYSTEM_NAME CMAKE_SYSTEM_PROCESSOR CMAKE_SYSROOT)
        if(${variable})
            string(APPEND cache "set(${variable} [==[${${variable}}]==] CACHE STRING \"\")\n")
        endif()
    endforeach()
    string(APPEND shared ", the target ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
endif()
if(CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND cache
           "set(CMAKE_CROSSCOMPILING_EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==] CACHE STRING \"\")\n"
    )
endif()
file(WRITE ${PROJECT_BINARY_DIR}/program-cache.cmake "${cache}")

# One program for every configuration: a multi-config Ninja build gets a
# plain Ninja one; other multi-config generators build their Release.
set(generator ${CMAKE_GENERATOR})
if(generator STREQUAL "Ninja Multi-Config")
    set(generator Ninja)
endif()
set(generator_args -G ${generator})
if(generator MATCHES "Ninja|Makefiles")
    list(APPEND generator_args -D CMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM})
endif()
if(CMAKE_GENERATOR_PLATFORM)
    list(APPEND generator_args -A ${CMAKE_GENERATOR_PLATFORM})
endif()
if(CMAKE_GENERATOR_TOOLSET)
    list(APPEND generator_args -T ${CMAKE_GENERATOR_TOOLSET})
endif()
set(program ${program_dir}/std-streams${CMAKE_EXECUTABLE_SUFFIX})
if(generator MATCHES "Visual Studio|Xcode")
    set(program ${program_dir}/Release/std-streams${CMAKE_EXECUTABLE_SUFFIX})
endif()

ExternalProject_Add(
    std-streams
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${program_dir}
    PREFIX ${PROJECT_BINARY_DIR}/program-steps
    # Nor does what CMake would read from the environment at a first configure.
    CONFIGURE_COMMAND
        ${CMAKE_COMMAND} -E env --unset=CXXFLAGS --unset=LDFLAGS --unset=CMAKE_BUILD_TYPE --unset=CMAKE_TOOLCHAIN_FILE
        --unset=CMAKE_CXX_COMPILER_LAUNCHER --unset=CMAKE_CXX_LINKER_LAUNCHER --unset=CMAKE_GENERATOR
        --unset=CMAKE_GENERATOR_PLATFORM --unset=CMAKE_GENERATOR_TOOLSET ${CMAKE_COMMAND} -S <SOURCE_DIR> -B
        <BINARY_DIR> ${generator_args} -C ${PROJECT_BINARY_DIR}/program-cache.cmake
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --config Release
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${program}
    INSTALL_COMMAND ""
)
add_executable(std-streams::std-streams IMPORTED GLOBAL)
set_target_properties(std-streams::std-streams PROPERTIES IMPORTED_LOCATION ${program})
# CMake gives it CROSSCOMPILING_EMULATOR from the variable, and prepends that
# in add_test when the target's name comes first.
add_dependencies(std-streams::std-streams std-streams)
# The inner build's own install rules put the program, its manual page and
# the CMake package in place, under this build's prefix, as the Release
# build they are, whatever configuration this build installs.
if(STD_STREAMS_INSTALL AND NOT CMAKE_SKIP_INSTALL_RULES)
    install(
        CODE "set(std_streams_config \"\${CMAKE_INSTALL_CONFIG_NAME}\")
set(CMAKE_INSTALL_CONFIG_NAME Release)
include([==[${program_dir}/cmake_install.cmake]==])
set(CMAKE_INSTALL_CONFIG_NAME \"\${std_streams_config}\")"
    )
endif()
message(STATUS "std-streams: built apart from this build, as a Release build of its own in ${program_dir} "
               "at build time, sharing only ${shared}"
)
