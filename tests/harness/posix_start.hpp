// Starting a child process on POSIX, shared by the black-box tests and the
// benchmark: posix_spawn, with the child's descriptors 0 to 2 given.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ChildSetup {
    std::vector<std::string> argv; // argv[0] is the program's path
    int fds[3] = {-1, -1, -1}; // what becomes the child's descriptors 0, 1 and 2; -1 leaves it closed
    std::string terminal; // opened as descriptor 0, and as the controlling terminal of a session of its own
    bool own_group = false; // a process group of its own, so that a kill reaches whatever it starts
    bool no_file_growth = false; // a file size limit of 0 bytes
    bool empty_environment = false; // the child then gets only `environment`
    std::vector<std::string> environment; // NAME=value, set over the parent's environment
    std::string folder; // the child's working folder; empty: the parent's
    std::vector<int> ignored; // signals the child starts with ignored, as nohup leaves SIGHUP
    std::vector<int> blocked; // signals the child starts with blocked; every other is unblocked
};

// Starts the child and returns its pid, or -1 with the reason in `error`.
pid_t start_child(const ChildSetup& setup, std::string& error);

// "exit status N", "killed by signal N (name)", from a wait status.
std::string how_it_ended(int status);
