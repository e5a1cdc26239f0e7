// Runs one case of the table against the built std-streams and shows, for
// each check, what was expected and what came back.
//
//   std-streams-test EXECUTABLE CASE [EMULATOR...]
//                                    exit 0 pass, 1 fail, 77 skipped; a
//                                    cross-built child starts through EMULATOR
//   std-streams-test --list          the case names, one a line, then how
//                                    many ("37 cases"), so that a listing
//                                    cut short on its way shows it
#include "platform.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using S = Stream;
using I = Interrupt;
using A = Away;
using L = Leaves;
using N = Needs;

// What the child finds around it besides its streams.
enum class Around {
    as_parent, // the parent's environment and working folder
    empty_environment,
    missing_locale, // every locale variable names a locale that does not exist
    large_environment, // about a megabyte of variables
    empty_folders, // an empty working folder, and empty folders for home and temporary files
};

struct Case {
    const char* name;
    std::vector<Needs> needs; // the prerequisites without which it skips
    Setup setup;
    const char* out; // expected bytes, "\n" standing for the target's line end
    const char* err;
    Around around = Around::as_parent;
    Interrupt interrupt = I::none;
    Away away = A::never;
    Leaves leaves = L::defaults;
};

std::vector<std::string> many_args()
{
    std::vector<std::string> args;
    for (int i = 0; i < 1000; ++i) {
        args.push_back("arg" + std::to_string(i));
    }
    return args;
}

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

// Every name here is also one ctest test, registered from `--list`.
const std::vector<Case> cases = {
    // clang-format off
    {"each stream gets its own line in its own file", {}, {S::null_device, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"one file for both streams holds the cout line first", {}, {S::null_device, S::shared_file, S::shared_file, {}}, "std::cout\nstd::cerr\n", ""},
    {"the cout line reaches a pipe before the wait", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"the cerr line reaches a pipe before the wait", {}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n"},
    {"one pipe for both streams gets the cout line first", {}, {S::null_device, S::shared_pipe, S::shared_pipe, {}}, "std::cout\nstd::cerr\n", ""},
    {"a thousand arguments are ignored", {}, {S::null_device, S::file, S::file, many_args()}, "std::cout\n", "std::cerr\n"},
    {"empty and odd arguments are ignored", {}, {S::null_device, S::file, S::file, odd_args}, "std::cout\n", "std::cerr\n"},
    {"a very long argument is ignored", {}, {S::null_device, S::file, S::file, long_arg}, "std::cout\n", "std::cerr\n"},
    {"input waiting in a pipe is left unread", {}, {S::held_pipe, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"a parent's write to its input during the wait goes through", {}, {S::written_pipe, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"a terminal on input is not waited on", {N::terminal}, {S::terminal, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"closed stdin changes nothing", {}, {S::closed, S::file, S::file, {}}, "std::cout\n", "std::cerr\n"},
    {"closed stdout still lets the cerr line through", {}, {S::null_device, S::closed, S::file, {}}, "", "std::cerr\n"},
    {"closed stderr still lets the cout line through", {}, {S::null_device, S::file, S::closed, {}}, "std::cout\n", ""},
    {"with both streams closed it still waits and succeeds", {}, {S::closed, S::closed, S::closed, {}}, "", ""},
    {"null stdout still lets the cerr line through", {N::null_handle}, {S::null_device, S::null_handle, S::file, {}}, "", "std::cerr\n"},
    {"null stderr still lets the cout line through", {N::null_handle}, {S::null_device, S::file, S::null_handle, {}}, "std::cout\n", ""},
    {"read-only stdout still lets the cerr line through", {}, {S::null_device, S::read_only, S::file, {}}, "", "std::cerr\n"},
    {"read-only stderr still lets the cout line through", {}, {S::null_device, S::file, S::read_only, {}}, "std::cout\n", ""},
    {"a broken pipe on stdout is not fatal", {}, {S::null_device, S::broken_pipe, S::file, {}}, "", "std::cerr\n"},
    {"a broken pipe on stderr is not fatal", {}, {S::null_device, S::file, S::broken_pipe, {}}, "std::cout\n", ""},
    {"a full disk under stdout is not fatal", {N::full_device}, {S::null_device, S::full_device, S::file, {}}, "", "std::cerr\n"},
    {"a full disk under stderr is not fatal", {N::full_device}, {S::null_device, S::file, S::full_device, {}}, "std::cout\n", ""},
    // The size limit holds for every file, so the cerr line goes to a pipe here.
    {"a file size limit on stdout is not fatal", {N::size_limit}, {S::null_device, S::size_limit, S::pipe, {}}, "", "std::cerr\n"},
    {"an empty environment changes nothing", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n", Around::empty_environment},
    {"a locale that does not exist changes nothing", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n", Around::missing_locale},
    {"a megabyte of environment changes nothing", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n", Around::large_environment},
    {"a run leaves its working, home and temporary folders empty", {}, {S::null_device, S::file, S::file, {}}, "std::cout\n", "std::cerr\n", Around::empty_folders},
    {"an interrupt during the wait ends it at once", {N::console_event}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::interrupt},
    {"a termination request during the wait ends it at once", {}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::terminate},
    {"a hang-up during the wait ends it at once", {N::posix_signals}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::hang_up},
    // A core-dumping signal, sent with core files off (the harness starts every
    // child so): it ends the child, which writes nothing of its own to its folders.
    {"a quit request during the wait ends it at once and, core files off, leaves its folders empty", {N::posix_signals, N::unemulated}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::empty_folders, I::quit},
    {"a stop and a continue still give the whole wait", {N::posix_signals}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::stop_and_continue},
    // As nohup and a non-interactive shell's background job start it.
    {"an interrupt its parent left ignored still gives the whole wait", {N::signal_settings}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::interrupt, A::never, L::interrupt_ignored},
    {"a termination request its parent left blocked still gives the whole wait", {N::signal_settings}, {S::null_device, S::file, S::pipe, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::terminate, A::never, L::terminate_blocked},
    {"a parent held up as the lines come still sees the whole wait", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::none, A::as_lines_come},
    {"a parent held up as the child ends still sees the wait end on time", {}, {S::null_device, S::pipe, S::file, {}}, "std::cout\n", "std::cerr\n", Around::as_parent, I::none, A::as_it_ends},
    // clang-format on
};

// The wait is the contract, so its bounds are tight: a wait 10% short or
// long fails every case that sees a line. The parent sees each line and the
// end within a span (see Seen), so the wait after a line lies between the
// nearest and the farthest ends of those spans: the farthest must reach the
// shortest wait allowed, the nearest must not pass the longest. A parent
// held up only widens the spans. What is left is the child's own: its timer
// and its teardown on a loaded machine, which the sanitizer build's child
// makes longer as it checks for leaks at exit; the build says which it is
// (STD_STREAMS_LONG_MS). The spreads these bounds were set from are under
// "Measured spreads" in doc/records.md.
constexpr double wait_ms = STD_STREAMS_WAIT_MS; // tests/lib/facts.cmake
constexpr double short_ms = 100; // what a timer may cut short
constexpr double long_ms = STD_STREAMS_LONG_MS; // a late wake-up and the teardown after the wait
constexpr double at_once_ms = 500; // from an interrupt to the end it brings
// Where no line can be seen, only the whole run tells the wait; it includes
// the start, which under an emulator translates the start-up code of the C
// and C++ libraries first.
constexpr double emulated_start_ms = 3000;
constexpr double limit_ms = 20000; // then the child is killed

// How long a case holds the parent up: longer than the bound it would break
// if the time it saw were taken for the child's, yet short enough that a
// wait 10% short or long still fails. Held up as it sees the second line,
// the parent would see a wait 150 ms short after it, while the first line,
// seen on time, still holds the wait to its bounds; held up as the child
// ends, it would see the wait 350 ms long (more than the 300 ms allowed,
// though not the sanitizer build's 450).
double away_ms(Away away)
{
    return away == A::as_lines_come ? 150 : away == A::as_it_ends ? 350 : 0;
}

std::string quoted(const std::string& bytes)
{
    std::string q = "\"";
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            q += "\\n";
        } else if (c == '\r') {
            q += "\\r";
        } else if (c == '"' || c == '\\') {
            q += '\\';
            q += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            q += hex;
        } else {
            q += static_cast<char>(c);
        }
    }
    return q + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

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

    void bytes(const std::string& what, const std::string& expected, const std::string& actual)
    {
        check(expected == actual, what, quoted(expected), quoted(actual));
    }

    // A time the parent saw within a span, from `near` to `far`: the span is
    // shown when it passes too, so that a run shows its spread.
    void at_least(const std::string& what, double least, double near, double far)
    {
        check(far >= least, what + " (" + span(near, far) + ")", "at least " + ms(least), span(near, far));
    }

    void at_most(const std::string& what, double most, double near, double far)
    {
        check(near <= most, what + " (" + span(near, far) + ")", "at most " + ms(most), span(near, far));
    }

    static std::string span(double near, double far)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f to %.1f ms", near, far);
        return text;
    }

    static std::string ms(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f ms", v);
        return text;
    }
};

// A line must come before the wait: the child then lives on for the whole
// wait after it, and ends right after that.
void check_wait_after(Checker& c, const std::string& lines, const Capture& capture, const Seen& end)
{
    const Seen& line = capture.last_byte;
    if (!line.seen()) {
        c.check(false, "the parent sees the " + lines + " arrive", "seen", "never seen");
        return;
    }
    double near = end.after_ms - line.by_ms;
    double far = end.by_ms - line.after_ms;
    c.at_least("the child lives on for its wait after the " + lines, wait_ms - short_ms, near, far);
    c.at_most("the child ends right after its wait after the " + lines, wait_ms + long_ms, near, far);
    // Where the system keeps exact records of the line's write and of the
    // child's exit, neither the start nor the parent's looks blur the wait:
    // the records come no earlier than what they record, and the wait is
    // never cut short there, so a wait any shorter than the contract's fails.
    if (capture.recorded_wait_ms >= 0) {
        double recorded = capture.recorded_wait_ms;
        std::string what = " (" + Checker::ms(recorded) + ")";
        c.check(recorded >= wait_ms,
            "by the system's records, the child lives on for its whole wait after the " + lines + what,
            "at least " + Checker::ms(wait_ms), Checker::ms(recorded));
        c.check(recorded <= wait_ms + long_ms,
            "by the system's records, the child ends right after its wait after the " + lines + what,
            "at most " + Checker::ms(wait_ms + long_ms), Checker::ms(recorded));
    }
}

// A pipe closes as the child ends: nothing it started outlives it holding the pipe.
void check_closes(Checker& c, const std::string& pipe, const Seen& closed, const Seen& end)
{
    std::string what = "the " + pipe + " closes as the child ends";
    if (!closed.seen()) {
        c.check(false, what, "closed",
            "still open at the limit, " + Checker::ms(limit_ms) + " from the start: a process the child left holds it");
        return;
    }
    c.at_most(what, at_once_ms, closed.after_ms - end.by_ms, closed.by_ms - end.after_ms);
}

// Why the case cannot run here, or empty: the one place prerequisites are weighed.
std::string unmet(const Case& k, bool emulated)
{
    for (Needs need : k.needs) {
        if (need == N::unemulated && emulated) {
            return "qemu-user writes its own report of a core-dumping signal to the child's standard error";
        }
        for (const auto& [lacks, why] : lacking) {
            if (lacks == need) {
                return why;
            }
        }
    }
    return "";
}

// The folders a case gives the child, made empty before the run and removed after it.
struct Folders {
    fs::path root;
    std::vector<std::pair<std::string, fs::path>> named; // what the folder is to the child, and where
    const fs::path& work() const { return named.front().second; } // the working folder

    // Each case names its own folder `at`: cases run side by side.
    explicit Folders(const fs::path& at)
    {
        std::error_code ignored;
        root = fs::absolute(at);
        fs::remove_all(root, ignored);
        named.emplace_back("the working folder", root / "work");
        for (const std::string& variable : folder_variables) {
            named.emplace_back(variable, root / variable);
        }
        for (auto& [what, path] : named) {
            fs::create_directories(path);
        }
    }
    ~Folders()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
};

std::string listing(const fs::path& folder)
{
    std::string names;
    std::error_code failed;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, failed)) {
        names += (names.empty() ? "" : ", ") + e.path().filename().u8string();
    }
    return failed ? "unreadable: " + failed.message() : names.empty() ? "nothing" : names;
}

// Turns what the case puts around the child into the setup's environment and folder.
void surround(Setup& setup, Around around, const Folders* folders)
{
    switch (around) {
    case Around::as_parent:
        break;
    case Around::empty_environment:
        setup.own_environment = true;
        break;
    case Around::missing_locale:
        for (const char* variable : {"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC"}) {
            setup.environment.push_back(std::string(variable) + "=xx_NOWHERE.UTF-8");
        }
        break;
    case Around::large_environment:
        for (int i = 0; i < 256; ++i) {
            setup.environment.push_back("STD_STREAMS_FILLER_" + std::to_string(i) + "=" + std::string(4000, 'x'));
        }
        break;
    case Around::empty_folders:
        setup.folder = folders->work().u8string();
        for (size_t i = 1; i < folders->named.size(); ++i) {
            const auto& [variable, path] = folders->named[i];
            setup.environment.push_back(variable + "=" + path.u8string());
        }
        break;
    }
}

int run_case(const std::string& exe, const std::vector<std::string>& emulator, const Case& k)
{
    std::printf("case: %s\n", k.name);
    Setup setup = k.setup;
    setup.interrupt = k.interrupt;
    setup.leaves = k.leaves;
    setup.away = k.away;
    setup.away_ms = away_ms(k.away);
    std::string why = unmet(k, !emulator.empty());
    if (!why.empty()) {
        std::printf("skip - %s\n", why.c_str());
        return 77;
    }

    std::unique_ptr<Folders> folders;
    std::string program = exe;
    if (k.around == Around::empty_folders) {
        folders = std::make_unique<Folders>("std-streams-test-folders-" + std::to_string(&k - cases.data()));
        program = fs::absolute(exe).u8string(); // it starts in another folder
    }
    surround(setup, k.around, folders.get());
    if (!emulator.empty()) {
        setup.args.insert(setup.args.begin(), program);
        setup.args.insert(setup.args.begin(), emulator.begin() + 1, emulator.end());
        program = emulator[0];
    }

    Outcome got = run(program, setup, limit_ms);
    Checker c;
    if (!got.start_error.empty()) {
        c.check(false, "the child starts", "started", got.start_error);
        return 1;
    }
    bool shared = k.setup.out == S::shared_file || k.setup.out == S::shared_pipe;
    c.bytes(shared ? "standard output and error together" : "standard output", with_line_ends(k.out), got.out.bytes);
    if (!shared) {
        c.bytes("standard error", with_line_ends(k.err), got.err.bytes);
    }
    std::string ending = ended_by(setup);
    c.check(got.ended == ending, "the child ends", ending, got.ended);
    if (k.interrupt != I::none) {
        c.check(got.interrupt_ms >= 0, "the interrupt is sent after the lines", "sent", "not sent");
    }
    if (ending != "exit status 0") {
        c.at_most("the child ends at once on the interrupt", at_once_ms, got.end.after_ms - got.interrupt_ms,
            got.end.by_ms - got.interrupt_ms);
        // No process of its own outlives it holding the pipe open.
        if (k.setup.err == S::pipe) {
            Seen closed = got.err.closed.seen() ? got.err.closed : Seen{limit_ms, limit_ms};
            c.at_most("the cerr pipe closes at once on the interrupt", at_once_ms, closed.after_ms - got.interrupt_ms,
                closed.by_ms - got.interrupt_ms);
        }
    } else {
        c.at_least("the child waits before it ends", wait_ms, got.end.after_ms, got.end.by_ms);
        bool out_line = *k.out != '\0';
        bool err_line = *k.err != '\0' && !shared;
        if (out_line) {
            check_wait_after(c, shared ? "lines" : "cout line", got.out, got.end);
        }
        if (err_line) {
            check_wait_after(c, "cerr line", got.err, got.end);
        }
        if (!out_line && !err_line) {
            double start_ms = start_and_end_ms + (emulator.empty() ? 0 : emulated_start_ms);
            c.at_most("the child ends soon after its wait", wait_ms + start_ms, got.end.after_ms, got.end.by_ms);
        }
        if (k.setup.out == S::pipe || k.setup.out == S::shared_pipe) {
            check_closes(c, shared ? "shared pipe" : "cout pipe", got.out.closed, got.end);
        }
        if (k.setup.err == S::pipe) {
            check_closes(c, "cerr pipe", got.err.closed, got.end);
        }
    }
    // A case that holds the parent up shows nothing unless the hold-up widened a span.
    if (k.away != A::never) {
        auto width_of = [](const Seen& s) { return s.by_ms - s.after_ms; };
        double width = k.away == A::as_it_ends ? width_of(got.end)
                                               : std::max(width_of(got.out.last_byte), width_of(got.err.last_byte));
        c.check(width >= setup.away_ms, "the parent was held up (" + Checker::ms(width) + ")",
            "at least " + Checker::ms(setup.away_ms), Checker::ms(width));
    }
    for (size_t i = 0; folders && i < folders->named.size(); ++i) {
        const auto& [what, path] = folders->named[i];
        std::string left = listing(path);
        c.check(left == "nothing", "nothing is left in " + what, "nothing", left);
    }
    if (k.setup.in == S::held_pipe) {
        c.bytes("input left in the pipe", held_input, got.unread_input);
    }
    if (k.setup.in == S::written_pipe) {
        c.check(got.input_written == "written", "the parent's write to standard input during the wait goes through",
            "written", got.input_written.empty() ? "never tried" : got.input_written);
    }
    return c.failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Each line goes out as it is printed, so a driver that ends midway shows
    // how far it got, and one that shows nothing never began its case.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Case& k : cases) {
            std::printf("%s\n", k.name);
        }
        std::printf("%zu cases\n", cases.size());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s EXECUTABLE CASE [EMULATOR...] | --list\n", argv[0]);
        return 2;
    }
    std::vector<std::string> emulator(argv + 3, argv + argc);
    for (const Case& k : cases) {
        if (argv[2] == std::string(k.name)) {
            return run_case(argv[1], emulator, k);
        }
    }
    std::fprintf(stderr, "no case named \"%s\"\n", argv[2]);
    return 2;
}
