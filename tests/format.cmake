# The formatting of every source is checked, once, in the native builds.
if(NOT CMAKE_CROSSCOMPILING)
    find_program(CLANG_FORMAT clang-format)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.[ch]pp
         ${PROJECT_SOURCE_DIR}/bench/*.[ch]pp ${PROJECT_SOURCE_DIR}/bench/*.c
    )
    set(format ${CLANG_FORMAT} --dry-run --Werror ${sources})
    if(NOT CLANG_FORMAT)
        set(format ${CMAKE_COMMAND} -E echo "skip - needs clang-format")
    endif()
    add_test(NAME "the sources are formatted" COMMAND ${format})
    set_tests_properties("the sources are formatted" PROPERTIES LABELS format ${skip_properties})
endif()
