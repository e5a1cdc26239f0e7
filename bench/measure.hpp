// What the benchmark's measurements share: the programs measured, a clock,
// children with their output on pipes, readings of /proc, and statistics.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct Program {
    std::string name;
    std::vector<std::string> argv; // argv[0] is a path
};

inline const std::string expected_out = "std::cout\n";
inline const std::string expected_err = "std::cerr\n";
inline constexpr double wait_ms = STD_STREAMS_WAIT_MS; // tests/lib/facts.cmake

double now_ms();
[[noreturn]] void die(const std::string& what);

// A child in a process group of its own, its input from /dev/null and its
// output on pipes; standard error goes to /dev/null unless err_pipe is set.
struct Spawned {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};
Spawned spawn(const Program& p, bool err_pipe, bool empty_environment = false);
// Reaps the child; true when it exited with status 0.
bool reap(const Spawned& c);
void close_pipes(Spawned& c);
// Kills the child and all it started, reaps it and closes its pipes.
void kill_child(Spawned& c);

std::string read_line(int fd); // until a line feed or the end
std::string read_all(int fd);
// One "Name: N kB" figure of /proc/PID/<file>, in KiB, or 0 once the process is gone.
double proc_kib(pid_t pid, const char* file, const char* name);

struct Stats {
    double median = 0, min = 0, max = 0;
};
Stats stats(std::vector<double> v);

// 1. From the spawn to the first byte on standard output; the run ends there.
double first_byte_ms(const Program& p);

// 2. A whole run: from the second line to the exit.
struct WholeRun {
    double overshoot_ms = 0;
    bool exact = false;
};
WholeRun whole_run(const Program& p);

// 3. The peak resident set of RUNS runs from a copy that nothing else runs,
// made by disk_copy before any child starts (a child that another thread
// starts would hold the copy open for writing until its exec): COLD, the
// file dropped from the page cache before each run; else cached as
// disk_copy wrote it.
std::string disk_copy(const std::string& path, const std::string& folder);
std::vector<double> peaks_kib(const Program& p, int runs, bool cold);

// 4. Instructions from exec to exit, with an empty environment, over every
// process the program becomes or starts; 0 when valgrind fails.
double instructions(const std::string& valgrind, const Program& p);

// 5. n instances at once.
struct Crowd {
    double last_exit_ms = 0; // after the first start, less the wait
    double peak_sum_kib = 0; // the sum of their peak resident sets
    double pss_sum_kib = 0; // the sum of their proportional set sizes during the wait
    int exact = 0;
};
Crowd crowd(const Program& p, int n);
