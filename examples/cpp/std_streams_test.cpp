// std-streams as the child process of GoogleTest tests, started with
// posix_spawn and read through pipes.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: cmake -S examples/cpp -B build/example-cpp && cmake --build build/example-cpp
//           && ctest --test-dir build/example-cpp
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The wait is 5 s; start-up and reaping on a busy machine have added 1.2 s.
constexpr milliseconds least{4900}, most{6500};
// Every test gives up at 12 s, well past the longest run it accepts, and kills the child.
constexpr milliseconds give_up{12000};
// Killed during the wait, it ends at once: here within 6 ms of the signal, with
// 24 at once on 2 busy cores, and up to 827 ms beside a whole test run there.
// The rest is room for a slower parent; a 2 s late end fails.
constexpr milliseconds ends_within{1500};

const char* program()
{
    const char* named = std::getenv("STD_STREAMS");
    return named && *named ? named : "std-streams";
}

// A pipe whose ends close with it; the child gets only the copies it is given.
struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int ends[2];
        if (pipe(ends) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        read = ends[0];
        write = ends[1];
        fcntl(read, F_SETFD, FD_CLOEXEC);
        fcntl(write, F_SETFD, FD_CLOEXEC);
    }
    ~Pipe()
    {
        close_read();
        close_write();
    }
    void close_read() { read = read >= 0 ? (::close(read), -1) : -1; }
    void close_write() { write = write >= 0 ? (::close(write), -1) : -1; }
};

// The running program. However the test ends, even by a failed assertion,
// its destructor kills the child and reaps it.
class Child {
public:
    // Starts the program with its standard input on /dev/null, and its
    // output and error on the descriptors given (-1: /dev/null).
    Child(int out, int err)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        for (auto [to, from] : {std::pair{1, out}, std::pair{2, err}}) {
            if (from < 0) {
                posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
            } else {
                posix_spawn_file_actions_adddup2(&actions, from, to);
            }
        }
        char* argv[] = {const_cast<char*>(program()), nullptr};
        int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(failed);
        }
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) { ASSERT_EQ(kill(pid_, number), 0); }

    // How it ended (a wait status), if it ends by the deadline.
    std::optional<int> end_by(Clock::time_point deadline)
    {
        while (!status_) {
            int status;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                status_ = status;
            } else if (done < 0 || Clock::now() >= deadline) {
                break;
            } else {
                usleep(1000);
            }
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Reads the descriptors until each is at its end, or until the deadline;
// stops early on the first line end of the first descriptor if asked.
// Returns what each gave, and whether all ended in time.
bool read_by(Clock::time_point deadline, std::vector<int> fds, std::vector<std::string>& got, bool one_line = false)
{
    got.assign(fds.size(), "");
    size_t open = fds.size();
    while (open > 0) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        std::vector<pollfd> polled;
        for (int fd : fds) {
            polled.push_back({fd, POLLIN, 0});
        }
        if (poll(polled.data(), polled.size(), static_cast<int>(left)) < 0) {
            return false;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char bytes[256];
            ssize_t n = read(fds[i], bytes, sizeof bytes);
            if (n > 0) {
                got[i].append(bytes, static_cast<size_t>(n));
                if (one_line && i == 0 && got[i].find('\n') != std::string::npos) {
                    return true;
                }
            } else {
                fds[i] = -1; // its end, or an error: no more from it
                --open;
            }
        }
    }
    return true;
}

TEST(StdStreams, EachStreamGetsItsLineAndItExits0AfterTheWait)
{
    auto start = Clock::now();
    Pipe out, err;
    Child child(out.write, err.write);
    ASSERT_TRUE(child.started());
    out.close_write(); // the child's copies are all that hold them open
    err.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {out.read, err.read}, got)) << "still open after " << give_up.count() << " ms";
    auto status = child.end_by(start + give_up);
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status) << "still running after " << give_up.count() << " ms: killed";
    EXPECT_EQ(got[0], "std::cout\n");
    EXPECT_EQ(got[1], "std::cerr\n");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(least <= took && took <= most) << "took " << took.count() << " ms";
}

TEST(StdStreams, OnePipeForBothStreamsGetsTheCoutLineFirst)
{
    auto start = Clock::now();
    Pipe both;
    Child child(both.write, both.write);
    ASSERT_TRUE(child.started());
    both.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {both.read}, got)) << "still open after " << give_up.count() << " ms";
    EXPECT_EQ(got[0], "std::cout\nstd::cerr\n");
    ASSERT_TRUE(child.end_by(start + give_up)) << "still running after " << give_up.count() << " ms: killed";
}

TEST(StdStreams, TerminateDuringTheWaitEndsItAtOnce)
{
    auto start = Clock::now();
    Pipe err;
    Child child(-1, err.write);
    ASSERT_TRUE(child.started());
    err.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {err.read}, got, true)) << "no cerr line within " << give_up.count() << " ms";
    ASSERT_EQ(got[0], "std::cerr\n"); // both lines are out: the wait has begun
    auto sent = Clock::now();
    child.signal(SIGTERM);
    auto status = child.end_by(sent + ends_within);
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(status) << "still running " << ends_within.count() << " ms after it was told to end";
    EXPECT_LE(took, ends_within) << "ended " << took.count() << " ms after it was told to";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "wait status " << *status << ", not SIGTERM's";
}

} // namespace
