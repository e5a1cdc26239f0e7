# The README's examples are quoted from files that the tests run.
add_test(NAME "every excerpt in the README and the guide stands in the file it quotes"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/readme-excerpts.cmake
)
# Excerpts as they once drifted, kept in a document of their own: the check
# must fail on each.
add_test(NAME "the excerpt check fails on an excerpt its file lacks and on a file that is gone"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D DOCUMENTS=tests/readme-excerpts-broken.md -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/readme-excerpts.cmake
)
set_tests_properties(
    "the excerpt check fails on an excerpt its file lacks and on a file that is gone"
    PROPERTIES PASS_REGULAR_EXPRESSION
               "FAIL - the excerpt of examples/cmake/CMakeLists.txt is not in the file\n.*FAIL - the README or the guide quotes examples/cmake/gone.cmake, which does not exist\n.*2 of 2 excerpts differ from their files"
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
    quick-start 300 python 300 wheel 300 node 300 npm 600 go 300 rust 300 windows-archive 600 bench 1500
)
set(names "")
while(readme_routes)
    list(POP_FRONT readme_routes route seconds)
    list(APPEND names ${route})
    set(name "the README's route \"${route}\" works as written in a fresh copy")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTE=${route}
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/route-${route} -D SECONDS=${seconds} -P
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

# Each route as it once failed, in a document the suite keeps: its check must
# fail, saying why.
set(broken_routes
    fetch-missing-tag "a fetched route that names a tag the repository lacks" "invalid reference: v1.0.0"
    fetch-unbuilt "a fetched route that runs ctest before the build" "Could not find executable"
    subdirectory "an outside folder added with no folder to build it in" "not given a binary directory"
    bench "the benchmark command with nothing configured" "build/dev is not a directory"
    windows-archive "Wine's server started after wineboot" "windows-archive's commands\n+ +expected: 0\n +actual: +2\n"
    windows-archive-unprepared "a new Wine prefix, unprepared, under the tests" "actual: +77696e653a20"
    windows-archive-left-running "Wine's server left running" "left running after the route [(]1: none[)]\n+ +expected: 1\n +actual: +0\n"
    run-middle-fails "a route whose middle command fails" "route run-middle-fails's commands\n+ +expected: 0\n +actual: +1\n"
    run-leaves-no-file "a route that leaves no program" "route run-leaves-no-file left no[ \n]+[^ \n]*/build/default/std-streams"
    run-wrong-last-line "a route whose last lines are out of order" "what route run-wrong-last-line's last commands printed\n"
)
while(broken_routes)
    list(POP_FRONT broken_routes route what why)
    set(name "the route check fails on ${what}")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTE=${route}
                                    -D DOCUMENTS=tests/readme-routes-broken.md -D SECONDS=300
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/broken-route-${route} -P
                                    ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS readme TIMEOUT 300 PASS_REGULAR_EXPRESSION "${why}"
                                              ${skip_properties})
endwhile()
