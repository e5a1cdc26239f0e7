# Reads linux-processors.txt into one list a column, named as the table's
# heading names it (- as _): linux_processors_name, _processor, _triplet,
# _debian, _qemu, _elf, _bits, _static_pie, _npm; a row's values stand at the
# same index in each. Only the heading knows where a column is.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-processors.txt linux_processors_rows REGEX "^[^#]")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-processors.txt linux_processors_columns REGEX "^# name ")
string(REGEX MATCHALL "[^# ]+" linux_processors_columns "${linux_processors_columns}")
list(TRANSFORM linux_processors_columns REPLACE "-" "_")
foreach(linux_processors_column IN LISTS linux_processors_columns)
    set(linux_processors_${linux_processors_column} "")
endforeach()
foreach(linux_processors_row IN LISTS linux_processors_rows)
    string(REGEX MATCHALL "[^ ]+" linux_processors_row "${linux_processors_row}")
    foreach(linux_processors_column linux_processors_value IN ZIP_LISTS linux_processors_columns linux_processors_row)
        if(NOT DEFINED linux_processors_column OR NOT DEFINED linux_processors_value)
            message(FATAL_ERROR "cmake/linux-processors.txt: a row without one value for each column: "
                                "${linux_processors_row}"
            )
        endif()
        list(APPEND linux_processors_${linux_processors_column} ${linux_processors_value})
    endforeach()
endforeach()
unset(linux_processors_column)
unset(linux_processors_value)
unset(linux_processors_row)
unset(linux_processors_rows)
