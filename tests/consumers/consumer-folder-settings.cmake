# What a parent sets in its own CMakeLists.txt for every target of its folder
# and of the folders below it, std-streams' among them; SETTINGS names which.
# Its lists are here, out of the table, whose arguments cannot carry them.
if(SETTINGS STREQUAL "five configurations")
    # Before its project(), in a multi-config build: the usual four and one of its own.
    set(CMAKE_CONFIGURATION_TYPES Debug Release RelWithDebInfo MinSizeRel Profile CACHE STRING "")
elseif(SETTINGS STREQUAL "a strict clang-tidy")
    set(CMAKE_CXX_CLANG_TIDY clang-tidy --checks=* --warnings-as-errors=*)
elseif(SETTINGS STREQUAL "AddressSanitizer everywhere")
    string(APPEND CMAKE_CXX_FLAGS " -fsanitize=address")
    add_compile_options(-fsanitize=address)
    add_link_options(-fsanitize=address)
    link_libraries(asan)
elseif(SETTINGS STREQUAL "a sanitizers library")
    # The modern-CMake form: an INTERFACE library that every target links.
    add_library(sanitizers INTERFACE)
    target_compile_options(sanitizers INTERFACE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(sanitizers INTERFACE -fsanitize=address)
    link_libraries(sanitizers)
elseif(SETTINGS STREQUAL "a generator-expression list")
    add_compile_options("$<$<CONFIG:Release>:-fsanitize=address;-fno-omit-frame-pointer>")
    add_link_options("$<$<CONFIG:Release>:-fsanitize=address;-fno-omit-frame-pointer>")
elseif(SETTINGS STREQUAL "a generator expression")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsanitize=address>)
    add_link_options($<$<LINK_LANGUAGE:CXX>:-fsanitize=address>)
else()
    message(FATAL_ERROR "no folder settings named \"${SETTINGS}\"")
endif()
