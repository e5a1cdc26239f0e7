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
    run 300 plain 300 install 300 packages 300 packages-windows 300 packages-aarch64 300 release 600 find-package 300 fetch 300 subdirectory 300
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
# Each page as a reader pastes it, every block in order into one shell, and
# the Python routes with a python3 first on PATH that has no pytest. The
# README's page runs the benchmark too, alone for the same reason.
foreach(page IN ITEMS README.md doc/guide.md)
    set(name "${page}, pasted in order into one shell, works from a fresh copy")
    string(MAKE_C_IDENTIFIER ${page} dir)
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D PAGE=${page}
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/page-${dir} -D SECONDS=1800 -P
                                    ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS "readme;slow" TIMEOUT 1800 ${skip_properties})
endforeach()
set_tests_properties("README.md, pasted in order into one shell, works from a fresh copy" PROPERTIES RUN_SERIAL ON)
foreach(route IN ITEMS quick-start python wheel)
    set(name "the route \"${route}\" works with a python3 first on PATH that has no pytest")
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTE=${route} -D NO_PYTEST=ON
                                    -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/no-pytest-${route} -D SECONDS=300 -P
                                    ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS readme TIMEOUT 300 ${skip_properties})
endforeach()
list(JOIN names "," names)
add_test(NAME "every route the README and the guide mark has a check of its own"
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} -D ROUTES=${names} -P
                 ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
)
set_tests_properties("every route the README and the guide mark has a check of its own" PROPERTIES LABELS readme)

# Each route as it once failed, in a document the suite keeps: its check must
# fail, saying why. "stranded" shows only pasted in one shell, and
# "any-python3" only with the reader's own python3 first on PATH.
set(broken_routes
    fetch-missing-tag "a fetched route that names a tag the repository lacks" "invalid reference: v1.0.0"
    "-D ROUTE=fetch-missing-tag"
    fetch-unbuilt "a fetched route that runs ctest before the build" "Could not find executable"
    "-D ROUTE=fetch-unbuilt"
    subdirectory "an outside folder added with no folder to build it in" "not given a binary directory"
    "-D ROUTE=subdirectory"
    bench "the benchmark command with nothing configured" "build/dev is not a directory"
    "-D ROUTE=bench"
    windows-archive "Wine's server started after wineboot" "windows-archive's commands\n+ +expected: 0\n +actual: +2\n"
    "-D ROUTE=windows-archive"
    windows-archive-unprepared "a new Wine prefix, unprepared, under the tests" "actual: +77696e653a20"
    "-D ROUTE=windows-archive-unprepared"
    windows-archive-left-running "Wine's server left running" "left running after the route [(]1: none[)]\n+ +expected: 1\n +actual: +0\n"
    "-D ROUTE=windows-archive-left-running"
    stranded "a block that leaves the shell in another folder" "cd: can't cd to examples/go"
    "-D PAGE=tests/readme-routes-broken.md -D ONLY=stranded-project,stranded-next"
    any-python3 "a venv made from whichever python3 comes first" "No module named pytest"
    "-D ROUTE=wheel-any-python3 -D NO_PYTEST=ON"
    run-middle-fails "a route whose middle command fails" "route run-middle-fails's commands\n+ +expected: 0\n +actual: +1\n"
    "-D ROUTE=run-middle-fails"
    run-leaves-no-file "a route that leaves no program" "route run-leaves-no-file left no[ \n]+[^ \n]*/build/default/std-streams"
    "-D ROUTE=run-leaves-no-file"
    run-wrong-last-line "a route whose last lines are out of order" "what route run-wrong-last-line's last commands printed\n"
    "-D ROUTE=run-wrong-last-line"
)
while(broken_routes)
    list(POP_FRONT broken_routes route what why how)
    separate_arguments(how)
    set(name "the route check fails on ${what}")
    set(work ${CMAKE_CURRENT_BINARY_DIR}/broken-route-${route})
    string(JOIN "|" command ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR} ${how}
           -D DOCUMENTS=tests/readme-routes-broken.md -D SECONDS=300 -D WORK_DIR=${work} -P
           ${CMAKE_CURRENT_SOURCE_DIR}/readme-routes.cmake
    )
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}" "-D EXPECTED=${why}" -D WORK_DIR=${work}
                                    -P ${CMAKE_CURRENT_SOURCE_DIR}/fails-with.cmake
    )
    set_tests_properties("${name}" PROPERTIES LABELS readme TIMEOUT 300 ${skip_properties})
endwhile()
