# Reads linux-processors.txt (or the table linux_processors_table names) into
# one list a column, named as the table's heading names it (- as _):
# linux_processors_name, _processor, _triplet, _debian, _qemu, _elf, _bits,
# _static_pie, _npm; a row's values stand at the same index in each. Only the
# heading, the comment line right above the first row, knows where a column
# is; a row with more or fewer values than it names fails.
if(NOT DEFINED linux_processors_table)
    set(linux_processors_table ${CMAKE_CURRENT_LIST_DIR}/linux-processors.txt)
endif()
file(STRINGS ${linux_processors_table} linux_processors_lines)
set(linux_processors_columns "")
set(linux_processors_rows "")
foreach(linux_processors_line IN LISTS linux_processors_lines)
    if(linux_processors_line MATCHES "^#")
        if(NOT linux_processors_rows)
            string(REGEX MATCHALL "[^# ]+" linux_processors_columns "${linux_processors_line}")
        endif()
    elseif(linux_processors_line MATCHES "[^ ]")
        list(APPEND linux_processors_rows "${linux_processors_line}")
    endif()
endforeach()
list(TRANSFORM linux_processors_columns REPLACE "-" "_")
foreach(linux_processors_column IN LISTS linux_processors_columns)
    set(linux_processors_${linux_processors_column} "")
endforeach()
list(LENGTH linux_processors_columns linux_processors_width)
foreach(linux_processors_row IN LISTS linux_processors_rows)
    string(REGEX MATCHALL "[^ ]+" linux_processors_values "${linux_processors_row}")
    list(LENGTH linux_processors_values linux_processors_count)
    if(NOT linux_processors_count EQUAL linux_processors_width)
        message(FATAL_ERROR "${linux_processors_table}: a row of ${linux_processors_count} values under a heading of "
                            "${linux_processors_width} columns: ${linux_processors_row}"
        )
    endif()
    foreach(linux_processors_column linux_processors_value IN ZIP_LISTS linux_processors_columns
                                    linux_processors_values
    )
        list(APPEND linux_processors_${linux_processors_column} ${linux_processors_value})
    endforeach()
endforeach()
foreach(linux_processors_variable IN ITEMS line lines column value values row rows width count table variable)
    unset(linux_processors_${linux_processors_variable})
endforeach()
