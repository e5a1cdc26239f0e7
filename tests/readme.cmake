# The README's examples are quoted from files that the tests run.
add_test(NAME "every excerpt in the README and the guide stands in the file it quotes"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/readme-excerpts.cmake
)

# Every command the README and the guide give, run as written in a fresh copy
# of the tree, route by route, where the examples run: in the native suite
# that has the examples' runners.
if(NOT (STD_STREAMS_EXAMPLES AND UNIX AND NOT CMAKE_CROSSCOMPILING))
    return()
endif()
# Each route and its time limit in seconds; most build the program first.
set(readme_routes
    run 300 plain 300 install 300 packages 300 packages-windows 300 find-package 300 fetch 300 subdirectory 300
    quick-start 300 python 300 node 300 go 300 rust 300 windows-archive 600 bench 1500
)
set(names "")
while(readme_routes)
    list(POP_FRONT readme_routes route seconds)
    list(APPEND names ${route})
    set(name "the README's route \"${route}\" works as written in a fresh copy")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTE=${route}
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/route-${route} -P
                                    ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS readme TIMEOUT ${seconds} ${skip_properties})
endwhile()
# The benchmark's crowds and timings would disturb every timed case, and be
# disturbed by them.
set_tests_properties("the README's route \"bench\" works as written in a fresh copy" PROPERTIES RUN_SERIAL ON)
list(JOIN names "," names)
add_test(NAME "every route the README and the guide mark has a check of its own"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTES=${names} -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
)
set_tests_properties("every route the README and the guide mark has a check of its own" PROPERTIES LABELS readme)
