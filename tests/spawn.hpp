// Starts std-streams as a parent process would, with each standard stream
// arranged as a case asks, and reports what came back. One implementation
// per platform; the cases themselves know nothing of the platform.
#pragma once

#include <string>
#include <vector>

// What the parent connects to one of the child's standard streams.
enum class Stream {
    null_device, // the platform's null device
    file, // a fresh file of its own, read back after exit
    shared_file, // one file for standard output and standard error
    pipe, // a pipe the parent reads as the child writes
    shared_pipe, // one pipe for standard output and standard error
    held_pipe, // input: a pipe holding data, its write end kept open
    broken_pipe, // a pipe whose read end is already closed
    closed, // POSIX: no descriptor; Windows: INVALID_HANDLE_VALUE
    null_handle, // Windows: a null handle
    read_only, // open, but for reading only
    full_device, // POSIX: a device that is always full
    size_limit, // POSIX: a file the child may not grow
    terminal, // POSIX: a pseudo-terminal
};

struct Setup {
    Stream in, out, err;
    std::vector<std::string> args;
};

struct Capture {
    std::string bytes; // what reached the file or pipe
    double first_byte_ms = -1; // pipes: when the first byte arrived
};

struct Outcome {
    std::string start_error; // why the child could not be started, if so
    Capture out, err; // a shared file or pipe is reported as out
    std::string ended; // "exit status N", "killed by signal N", ...
    double end_ms = -1; // when the child ended, from its start
    std::string unread_input; // held_pipe: the input still in the pipe
};

// The line end the target's runtime writes.
extern const char* const line_end;

// The input that a held_pipe holds for the child.
inline const char* const held_input = "input the child must not read\n";

// Why this platform cannot arrange the setup, or empty when it can.
std::string unsupported(const Setup& setup);

// Runs the executable; kills it once it has run for limit_ms.
Outcome run(const std::string& exe, const Setup& setup, double limit_ms);
