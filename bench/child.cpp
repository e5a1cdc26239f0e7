// Children with their output on pipes, and what the benchmark reads of them.
#include "measure.hpp"
#include "posix_start.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

double now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The message takes its reason from errno, so call this right after the failed call. std::exit
// still runs the atexit handlers, which is how main's scratch files get removed.
void die(const std::string& what)
{
    std::fprintf(stderr, "std-streams-bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

Spawned spawn(const Program& p, bool err_pipe, bool empty_environment)
{
    int out[2];
    int err[2] = {-1, -1};
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Several threads may spawn at once. Close-on-exec keeps these pipe ends out of children
    // started meanwhile, which would otherwise hold a pipe open and delay its end.
    if (null < 0 || ::pipe2(out, O_CLOEXEC) != 0 || (err_pipe && ::pipe2(err, O_CLOEXEC) != 0)) {
        die("pipe");
    }
    ChildSetup setup;
    setup.argv = p.argv;
    setup.fds[0] = null;
    setup.fds[1] = out[1];
    setup.fds[2] = err_pipe ? err[1] : null;
    // kill_child signals the negated pid, which reaches the child and what it started only if the
    // child leads its own group.
    setup.own_group = true;
    setup.empty_environment = empty_environment;
    std::string error;
    Spawned c;
    c.pid = start_child(setup, error);
    if (c.pid < 0) {
        std::fprintf(stderr, "std-streams-bench: %s\n", error.c_str());
        std::exit(2);
    }
    // The parent must drop its write ends, or a read from these pipes would never see the end.
    // Without an error pipe err[1] is -1 and is skipped.
    for (int fd : {null, out[1], err[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    c.out = out[0];
    c.err = err[0];
    return c;
}

// Waits for the exit; death by a signal counts as false. Call it once per child, since the pid is
// free for reuse afterwards.
bool reap(const Spawned& c)
{
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void close_pipes(Spawned& c)
{
    for (int* fd : {&c.out, &c.err}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void kill_child(Spawned& c)
{
    ::kill(-c.pid, SIGKILL);
    reap(c);
    close_pipes(c);
}

namespace {

// Appends what one read gives; false at the end or on an error.
bool read_some(int fd, std::string& into)
{
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) < 0 && errno == EINTR) { }
    if (n > 0) {
        into.append(buf, static_cast<size_t>(n));
    }
    return n > 0;
}

} // namespace

std::string read_line(int fd)
{
    std::string s;
    // Input is taken in chunks, so the result can hold more than one line; it stops when a chunk
    // happens to end in a line feed.
    while ((s.empty() || s.back() != '\n') && read_some(fd, s)) { }
    return s;
}

std::string read_all(int fd)
{
    std::string s;
    while (read_some(fd, s)) { }
    return s;
}

double proc_kib(pid_t pid, const char* file, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string prefix = std::string(name) + ":";
    for (std::string line; std::getline(in, line);) {
        // The colon in the prefix keeps "Pss" from matching a longer name such as "Pss_Anon:".
        if (line.rfind(prefix, 0) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr);
        }
    }
    return 0;
}

Stats stats(std::vector<double> v)
{
    if (v.empty()) {
        return {};
    }
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // Sorted 1, 2, 4, 9 gives (2 + 4) / 2 = 3; with an odd count the middle value is taken as it
    // is.
    double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}
