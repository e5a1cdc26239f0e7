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

// The program's wait, from which every bound below comes.
constexpr milliseconds wait_ms{5000};
// Start-up and reaping on a busy machine have added 1.2 s to the wait.
constexpr milliseconds least = wait_ms - milliseconds{100}, most = wait_ms + milliseconds{1500};
// Every test gives up 12 s after its start, its reads included, well past
// the longest run it accepts, and kills the child's whole group.
constexpr milliseconds give_up = wait_ms + milliseconds{7000};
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

// The running program, in a process group of its own that holds whatever it
// starts. However the test ends, even by a failed assertion, its destructor
// kills the whole group and reaps the child.
class Child {
public:
    // Starts the program with its input, output and error on the
    // descriptors given (-1: /dev/null).
    Child(int in, int out, int err)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (auto [to, from] : {std::pair{0, in}, std::pair{1, out}, std::pair{2, err}}) {
            if (from < 0) {
                posix_spawn_file_actions_addopen(&actions, to, "/dev/null", to == 0 ? O_RDONLY : O_WRONLY, 0);
            } else {
                posix_spawn_file_actions_adddup2(&actions, from, to);
            }
        }
        char* argv[] = {const_cast<char*>(program()), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        int failed = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(failed);
        }
    }
    ~Child()
    {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL); // none left is as good
        }
        if (pid_ > 0 && !status_) {
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    bool ended() const { return status_.has_value(); }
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

// Why a pipe is still open at the give-up time.
std::string why_open(Child& child)
{
    return " still open " + std::to_string(give_up.count()) + " ms after the start"
        + (child.end_by(Clock::now()) ? ", though the child has ended: what it started holds it; its group is killed"
                                      : ", and the child still running: its group is killed");
}

TEST(StdStreams, EachStreamGetsItsLineAndItExits0AfterTheWait)
{
    auto start = Clock::now();
    Pipe in, out, err; // an input never written or closed: the program never reads it
    Child child(in.read, out.write, err.write);
    ASSERT_TRUE(child.started());
    in.close_read();
    out.close_write(); // the child's copies are all that hold them open
    err.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {out.read, err.read}, got)) << "stdout or stderr" << why_open(child);
    auto status = child.end_by(start + give_up);
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status) << "still running " << give_up.count() << " ms after its start: its group is killed";
    EXPECT_EQ(got[0], "std::cout\n");
    EXPECT_EQ(got[1], "std::cerr\n");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(least <= took && took <= most) << "took " << took.count() << " ms";
}

TEST(StdStreams, OnePipeForBothStreamsGetsTheCoutLineFirst)
{
    auto start = Clock::now();
    Pipe both;
    Child child(-1, both.write, both.write);
    ASSERT_TRUE(child.started());
    both.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {both.read}, got)) << "the pipe" << why_open(child);
    EXPECT_EQ(got[0], "std::cout\nstd::cerr\n");
    ASSERT_TRUE(child.end_by(start + give_up))
        << "still running " << give_up.count() << " ms after its start: its group is killed";
}

TEST(StdStreams, TerminateDuringTheWaitEndsItAtOnce)
{
    auto start = Clock::now();
    Pipe err;
    Child child(-1, -1, err.write);
    ASSERT_TRUE(child.started());
    err.close_write();
    std::vector<std::string> got;
    ASSERT_TRUE(read_by(start + give_up, {err.read}, got, true))
        << "no cerr line " << give_up.count() << " ms after the start: its group is killed";
    std::string line = got[0].substr(0, got[0].find('\n') + 1);
    std::string rest = got[0].substr(line.size());
    ASSERT_EQ(line, "std::cerr\n"); // both lines are out: the wait has begun
    auto sent = Clock::now();
    child.signal(SIGTERM);
    auto status = child.end_by(sent + ends_within);
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(status) << "still running " << ends_within.count() << " ms after it was told to end";
    EXPECT_LE(took, ends_within) << "ended " << took.count() << " ms after it was told to";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "wait status " << *status << ", not SIGTERM's";
    // Ended, it leaves nothing that holds its streams.
    ASSERT_TRUE(read_by(start + give_up, {err.read}, got)) << "stderr" << why_open(child);
    EXPECT_EQ(rest + got[0], "");
}

} // namespace
