// The POSIX side of platform.hpp: arranges descriptors 0 to 2, starts the
// child with posix_spawn and watches it with poll and waitpid.
#include "platform.hpp"

#include "posix_start.hpp"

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

const std::vector<std::pair<Needs, const char*>> lacking = [] {
    std::vector<std::pair<Needs, const char*>> lacks = {
        {Needs::null_handle, "POSIX has no null handle apart from a closed descriptor"},
    };
    // Linux has an always-full device; a POSIX system need not.
    if (::access("/dev/full", W_OK) != 0) {
        lacks.emplace_back(Needs::full_device, "no writable /dev/full on this system");
    }
    return lacks;
}();

// A native start and end take a millisecond, the sanitizer build's far more
// on a busy core (doc/records.md, "Measured spreads"). Still under 500: a
// wait 10% long fails.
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
    int writer = -1; // writes to a written pipe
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
std::string arrange_stream(Fds& fds, Plan& plan, Stream kind, End& end, bool is_input)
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
    case Stream::written_pipe:
        if (!make_pipe(fds, ends)) {
            return "pipe";
        }
        end.child = ends[0];
        plan.writer = ends[1];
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

int number_of(Signal signal)
{
    switch (signal) {
    case Signal::interrupt:
        return SIGINT;
    case Signal::terminate:
        return SIGTERM;
    case Signal::hang_up:
        return SIGHUP;
    case Signal::quit:
        return SIGQUIT;
    case Signal::stop:
        return SIGSTOP;
    case Signal::resume:
        return SIGCONT;
    }
    return 0;
}

class PosixChild : public Child {
public:
    explicit PosixChild(const Setup& setup)
        : setup_(setup)
    {
    }

    std::string arrange()
    {
        for (auto [kind, end, input] : {std::tuple{setup_.in, &plan_.in, true},
                 std::tuple{setup_.out, &plan_.out, false}, std::tuple{setup_.err, &plan_.err, false}}) {
            std::string failed = arrange_stream(fds_, plan_, kind, *end, input);
            if (!failed.empty()) {
                return failed;
            }
        }
        return "";
    }

    bool start(const std::string& exe, std::string& error) override
    {
        ChildSetup child;
        child.argv = setup_.args;
        child.argv.insert(child.argv.begin(), exe);
        child.fds[0] = plan_.in.child;
        child.fds[1] = plan_.out.child;
        child.fds[2] = plan_.err.child;
        child.terminal = plan_.terminal;
        child.no_file_growth = plan_.size_limit;
        child.environment = setup_.environment;
        child.empty_environment = setup_.own_environment;
        child.folder = setup_.folder;
        // A stopped child sits in a process group of its own, as a job-control
        // shell's job does: should the runner's group be orphaned meanwhile, the
        // kernel's hang-up for a stopped orphaned group does not reach it.
        child.own_group = setup_.interrupt == Interrupt::stop_and_continue;
        if (setup_.leaves == Leaves::interrupt_ignored) {
            child.ignored.push_back(SIGINT);
        }
        if (setup_.leaves == Leaves::terminate_blocked) {
            child.blocked.push_back(SIGTERM);
        }
        pid_ = start_child(child, error);
        if (pid_ < 0) {
            return false;
        }
        // The parent keeps only its own ends, so a pipe's end of file means
        // the child, and all it started, is gone.
        std::vector<int> kept = {plan_.in.reader, plan_.out.reader, plan_.err.reader, plan_.out.file, plan_.err.file};
        for (End* end : {&plan_.in, &plan_.out, &plan_.err}) {
            if (std::find(kept.begin(), kept.end(), end->child) == kept.end()) {
                fds_.drop(end->child);
            }
        }
        readers_[0] = plan_.out.reader;
        readers_[1] = plan_.err.reader;
        return true;
    }

    void idle(double ms) override
    {
        pollfd watch[2] = {{readers_[0], POLLIN, 0}, {readers_[1], POLLIN, 0}};
        ::poll(watch, 2, static_cast<int>(ms));
    }

    bool grown(int i) override { return ::grown(i == 0 ? plan_.out.file : plan_.err.file, sizes_[i]); }

    bool piped(int i) const override { return readers_[i] >= 0; }

    long read(int i, std::string& into) override
    {
        pollfd watch{readers_[i], POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0) {
            return -1;
        }
        char buf[4096];
        ssize_t n = ::read(readers_[i], buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR) {
            return -1;
        }
        readers_[i] = -1;
        return 0;
    }

    bool reaped(std::string& ended) override
    {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) {
            return false;
        }
        ended = how_it_ended(status);
        return true;
    }

    void send(Signal signal) override { ::kill(pid_, number_of(signal)); }

    void kill() override
    {
        int status = 0;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }

    std::string write_input() override
    {
        // A reader gone must show as a failed write, not end the parent.
        std::signal(SIGPIPE, SIG_IGN);
        size_t size = std::strlen(held_input);
        ssize_t n = ::write(plan_.writer, held_input, size);
        if (n < 0) {
            return std::strerror(errno);
        }
        return n == static_cast<ssize_t>(size) ? "written" : "written in part";
    }

    std::string read_back(int i) override
    {
        int file = i == 0 ? plan_.out.file : plan_.err.file;
        return file >= 0 ? ::read_back(file) : "";
    }

    // A reaped process leaves no record of when it ended.
    double recorded_wait_ms(int) override { return -1; }

    std::string unread_input() override
    {
        if (plan_.held_writer < 0) {
            return "";
        }
        fds_.drop(plan_.held_writer);
        std::string left;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(plan_.in.reader, buf, sizeof buf)) > 0) {
            left.append(buf, static_cast<size_t>(n));
        }
        return left;
    }

private:
    const Setup& setup_;
    Fds fds_;
    Plan plan_;
    pid_t pid_ = -1;
    int readers_[2] = {-1, -1};
    off_t sizes_[2] = {0, 0};
};

} // namespace

std::string killed_by(Signal signal)
{
    return how_it_ended(number_of(signal)); // a wait status of a signal's death is its number
}

std::unique_ptr<Child> arrange(const Setup& setup, std::string& error)
{
    auto child = std::make_unique<PosixChild>(setup);
    error = child->arrange();
    if (!error.empty()) {
        return nullptr;
    }
    return child;
}
