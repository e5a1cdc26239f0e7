# The developers' guide and the docs, held to the tree: the table of options
# to the build files, and every version and release day they name to
# tests/facts.cmake. Each check must fail on a stale guide the suite keeps.
set(doc_checks options "every option of the build has a row in the guide's table, its default the option's"
               release "the docs name no version and no release day but this release's"
)
set(stale_options "no row: [^\n]*STD_STREAMS_EXAMPLES[^\n]*\n[^\n]*no option: +STD_STREAMS_NO_SUCH_OPTION\n[^\n]*wrong default: STD_STREAMS_NPM: its default is OFF")
set(stale_release "doc-checks-broken.md:16: version 0.9.0, not [^\n]*\n[^\n]*doc-checks-broken.md:17: release day 2026-12-21, not ")
while(doc_checks)
    list(POP_FRONT doc_checks check name)
    set(script ${CMAKE_CURRENT_SOURCE_DIR}/doc-checks.cmake)
    set(check_args -D CHECK=${check} -D SOURCE_DIR=${PROJECT_SOURCE_DIR})
    add_test(NAME "${name}" COMMAND ${CMAKE_COMMAND} ${check_args} -P ${script})
    string(JOIN "|" command ${CMAKE_COMMAND} ${check_args} -D DOCUMENTS=tests/doc-checks-broken.md -P ${script})
    add_test(NAME "${name}: it fails on a stale guide"
             COMMAND ${CMAKE_COMMAND} "-D COMMAND=${command}" "-D EXPECTED=${stale_${check}}"
                     -D WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/doc-checks -P ${CMAKE_CURRENT_SOURCE_DIR}/fails-with.cmake
    )
    set_tests_properties("${name}" "${name}: it fails on a stale guide" PROPERTIES LABELS docs)
endwhile()
