# std_streams_read_processors(TABLE PREFIX) reads a table laid out as
# cmake/linux-processors.txt into one list a column, PREFIX_<column> (- as
# _), and the columns' names into PREFIX_columns. Only the heading, the
# comment line right above the first row, says where a column is; a row
# with more or fewer values than the heading names fails.
function(std_streams_read_processors table prefix)
    file(STRINGS ${table} lines)
    set(heading "")
    set(rows "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^#")
            if(NOT rows)
                set(heading "${line}")
            endif()
        elseif(line MATCHES "[^ ]")
            list(APPEND rows "${line}")
        endif()
    endforeach()
    string(REGEX MATCHALL "[^# ]+" columns "${heading}")
    list(TRANSFORM columns REPLACE "-" "_")
    list(LENGTH columns width)
    foreach(column IN LISTS columns)
        set(column_${column} "")
    endforeach()
    foreach(row IN LISTS rows)
        string(REGEX MATCHALL "[^ ]+" values "${row}")
        list(LENGTH values count)
        if(NOT count EQUAL width)
            message(FATAL_ERROR "${table}: a row of ${count} values under a heading of ${width} columns: ${row}")
        endif()
        foreach(column value IN ZIP_LISTS columns values)
            list(APPEND column_${column} ${value})
        endforeach()
    endforeach()
    foreach(column IN LISTS columns)
        set(${prefix}_${column} "${column_${column}}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_columns "${columns}" PARENT_SCOPE)
endfunction()

# Sets OUT to the path of qemu-user's PROGRAM, or to "" where qemu-user is not
# installed. Where it is, a program the table names that it lacks is the
# table's fault, not a missing tool: that fails, naming it.
function(std_streams_find_qemu program out)
    # find_program keeps a value a caller's variable of the same name gives.
    unset(std_streams_qemu)
    find_program(std_streams_qemu ${program} NO_CACHE)
    if(NOT std_streams_qemu)
        find_program(std_streams_dpkg_query dpkg-query NO_CACHE)
        if(std_streams_dpkg_query)
            execute_process(
                COMMAND ${std_streams_dpkg_query} -W -f=\${Status} qemu-user OUTPUT_VARIABLE status ERROR_QUIET
            )
            if(status MATCHES "install ok installed")
                message(FATAL_ERROR "qemu-user is installed, but has no program ${program}, "
                                    "which cmake/linux-processors.txt names"
                )
            endif()
        endif()
        set(std_streams_qemu "")
    endif()
    set(${out} "${std_streams_qemu}" PARENT_SCOPE)
endfunction()
