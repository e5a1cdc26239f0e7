# cmake -D CHECK=options|release|paths -D SOURCE_DIR=... [-D DOCUMENTS=a,b] -P doc-checks.cmake
# Holds the developers' guide and the docs to the tree:
#   options  every STD_STREAMS_* option, every cache entry the build files
#            make (set with CACHE, a probe's, each program, file, library or
#            path found) and every STD_STREAMS_* setting only conditions read
#            (given with -D) has a row in a table under "## Options" of
#            doc/developing.md (or of DOCUMENTS), no row names one that is
#            not defined, and an option's ON or OFF default is the row's;
#   release  every version in a file name (std-streams-X.Y.Z, std_streams-X.Y.Z,
#            std-streams_X.Y.Z) and every release time ("YYYY-MM-DD 00:00 UTC")
#            the documents name is this release's, from tests/lib/facts.cmake;
#   paths    every file or folder of the tree the developers' guide and its
#            records (or DOCUMENTS) name in backticks exists.
# A failure names each file and line to change.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../lib/facts.cmake)
if(DOCUMENTS)
    string(REPLACE "," ";" documents "${DOCUMENTS}")
endif()

function(check_options)
    if(NOT DOCUMENTS)
        set(documents doc/developing.md)
    endif()
    # The files configure reads; the -P scripts of tests/ keep no cache.
    file(GLOB build_files ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/cmake/*.cmake ${SOURCE_DIR}/bench/CMakeLists.txt
         ${SOURCE_DIR}/tests/CMakeLists.txt ${SOURCE_DIR}/tests/*/CMakeLists.txt
         ${SOURCE_DIR}/tests/consumers/consumer/CMakeLists.txt
    )
    set(space "[ \t\n]")
    set(defined "")
    foreach(file IN LISTS build_files)
        file(READ ${file} text)
        string(REGEX MATCHALL "option\\(${space}*STD_STREAMS_[A-Z0-9_]+${space}+\"[^\"]*\"[^)]*\\)" options "${text}")
        foreach(option IN LISTS options)
            string(REGEX MATCH "^option\\(${space}*(STD_STREAMS_[A-Z0-9_]+)${space}+\"[^\"]*\"${space}*([^)]*)\\)$"
                         ignored "${option}"
            )
            list(APPEND defined ${CMAKE_MATCH_1})
            string(STRIP "${CMAKE_MATCH_2}" default)
            if(default STREQUAL "")
                set(default OFF)
            endif()
            set(default_${CMAKE_MATCH_1} "${default}")
        endforeach()
        # A cache entry: set with CACHE, a probe's result, and every program,
        # file, library or path found, unless NO_CACHE.
        foreach(
            form IN
            ITEMS "set\\(${space}*(STD_STREAMS_[A-Z0-9_]+)${space}[^)]*CACHE"
                  "find_(program|file|library|path)\\(${space}*([A-Za-z][A-Za-z0-9_]*)${space}[^)]*"
                  "check_[a-z_]+\\([^)]* (STD_STREAMS_[A-Z0-9_]+)\\)"
        )
            string(REGEX MATCHALL "${form}" found "${text}")
            foreach(one IN LISTS found)
                if(one MATCHES "NO_CACHE")
                    continue()
                endif()
                string(REGEX MATCH "${form}" ignored "${one}")
                if(CMAKE_MATCH_COUNT EQUAL 2)
                    list(APPEND defined ${CMAKE_MATCH_2})
                else()
                    list(APPEND defined ${CMAKE_MATCH_1})
                endif()
            endforeach()
        endforeach()
        # A setting given only with -D: a name that only conditions read.
        string(REGEX MATCHALL "STD_STREAMS_[A-Z0-9_]+" names "${text}")
        string(REGEX MATCHALL "(^|\n)[ \t]*(else)?if\\([^\n]*" conditions "${text}")
        string(REGEX MATCHALL "STD_STREAMS_[A-Z0-9_]+" read_by_if "${conditions}")
        list(APPEND all_names ${names})
        list(APPEND all_read_by_if ${read_by_if})
    endforeach()
    list(REMOVE_DUPLICATES all_names)
    foreach(name IN LISTS all_names)
        list(FILTER all_read_by_if EXCLUDE REGEX "^$")
        set(everywhere 0)
        set(in_conditions 0)
        foreach(file IN LISTS build_files)
            file(READ ${file} text)
            string(REGEX MATCHALL "${name}([^A-Z0-9_]|$)" uses "${text}")
            list(LENGTH uses n)
            math(EXPR everywhere "${everywhere} + ${n}")
        endforeach()
        set(conditions ${all_read_by_if})
        list(FILTER conditions INCLUDE REGEX "^${name}$")
        list(LENGTH conditions in_conditions)
        if(everywhere EQUAL in_conditions)
            list(APPEND defined ${name})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES defined)
    list(SORT defined)
    set(rows "")
    set(wrong "")
    foreach(document IN LISTS documents)
        file(READ ${SOURCE_DIR}/${document} text)
        if(NOT text MATCHES "\n## Options\n(.*)")
            message(FATAL_ERROR "${document} has no section \"## Options\"")
        endif()
        string(REGEX REPLACE "\n## .*" "" section "${CMAKE_MATCH_1}")
        string(REGEX MATCHALL "\n\\| `[A-Za-z][A-Za-z0-9_]*` \\| [^|\n]*" found "${section}")
        foreach(row IN LISTS found)
            string(REGEX MATCH "`([A-Za-z][A-Za-z0-9_]*)` \\| (.*)" ignored "${row}")
            set(name ${CMAKE_MATCH_1})
            set(column "${CMAKE_MATCH_2}")
            list(APPEND rows ${name})
            if(default_${name} MATCHES "^(ON|OFF)$" AND NOT column MATCHES "^`${default_${name}}`")
                list(APPEND wrong "${name}: its default is ${default_${name}}")
            endif()
        endforeach()
    endforeach()
    list(SORT rows)
    set(missing ${defined})
    list(REMOVE_ITEM missing ${rows})
    set(extra ${rows})
    list(REMOVE_ITEM extra ${defined})
    list(JOIN documents ", " where)
    set(report "")
    if(missing)
        list(JOIN missing " " missing)
        string(APPEND report "\n            no row:        ${missing}")
    endif()
    if(extra)
        list(JOIN extra " " extra)
        string(APPEND report "\n            no option:     ${extra}")
    endif()
    foreach(row IN LISTS wrong)
        string(APPEND report "\n            wrong default: ${row}")
    endforeach()
    expect("the table of options in ${where}, against the build files" "" "${report}")
endfunction()

# Runs the macro LINE_MACRO on each line of DOCUMENT, with `line` and its
# number `n` set: by hand, as a list would split lines at their semicolons.
macro(for_each_line document line_macro)
    file(READ ${SOURCE_DIR}/${document} text)
    set(n 0)
    while(NOT text STREQUAL "")
        math(EXPR n "${n} + 1")
        string(FIND "${text}" "\n" end)
        if(end EQUAL -1)
            set(line "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${end} line)
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${text}" ${end} -1 text)
        endif()
        cmake_language(CALL ${line_macro})
    endwhile()
endmacro()

# Each mention in the line of what PATTERN matches, less what AROUND
# matches, that is not the value of the fact FACT is stale: WHAT names it.
macro(stale_mentions what pattern around fact)
    string(REGEX MATCHALL "${pattern}" mentions "${line}")
    foreach(mention IN LISTS mentions)
        string(REGEX REPLACE "${around}" "" mention "${mention}")
        if(NOT mention STREQUAL ${fact})
            list(APPEND stale "${document}:${n}: ${what} ${mention}, not ${${fact}}")
        endif()
    endforeach()
endmacro()

# A line naming another release's version or day.
macro(release_line)
    stale_mentions(version "std[-_]streams[-_][0-9]+[.][0-9]+[.][0-9]+" "^std[-_]streams[-_]" facts_version)
    stale_mentions("release day" "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00 UTC" " 00:00 UTC$" facts_day)
endmacro()

# A line naming a path of the tree that it lacks.
macro(paths_line)
    # A path of the tree, whole in its backticks: no placeholder, no pattern.
    string(REGEX MATCHALL "`(cmake|tests|src|bench|doc|packages|examples|[.]ci)/[^`<>*{}$ ]*`" paths "${line}")
    foreach(path IN LISTS paths)
        string(REGEX REPLACE "^`(.*)`$" "\\1" path "${path}")
        string(REGEX REPLACE ":[0-9]+$" "" path "${path}")
        if(NOT EXISTS ${SOURCE_DIR}/${path})
            list(APPEND missing "${document}:${n}: ${path}")
        endif()
    endforeach()
endmacro()

function(check_release)
    if(NOT DOCUMENTS)
        file(GLOB_RECURSE documents RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.md)
        list(FILTER documents EXCLUDE REGEX "^build/|/build/|^tests/docs/doc-checks-broken[.]md$")
    endif()
    set(stale "")
    foreach(document IN LISTS documents)
        for_each_line(${document} release_line)
    endforeach()
    list(JOIN stale "\n            " stale)
    expect("what the docs name of another release" "" "${stale}")
endfunction()

function(check_paths)
    if(NOT DOCUMENTS)
        set(documents doc/developing.md doc/design.md doc/records.md)
    endif()
    set(missing "")
    foreach(document IN LISTS documents)
        for_each_line(${document} paths_line)
    endforeach()
    list(JOIN missing "\n            " missing)
    expect("the paths the documents name that the tree lacks" "" "${missing}")
endfunction()

run_check(${CHECK})
