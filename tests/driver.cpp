// Runs one case of the table against the built std-streams and shows, for
// each check, what was expected and what came back.
//
//   std-streams-test EXECUTABLE CASE   exit 0 pass, 1 fail, 77 skipped
//   std-streams-test --list            the case names, one a line
#include "spawn.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using S = Stream;

// One row of the table. The setup lists the sinks and sources in the order input, output, error,
// and then the child's arguments. run_case judges a row by its setup as well as by its expected
// bytes: pipes add timing checks, and a held input pipe adds a check on what is left in it.
struct Case {
    const char* name;
    Setup setup;
    const char* out; // expected bytes, "\n" standing for the target's line end
    // Left empty when both streams share one file or pipe: run_case then compares only `out`,
    // which holds both lines in order.
    const char* err;
};

// Builds "arg0" to "arg999". It is called while `cases` is being initialized.
std::vector<std::string> many_args()
{
    std::vector<std::string> args;
    for (int i = 0; i < 1000; ++i) {
        args.push_back("arg" + std::to_string(i));
    }
    return args;
}

// Must stay above `cases`, as must `long_arg`: objects in one source file are initialized from top
// to bottom, and the table copies both lists into its rows.
const std::vector<std::string> odd_args = {
    "",
    " ",
    "-",
    "--",
    "--help",
    "--version",
    "-h",
    "/?",
    "%s%n%x",
    "a\"b",
    "\"",
    "back\\slash\\",
    "new\nline",
    "tab\there",
    "\xc3\xbcn\xc3\xaf",
    "*",
    "$HOME",
    "<>|&;",
    "^%PATH%",
};

// Windows caps a whole command line at 32767 characters.
const std::vector<std::string> long_arg = {std::string(30000, 'x')};

// Every name here is also one ctest test; CMake reads the names off this table.
const std::vector<Case> cases = {
    // clang-format off
    {"each stream gets its own line in its own file", {S::null_device, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"one file for both streams holds the cout line first", {S::null_device, S::shared_file, S::shared_file, {}}, "std::cout\nstd::cerr\n", ""},
    {"the cout line reaches a pipe before the wait", {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"the cerr line reaches a pipe before the wait", {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n"},
    {"one pipe for both streams gets the cout line first", {S::null_device, S::shared_pipe, S::shared_pipe, {}}, "std::cout\nstd::cerr\n", ""},
    {"a thousand arguments are ignored", {S::null_device, S::file, S::file, many_args()}, "std::cout\n", "std::cerr\n"},
    {"empty and odd arguments are ignored", {S::null_device, S::file, S::file, odd_args}, "std::cout\n", "std::cerr\n"},
    {"a very long argument is ignored", {S::null_device, S::file, S::file, long_arg}, "std::cout\n", "std::cerr\n"},
    {"input waiting in a pipe is left unread", {S::held_pipe, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"a terminal on input is not waited on", {S::terminal, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"closed stdin changes nothing", {S::closed, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"closed stdout still lets the cerr line through", {S::null_device, S::closed, S::file, {}}, "", "std::cerr\n"},
    {"closed stderr still lets the cout line through", {S::null_device, S::file, S::closed, {}}, "std::cout\n", ""},
    {"with both streams closed it still waits and succeeds", {S::closed, S::closed, S::closed, {}}, "", ""},
    {"null stdout still lets the cerr line through", {S::null_device, S::null_handle, S::file, {}}, "", "std::cerr\n"},
    {"null stderr still lets the cout line through", {S::null_device, S::file, S::null_handle, {}}, "std::cout\n", ""},
    {"read-only stdout still lets the cerr line through", {S::null_device, S::read_only, S::file, {}}, "", "std::cerr\n"},
    {"read-only stderr still lets the cout line through", {S::null_device, S::file, S::read_only, {}}, "std::cout\n", ""},
    {"a broken pipe on stdout is not fatal", {S::null_device, S::broken_pipe, S::file, {}}, "", "std::cerr\n"},
    {"a broken pipe on stderr is not fatal", {S::null_device, S::file, S::broken_pipe, {}}, "std::cout\n", ""},
    {"a full disk under stdout is not fatal", {S::null_device, S::full_device, S::file, {}}, "", "std::cerr\n"},
    {"a full disk under stderr is not fatal", {S::null_device, S::file, S::full_device, {}}, "std::cout\n", ""},
    // The size limit holds for every file, so the cerr line goes to a pipe here.
    {"a file size limit on stdout is not fatal", {S::null_device, S::size_limit, S::pipe, {}}, "", "std::cerr\n"},
    // clang-format on
};

// A run that never waits, or that never ends, is plainly broken; these
// bounds catch that and nothing finer.
constexpr double wait_ms = 5000;
// Looser than the full wait because the parent may note a line late, which shortens the wait it
// measures: a line noted 200 ms late makes a 5000 ms wait look like 4800 ms, and that still
// passes.
constexpr double least_wait_ms = 4500;
constexpr double most_after_line_ms = 8000; // from a line's arrival to the exit
constexpr double most_run_ms = 15000; // from the start to the exit
constexpr double limit_ms = 20000; // then the child is killed

// Makes captured bytes readable on one line of the report: a line feed shows as \n, and a byte
// outside printable ASCII as two hex digits, so 0xc3 becomes \xc3.
std::string quoted(const std::string& bytes)
{
    std::string q = "\"";
    for (char byte : bytes) {
        // Where plain char is signed, 0xc3 would be negative and widen to ffffffc3 in the hex
        // format; the unsigned value keeps it at two digits.
        auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            q += "\\n";
        } else if (c == '\r') {
            q += "\\r";
        } else if (c == '"' || c == '\\') {
            q += '\\';
            q += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Room for exactly the backslash, the x, two digits and the terminating zero.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            q += hex;
        } else {
            q += static_cast<char>(c);
        }
    }
    // The count is of the raw bytes, not of the escaped text: "std::cout" and its line feed count
    // as 10.
    return q + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

// Turns the table's expected text into the bytes to compare. Where `line_end` is "\r\n", the ten
// bytes of the cout line become eleven. The text ends at its first zero byte, so an expectation
// cannot contain one.
std::string with_line_ends(const char* text)
{
    std::string s;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            s += line_end;
        } else {
            s += *p;
        }
    }
    return s;
}

// Prints each check as it is made and counts the failures. A failed check does not stop the case,
// so one run can show several; run_case turns a count above zero into exit status 1.
struct Checker {
    int failures = 0;

    void check(bool ok, const std::string& what, const std::string& expected, const std::string& actual)
    {
        std::printf("%s - %s\n", ok ? "ok  " : "FAIL", what.c_str());
        if (!ok) {
            std::printf("       expected: %s\n       actual:   %s\n", expected.c_str(), actual.c_str());
            ++failures;
        }
    }

    // Compares the raw bytes; quoting serves only the report.
    void bytes(const std::string& what, const std::string& expected, const std::string& actual)
    {
        check(expected == actual, what, quoted(expected), quoted(actual));
    }

    // The bound itself passes, here and in at_most.
    void at_least(const std::string& what, double least, double actual)
    {
        check(actual >= least, what, "at least " + ms(least), ms(actual));
    }

    void at_most(const std::string& what, double most, double actual)
    {
        check(actual <= most, what, "at most " + ms(most), ms(actual));
    }

    // Drops the fraction for display only: 4999.7 is shown as 4999 ms, while the checks compare
    // the full value.
    static std::string ms(double v) { return std::to_string(static_cast<long long>(v)) + " ms"; }
};

bool is_pipe(Stream s)
{
    return s == S::pipe || s == S::shared_pipe;
}

// A line that reached a pipe must have come before the wait: the child then
// lives on for about the whole wait, and ends soon after it.
void check_pipe_timing(Checker& c, const char* stream, const Capture& got, double end_ms)
{
    // A negative time means that no byte came. Going on would subtract it from the end and make
    // the missing line look like a long wait.
    if (got.first_byte_ms < 0) {
        c.check(false, std::string(stream) + " line arrives on its pipe", "a line", "nothing");
        return;
    }
    // A line at 20 ms and an end at 5025 ms give 5005 ms, within both bounds. A line held back
    // until exit, arriving at 5020 ms, gives 5 ms and fails the lower one.
    double after = end_ms - got.first_byte_ms;
    c.at_least(std::string("the child lives on after the ") + stream + " line", least_wait_ms, after);
    c.at_most(std::string("the child ends soon after the ") + stream + " line", most_after_line_ms, after);
}

// Runs the child once and checks the outcome, returning the process's exit status: 0, 1 or 77.
int run_case(const std::string& exe, const Case& k)
{
    std::printf("case: %s\n", k.name);
    std::string why = unsupported(k.setup);
    if (!why.empty()) {
        std::printf("skip - %s\n", why.c_str());
        return 77;
    }

    Outcome got = run(exe, k.setup, limit_ms);
    Checker c;
    // Without a child there is nothing to measure, so the remaining checks are left out.
    if (!got.start_error.empty()) {
        c.check(false, "the child starts", "started", got.start_error);
        return 1;
    }
    bool shared = k.setup.out == S::shared_file || k.setup.out == S::shared_pipe;
    c.bytes(shared ? "standard output and error together" : "standard output", with_line_ends(k.out), got.out.bytes);
    if (!shared) {
        c.bytes("standard error", with_line_ends(k.err), got.err.bytes);
    }
    c.check(got.ended == "exit status 0", "the child ends", "exit status 0", got.ended);
    // Counted from the start, this span includes the child's start-up as well as its wait, so it
    // needs no allowance below 5000 ms.
    c.at_least("the child waits before it ends", wait_ms, got.end_ms);
    c.at_most("the child ends soon after its wait", most_run_ms, got.end_ms);
    if (is_pipe(k.setup.out)) {
        check_pipe_timing(c, "cout", got.out, got.end_ms);
    }
    // A shared pipe is not timed here: its bytes are captured under `out`, which is checked above.
    if (k.setup.err == S::pipe) {
        check_pipe_timing(c, "cerr", got.err, got.end_ms);
    }
    // The comparison is exact, so a child that took even part of the input fails.
    if (k.setup.in == S::held_pipe) {
        c.bytes("input left in the pipe", held_input, got.unread_input);
    }
    return c.failures == 0 ? 0 : 1;
}

} // namespace

// Returns 2 for bad usage or an unknown case, apart from the 0, 1 and 77 that a case can give.
int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Case& k : cases) {
            std::printf("%s\n", k.name);
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EXECUTABLE CASE | --list\n", argv[0]);
        return 2;
    }
    // Names must be unique, since the first match is the one that runs.
    for (const Case& k : cases) {
        if (argv[2] == std::string(k.name)) {
            int result = run_case(argv[1], k);
            std::fflush(stdout);
            return result;
        }
    }
    std::fprintf(stderr, "no case named \"%s\"\n", argv[2]);
    return 2;
}
