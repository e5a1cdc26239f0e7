// The platform layer's whole contract: everything a platform file
// (platform_posix.cpp, platform_windows.cpp) defines, and nothing else does.
// Its facts (line end, lacking prerequisites, folder variables, start-up
// time), then its half of a run: start a child with its streams arranged,
// look for growth, read without blocking, try to reap, interrupt, kill. The
// loop that uses it is observe.cpp; a new operating system is one more file
// defining all of this (doc/developing.md, "Add an operating system").
#pragma once

#include "observe.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The line end the target's runtime writes.
extern const char* const line_end;

// What a case needs of the platform beyond a child and its streams, named
// as a prerequisite: a case whose prerequisite is lacking skips, saying why.
enum class Needs {
    console_event, // an interrupt a process without a console receives
    posix_signals, // hang-up, quit, stop and continue
    signal_settings, // signals a parent leaves ignored or blocked
    terminal,
    full_device,
    size_limit, // a per-process file size limit
    null_handle,
    unemulated, // the child runs on this processor, not through an emulator
};

// The prerequisites this platform lacks, each with why.
extern const std::vector<std::pair<Needs, const char*>> lacking;

// The variables that name the folders a program may write to unasked: the
// home folder, temporary folders and, on Windows, the profile folders.
extern const std::vector<std::string> folder_variables;

// How long the platform may take to start a child and see it end, beyond
// its own wait.
extern const double start_and_end_ms;

// What an interrupt sends, one signal at a time.
enum class Signal { interrupt, terminate, hang_up, quit, stop, resume };

// How a child ends when killed by the signal.
std::string killed_by(Signal signal);

class Child {
public:
    virtual ~Child() = default;
    // Starts the child, its streams already arranged; false with the reason.
    virtual bool start(const std::string& exe, std::string& error) = 0;
    // Waits up to ms for output on a pipe or for the child's end.
    virtual void idle(double ms) = 0;
    // Whether output file i (0 standard output, 1 standard error) has grown since the last look.
    virtual bool grown(int i) = 0;
    // Whether output i is a pipe the child may still write to.
    virtual bool piped(int i) const = 0;
    // Reads what pipe i holds into `into`, never waiting: more than 0 when
    // bytes came, 0 at its end of file (it is then no longer piped), less
    // than 0 when nothing is there yet.
    virtual long read(int i, std::string& into) = 0;
    // Whether the child has ended, never waiting; how, once it has.
    virtual bool reaped(std::string& ended) = 0;
    virtual void send(Signal signal) = 0;
    // Ends the child for good and reaps it.
    virtual void kill() = 0;
    // Writes the held input to a written_pipe: "written", or why not.
    virtual std::string write_input() = 0;
    // What output file i holds; what a held_pipe still holds.
    virtual std::string read_back(int i) = 0;
    virtual std::string unread_input() = 0;
    // From output file i's last write to the child's exit, as the system
    // recorded both; -1 where it keeps no exact records of them.
    virtual double recorded_wait_ms(int i) = 0;
};

// Arranges the setup's streams for a child not yet started; null, with the
// reason in `error`, when a stream cannot be arranged.
std::unique_ptr<Child> arrange(const Setup& setup, std::string& error);
