# How the CMake files are laid out, as .clang-format lays out the C++:
# 120 columns, 4 spaces, a wrapped call's closing parenthesis on a line of its
# own. Comments stay as written. tests/format/format-cmake.sh applies it.
# The project's own functions that take keywords, so that each keyword
# starts its own group.
with section("parse"):
    additional_commands = {
        "image_check": {
            "kwargs": {"NAME": 1, "OF": 1, "TOOL": 1, "TEST": 1, "WHEN": "+", "DUMP": "+", "READ": "+", "WHAT": "+",
                       "EXPECT": "+"}
        },
        "consumer_build": {
            "flags": ["SAME"],
            "kwargs": {"NAME": 1, "ROUTE": 1, "GENERATOR": 1, "NEEDS": 1, "ASIDE": "+", "ARGS": "+", "CONFIGS": "+",
                       "FAILS": "+"}
        },
        "std_streams_discover_cases": {
            "kwargs": {"TARGET": 1, "WORKING_DIRECTORY": 1, "ARGS": "+", "EXTRA_ARGS": "+", "EMULATOR": "+",
                       "ENVIRONMENT": "+", "PROPERTIES": "+"}
        },
        "std_streams_must_fail": {
            "kwargs": {"COMMAND": "+", "LINES": "+", "PROPERTIES": "+", "MATCHES": 1, "MATCHES_FILE": 1, "STATUS": 1,
                       "RUNS": 1, "AT_LEAST_MS": 1, "WORK_DIR": 1, "WORKING_DIRECTORY": 1}
        },
        "timed": {
            "kwargs": {"COMMAND": "+", "OUTPUT_FILE": 1, "ERROR_FILE": 1, "INPUT_FILE": 1, "TIMEOUT": 1,
                       "WORKING_DIRECTORY": 1}
        },
    }

with section("format"):
    line_width = 120
    tab_size = 4
    dangle_parens = True
    dangle_align = "prefix"
    max_pargs_hwrap = 1000
    max_subgroups_hwrap = 1000
    max_rows_cmdline = 1000
    command_case = "canonical"
    keyword_case = "unchanged"

with section("markup"):
    enable_markup = False
