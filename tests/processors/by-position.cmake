# A reader of the processor table that takes each column from where the
# heading once put it, kept to show that the check of swapped columns fails it.
file(STRINGS ${TABLE} rows REGEX "^[^#]")
set(positions name 0 processor 1 triplet 2 debian 3 qemu 4 elf 5 bits 6 static_pie 7 npm 8)
foreach(row IN LISTS rows)
    string(REGEX MATCHALL "[^ ]+" values "${row}")
    set(pairs ${positions})
    while(pairs)
        list(POP_FRONT pairs column at)
        list(GET values ${at} value)
        list(APPEND table_${column} ${value})
    endwhile()
endforeach()
