# What the image itself must be, read off its headers: one row a check.
#   NAME    the check; its test is "the image has the contracted NAME",
#           or TEST when given
#   WHEN    the build's conditions it applies under, all of them (image.cmake)
#   OF      the image read: the program, or `recorded`, the copy that keeps
#           the compiler's switches in its debug information
#   TOOL    objdump, readelf, gnu-readelf or nm; none reads the bytes
#   DUMP    the tool's arguments; EXE and OBJECTS stand for the image and its
#           object files (the stripped image keeps no symbols)
#   READ    `field REGEX`, the first match with its runs of blanks folded;
#           `matches REGEX`, every match, stripped; or the name of a reader
#           of image-contract.cmake, for values that take more to read
#   WHAT    what the value is, as a failure names it
#   EXPECT  the value, a literal
# image.cmake registers each row that applies; image-contract.cmake reads
# the row its test names and checks it.

image_check(
    NAME machine WHEN windows TOOL objdump DUMP -f -p EXE READ field "architecture: [^,\n]*" WHAT "machine"
    EXPECT "architecture: i386:x86-64"
)
image_check(
    NAME format WHEN windows TOOL objdump DUMP -f -p EXE READ field "Magic[ \t]+[^\n]*" WHAT "optional header"
    EXPECT "Magic 020b (PE32+)"
)
image_check(
    NAME subsystem WHEN windows TOOL objdump DUMP -f -p EXE READ field "Subsystem[ \t]+[^\n]*" WHAT "subsystem"
    EXPECT "Subsystem 00000003 (Windows CUI)"
)
image_check(
    NAME imports WHEN windows TOOL objdump DUMP -f -p EXE READ matches "DLL Name: [^\n]*" WHAT "imported DLLs"
    EXPECT "DLL Name: KERNEL32.dll;DLL Name: msvcrt.dll"
)
image_check(
    NAME sleep WHEN windows TOOL objdump DUMP -f -p EXE READ kernel32_sleeps
    WHAT "sleep functions imported from KERNEL32.dll" EXPECT "Sleep"
)
image_check(
    NAME mitigations WHEN windows TOOL objdump DUMP -f -p EXE READ mitigations WHAT "exploit mitigations"
    EXPECT "DYNAMIC_BASE;HIGH_ENTROPY_VA;NX_COMPAT;TERMINAL_SERVICE_AWARE"
)
# The header's linker version names the linker; the expectation is what the
# layout line configure printed says.
image_check(
    NAME linker WHEN windows TOOL objdump DUMP -p EXE READ windows_linker
    WHAT "the linker the layout line names, against the one that linked the program"
)
# lld drops what nothing refers to, among it the C++ library's file streams,
# whose type names go with them; GNU ld, or lld without --gc-sections, keeps
# them. The expectation is what the layout line configure printed says.
image_check(
    NAME dropped WHEN windows TOOL none READ windows_dropped
    TEST "the program keeps no unused sections where the layout line says they were dropped"
    WHAT "unused sections, as the layout line says, against the file stream type names the program holds"
)
image_check(
    NAME version WHEN windows TOOL none READ version_resource WHAT "file and product version, product name"
    EXPECT "${facts_version}.0;${facts_version}.0;std-streams"
)

image_check(
    NAME elf-stack WHEN elf TOOL readelf DUMP -h -l -d -W EXE READ stack_flags WHAT "stack segment flags" EXPECT "RW"
)
image_check(
    NAME elf-relro WHEN elf TOOL readelf DUMP -h -l -d -W EXE READ relro
    WHAT "read-only-after-relocation segment and binding" EXPECT "GNU_RELRO BIND_NOW"
)
image_check(
    NAME elf-canary WHEN elf TOOL nm DUMP -u OBJECTS READ field "__stack_chk_fail"
    WHAT "the stack canary's failure call, referred to by the program's code" EXPECT "__stack_chk_fail"
)
# An executable of type DYN is loaded at a random address; readelf calls it a
# shared object when the linker left out the PIE flag, as clang's does.
image_check(
    NAME elf-pie WHEN pie TOOL readelf DUMP -h -l -d -W EXE READ field "Type:[ \t]+[A-Z]+" WHAT "ELF type"
    EXPECT "Type: DYN"
)
image_check(
    NAME elf-relr WHEN relr TOOL readelf DUMP -h -l -d -W EXE READ field "\\(RELR\\)" WHAT "packed relative relocations"
    EXPECT "(RELR)"
)
image_check(
    NAME elf-static WHEN static TOOL readelf DUMP -h -l -d -W EXE READ matches "\\(NEEDED\\)[^\n]*|INTERP"
    WHAT "shared libraries and loader needed" EXPECT ""
)
# The linker's name, which lld writes, stands in .comment. The expectation is
# what the layout line configure printed says.
image_check(
    NAME elf-layout WHEN static TOOL readelf DUMP -h -d -W -p .comment EXE READ layout
    WHAT "what the layout line says, against what the program is"
)
image_check(
    NAME elf-stack-clash WHEN stack_clash OF recorded TOOL gnu-readelf DUMP --debug-dump=info EXE READ recorded_switch
    TEST "the program is compiled with stack clash protection"
    WHAT "stack clash protection among the switches the program records" EXPECT "-fstack-clash-protection"
)

# readelf lists the sections; objdump, the sections, whether symbols are kept
# and the debug directory.
image_check(
    NAME stripped WHEN windows shipped TOOL objdump DUMP -h -f -p EXE READ kept_symbols
    WHAT "symbols and debug information kept in the program" EXPECT ""
)
image_check(
    NAME stripped WHEN elf shipped TOOL readelf DUMP -S -W EXE READ kept_symbols
    WHAT "symbols and debug information kept in the program" EXPECT ""
)
# The stripped image says nothing of it: the runtime's start-up calls
# whichever entry the program's code defines.
image_check(
    NAME entry WHEN windows TOOL nm DUMP --defined-only OBJECTS READ matches " T (w?WinMain|w?main)\n"
    WHAT "the entry functions the program defines" EXPECT "T WinMain"
)
image_check(
    NAME entry WHEN not_windows TOOL nm DUMP --defined-only OBJECTS READ matches " T (w?WinMain|w?main)\n"
    WHAT "the entry functions the program defines" EXPECT "T main"
)
