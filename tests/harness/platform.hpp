// The platform's half of a run (platform_posix.cpp, platform_windows.cpp): start a
// child with its streams arranged, look for growth, read without blocking,
// try to reap, interrupt, kill. The loop that uses it is observe.cpp.
#pragma once

#include "observe.hpp"

#include <memory>
#include <string>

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
