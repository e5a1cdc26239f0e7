// The POSIX side of spawn.hpp: arranges descriptors 0 to 2 and starts the child.
#include "spawn.hpp"

#include "posix_child.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>

const char* const line_end = "\n";

const std::vector<std::string> folder_variables = {"HOME", "TMPDIR"};

// A native start and end take a millisecond; the sanitizer build's took up
// to 409 on one core beside a busy loop. Still under 500: a wait 10% long fails.
const double start_and_end_ms = 450;

namespace {

// Descriptors the parent opens for one run; all close-on-exec, all closed
// when the run is over.
struct Fds {
    std::vector<int> open;
    ~Fds()
    {
        for (int fd : open) {
            ::close(fd);
        }
    }
    int keep(int fd)
    {
        open.push_back(fd);
        return fd;
    }
    void drop(int& fd)
    {
        for (int& o : open) {
            if (o == fd) {
                ::close(o);
                o = -1;
            }
        }
        fd = -1;
    }
};

// A file that is gone from the directory at once, read back through its descriptor.
int temp_file(Fds& fds)
{
    char name[] = "std-streams-test-XXXXXX";
    int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0) {
        ::unlink(name);
    }
    return fds.keep(fd);
}

std::string read_back(int fd)
{
    std::string bytes;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = ::pread(fd, buf, sizeof buf, at)) > 0; at += n) {
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

// One end of a standard stream: the descriptor the child gets, and what the
// parent keeps to look at afterwards.
struct End {
    int child = -1; // -1: closed in the child
    int reader = -1; // pipe the parent reads live
    int file = -1; // file the parent reads back
};

struct Plan {
    End in, out, err;
    int held_writer = -1; // keeps a held pipe open for writing
    std::string terminal; // pseudo-terminal to open as input
    bool size_limit = false;
};

bool make_pipe(Fds& fds, int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    fds.keep(ends[0]);
    fds.keep(ends[1]);
    return true;
}

// Sets up one stream; a shared file or pipe is made once and handed to both.
std::string arrange(Fds& fds, Plan& plan, Stream kind, End& end, bool is_input)
{
    int ends[2];
    switch (kind) {
    case Stream::null_device:
        end.child = fds.keep(::open("/dev/null", (is_input ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
        break;
    case Stream::file:
    case Stream::size_limit:
        end.child = end.file = temp_file(fds);
        plan.size_limit = plan.size_limit || kind == Stream::size_limit;
        break;
    case Stream::shared_file:
        if (&end == &plan.err && plan.out.file >= 0) {
            end.child = plan.out.child;
        } else {
            end.child = end.file = temp_file(fds);
        }
        break;
    case Stream::shared_pipe:
        if (&end == &plan.err && plan.out.reader >= 0) {
            end.child = plan.out.child;
            break;
        }
        [[fallthrough]];
    case Stream::pipe:
        if (!make_pipe(fds, ends)) {
            return "pipe";
        }
        end.reader = ends[0];
        end.child = ends[1];
        break;
    case Stream::held_pipe:
        if (!make_pipe(fds, ends)) {
            return "pipe";
        }
        if (::write(ends[1], held_input, std::strlen(held_input)) < 0) {
            return "write";
        }
        end.child = end.reader = ends[0];
        plan.held_writer = ends[1];
        break;
    case Stream::broken_pipe:
        if (!make_pipe(fds, ends)) {
            return "pipe";
        }
        fds.drop(ends[0]);
        end.child = ends[1];
        break;
    case Stream::closed:
        break;
    case Stream::read_only:
        end.child = fds.keep(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        break;
    case Stream::full_device:
        end.child = fds.keep(::open("/dev/full", O_WRONLY | O_CLOEXEC));
        break;
    case Stream::terminal: {
        int master = fds.keep(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname(master) == nullptr) {
            return "pseudo-terminal";
        }
        plan.terminal = ::ptsname(master);
        break;
    }
    case Stream::null_handle:
        return "null handle";
    }
    if (end.child < 0 && kind != Stream::closed && kind != Stream::terminal) {
        return std::strerror(errno);
    }
    return "";
}

// Reads what is there into `into`: more than 0 when bytes came, 0 at end of file.
ssize_t drain(int fd, Capture& into)
{
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        into.bytes.append(buf, static_cast<size_t>(n));
    }
    return n < 0 && errno != EINTR ? 0 : n;
}

// Whether a file the child writes has grown.
bool grown(int fd, off_t& size)
{
    struct stat st { };
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > size) {
        size = st.st_size;
        return true;
    }
    return false;
}

// The signals of an interrupt, each with its time after the lines have arrived.
std::vector<std::pair<double, int>> signals_of(Interrupt interrupt)
{
    switch (interrupt) {
    case Interrupt::none:
        return {};
    case Interrupt::interrupt:
        return {{interrupt_after_ms, SIGINT}};
    case Interrupt::terminate:
        return {{interrupt_after_ms, SIGTERM}};
    case Interrupt::hang_up:
        return {{interrupt_after_ms, SIGHUP}};
    case Interrupt::quit:
        return {{interrupt_after_ms, SIGQUIT}};
    case Interrupt::stop_and_continue:
        return {{interrupt_after_ms, SIGSTOP}, {2 * interrupt_after_ms, SIGCONT}};
    }
    return {};
}

} // namespace

std::string ended_by(Interrupt interrupt)
{
    std::vector<std::pair<double, int>> signals = signals_of(interrupt);
    if (signals.empty() || interrupt == Interrupt::stop_and_continue) {
        return "exit status 0";
    }
    return how_it_ended(signals[0].second); // a wait status of a signal's death is its number
}

std::string unsupported(const Setup& setup)
{
    for (Stream s : {setup.in, setup.out, setup.err}) {
        if (s == Stream::null_handle) {
            return "POSIX has no null handle apart from a closed descriptor";
        }
    }
    return "";
}

Outcome run(const std::string& exe, const Setup& setup, double limit_ms)
{
    Outcome got;
    Fds fds;
    Plan plan;
    for (auto [kind, end, input] : {std::tuple{setup.in, &plan.in, true}, std::tuple{setup.out, &plan.out, false},
             std::tuple{setup.err, &plan.err, false}}) {
        std::string failed = arrange(fds, plan, kind, *end, input);
        if (!failed.empty()) {
            got.start_error = "cannot arrange a stream: " + failed;
            return got;
        }
    }
    ChildSetup child;
    child.argv = setup.args;
    child.argv.insert(child.argv.begin(), exe);
    child.fds[0] = plan.in.child;
    child.fds[1] = plan.out.child;
    child.fds[2] = plan.err.child;
    child.terminal = plan.terminal;
    child.no_file_growth = plan.size_limit;
    child.environment = setup.environment;
    child.empty_environment = setup.own_environment;
    child.folder = setup.folder;
    // A stopped child sits in a process group of its own, as a job-control
    // shell's job does: should the runner's group be orphaned meanwhile, the
    // kernel's hang-up for a stopped orphaned group does not reach it.
    child.own_group = setup.interrupt == Interrupt::stop_and_continue;

    Looks looks(setup);
    pid_t pid = start_child(child, got.start_error);
    if (pid < 0) {
        return got;
    }

    // The parent keeps only its own ends, so a pipe's end of file means the child is gone.
    int readers[2] = {plan.out.reader, plan.err.reader};
    std::vector<int> kept = {plan.in.reader, plan.out.reader, plan.err.reader, plan.out.file, plan.err.file};
    for (End* end : {&plan.in, &plan.out, &plan.err}) {
        if (std::find(kept.begin(), kept.end(), end->child) == kept.end()) {
            fds.drop(end->child);
        }
    }

    int files[2] = {plan.out.file, plan.err.file};
    Capture* captures[2] = {&got.out, &got.err};
    off_t sizes[2] = {0, 0};
    std::vector<std::pair<double, int>> signals = signals_of(setup.interrupt);
    size_t sent = 0;
    int status = 0;
    while (!got.end.seen() || readers[0] >= 0 || readers[1] >= 0) {
        looks.begin();
        for (int i = 0; i < 2; ++i) {
            if (grown(files[i], sizes[i])) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, captures[1 - i]->last_byte.seen());
            }
        }
        double lines_ms = std::max(got.out.last_byte.by_ms, got.err.last_byte.by_ms);
        if (!got.end.seen() && sent < signals.size() && lines_ms >= 0
            && looks.now() >= lines_ms + signals[sent].first) {
            ::kill(pid, signals[sent].second);
            if (sent++ == 0) {
                got.interrupt_ms = looks.now();
            }
        }
        if (!got.end.seen() && looks.now() > limit_ms) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            got.ended = "still running after " + std::to_string(static_cast<long>(limit_ms)) + " ms, killed";
            got.end = looks.noted();
            return got;
        }
        pollfd watch[2] = {{readers[0], POLLIN, 0}, {readers[1], POLLIN, 0}};
        ::poll(watch, 2, 2);
        for (int i = 0; i < 2; ++i) {
            ssize_t n = readers[i] >= 0 && watch[i].revents != 0 ? drain(readers[i], *captures[i]) : -1;
            if (n > 0) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, captures[1 - i]->last_byte.seen());
            } else if (n == 0) {
                readers[i] = -1;
                captures[i]->closed = looks.noted();
            }
        }
        if (!got.end.seen() && ::waitpid(pid, &status, WNOHANG) == pid) {
            got.end = looks.noted(Away::as_it_ends);
            got.ended = how_it_ended(status);
        }
    }

    if (plan.out.file >= 0) {
        got.out.bytes = read_back(plan.out.file);
    }
    if (plan.err.file >= 0) {
        got.err.bytes = read_back(plan.err.file);
    }
    if (plan.held_writer >= 0) {
        fds.drop(plan.held_writer);
        Capture left;
        while (drain(plan.in.reader, left) > 0) { }
        got.unread_input = left.bytes;
    }
    return got;
}
