// Starts std-streams as a parent process would, with each standard stream
// arranged as a case asks, and reports what came back. One observation loop
// (observe.cpp) over a small layer per platform (platform.hpp); the cases
// themselves know nothing of the platform.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What the parent connects to one of the child's standard streams.
enum class Stream {
    null_device, // the platform's null device
    file, // a fresh file of its own, read back after exit
    shared_file, // one file for standard output and standard error
    pipe, // a pipe the parent reads as the child writes
    shared_pipe, // one pipe for standard output and standard error
    held_pipe, // input: a pipe holding data, its write end kept open
    written_pipe, // input: a pipe the parent writes to during the wait, its read end the child's alone
    broken_pipe, // a pipe whose read end is already closed
    closed, // POSIX: no descriptor; Windows: INVALID_HANDLE_VALUE
    null_handle, // Windows: a null handle
    read_only, // open, but for reading only
    full_device, // POSIX: a device that is always full
    size_limit, // POSIX: a file the child may not grow
    terminal, // POSIX: a pseudo-terminal
};

// What the parent does to the child once its lines have arrived, this long
// after them: sends an interrupt, writes to a written_pipe.
constexpr double interrupt_after_ms = 1000;
enum class Interrupt {
    none,
    interrupt, // POSIX: SIGINT
    terminate, // POSIX: SIGTERM; Windows: TerminateProcess
    hang_up, // POSIX: SIGHUP
    quit, // POSIX: SIGQUIT
    stop_and_continue, // POSIX: SIGSTOP, and SIGCONT as long again later
};

// What the parent leaves set for the child, as nohup or a non-interactive
// shell's background job does; otherwise the child starts with every signal
// at its default and none blocked.
enum class Leaves {
    defaults,
    interrupt_ignored, // POSIX: SIGINT ignored
    terminate_blocked, // POSIX: SIGTERM blocked
};

// Where the parent is held up, as on a busy machine, between looking and
// noting the time of what it saw: a late look must not look like a late child.
enum class Away {
    never,
    as_lines_come, // as it sees the second line, the first seen on time
    as_it_ends, // as it sees the child's end
};

struct Setup {
    Stream in, out, err;
    std::vector<std::string> args;
    std::vector<std::string> environment = {}; // NAME=value, set over the parent's environment
    bool own_environment = false; // environment is then the child's whole environment
    std::string folder = {}; // the child's working folder; empty: the parent's
    Interrupt interrupt = Interrupt::none;
    Leaves leaves = Leaves::defaults;
    Away away = Away::never;
    double away_ms = 0; // how long the parent is held up
};

// When the parent saw something happen, in ms from just before the start:
// after the last look that had not seen it, and by the look that did. The
// parent looks every few milliseconds; one held up widens the span.
struct Seen {
    double after_ms = -1;
    double by_ms = -1; // -1: never seen
    bool seen() const { return by_ms >= 0; }
};

// The parent's clock, from just before the start, and its looks at the
// child: whatever a look sees happened after the look before it began, and
// by the time the parent notes it. Where the setup asks, the parent is held
// up once, between seeing and noting.
class Looks {
public:
    explicit Looks(const Setup& setup)
        : setup_(setup)
    {
    }
    double now() const { return std::chrono::duration<double, std::milli>(Clock::now() - start_).count(); }
    // Starts a look.
    void begin()
    {
        previous_ = current_;
        current_ = now();
    }
    // Notes what this look saw, there `where`; `ready` once the setup's
    // hold-up may come.
    Seen noted(Away where = Away::never, bool ready = true)
    {
        if (where != Away::never && where == setup_.away && ready && !held_) {
            held_ = true;
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(setup_.away_ms));
        }
        return {previous_, now()};
    }

private:
    using Clock = std::chrono::steady_clock;
    const Setup& setup_;
    Clock::time_point start_ = Clock::now();
    double previous_ = 0; // when the look before this one began
    double current_ = 0;
    bool held_ = false;
};

struct Capture {
    std::string bytes; // what reached the file or pipe
    Seen last_byte; // files are looked at as they grow
    Seen closed; // a pipe: its end of file; never seen if still open at the limit
    // A file: from its last write to the child's exit, as the system
    // recorded both; -1 where it keeps no exact records of them.
    double recorded_wait_ms = -1;
};

struct Outcome {
    std::string start_error; // why the child could not be started, if so
    Capture out, err; // a shared file or pipe is reported as out
    std::string ended; // "exit status N", "killed by signal N", ...
    Seen end; // the child's end
    double interrupt_ms = -1; // when the interrupt had been sent
    std::string unread_input; // held_pipe: the input still in the pipe
    std::string input_written; // written_pipe: "written", or why the write failed; empty if never tried
};

// The input that a held_pipe holds for the child.
inline const char* const held_input = "input the child must not read\n";

// How the child ends when sent the setup's interrupt: "exit status 0" when
// none comes, or it is one the child was left to ignore or block; otherwise
// killed by it.
std::string ended_by(const Setup& setup);

// Runs the executable and watches it for at most limit_ms: a child still
// running then is killed, and a pipe still open is given up on.
Outcome run(const std::string& exe, const Setup& setup, double limit_ms);
