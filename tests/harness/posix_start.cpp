// The POSIX side of starting a child: one posix_spawn, which reports a
// failed exec as its own result.
#include "posix_start.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Everything the spawn needs, released however it ends.
struct Spawn {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    std::vector<int> lifted;
    Spawn()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~Spawn()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        for (int fd : lifted) {
            ::close(fd);
        }
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
};

} // namespace

pid_t start_child(const ChildSetup& setup, std::string& error)
{
    Spawn s;
    // Every source is lifted above 2 first, so that no dup2 below clobbers another.
    int source[3];
    for (int target = 0; target < 3; ++target) {
        source[target] = setup.fds[target] < 0 ? -1 : ::fcntl(setup.fds[target], F_DUPFD_CLOEXEC, 3);
        if (setup.fds[target] >= 0 && source[target] < 0) {
            error = std::string("fcntl: ") + std::strerror(errno);
            return -1;
        }
        if (source[target] >= 0) {
            s.lifted.push_back(source[target]);
        }
    }
    for (int target = 0; target < 3; ++target) {
        if (target == 0 && !setup.terminal.empty()) {
            posix_spawn_file_actions_addopen(&s.actions, 0, setup.terminal.c_str(), O_RDWR, 0);
        } else if (source[target] < 0) {
            posix_spawn_file_actions_addclose(&s.actions, target);
        } else {
            posix_spawn_file_actions_adddup2(&s.actions, source[target], target);
        }
    }

    if (!setup.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&s.actions, setup.folder.c_str());
    }

    // A parent test runner, a shell's background job or nohup may ignore or
    // block these; the child gets them at their defaults unless asked.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, signal);
    }
    for (int signal : setup.ignored) {
        sigdelset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&s.attributes, &defaults);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : setup.blocked) {
        sigaddset(&mask, signal);
    }
    posix_spawnattr_setsigmask(&s.attributes, &mask);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (!setup.terminal.empty()) {
        flags |= POSIX_SPAWN_SETSID; // before the open, so the terminal becomes the controlling one
    } else if (setup.own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&s.attributes, 0);
    }
    posix_spawnattr_setflags(&s.attributes, flags);

    std::vector<char*> argv;
    for (const std::string& a : setup.argv) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    // The parent's variables, less those that `environment` sets again.
    std::vector<std::string> variables;
    for (char** v = environ; !setup.empty_environment && *v != nullptr; ++v) {
        std::string variable = *v;
        std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& e : setup.environment) {
            replaced = replaced || e.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), setup.environment.begin(), setup.environment.end());
    std::vector<char*> envp;
    for (const std::string& v : variables) {
        envp.push_back(const_cast<char*>(v.c_str()));
    }
    envp.push_back(nullptr);

    // posix_spawn sets no limits: the child takes the parent's, lowered only
    // for as long as the spawn takes.
    // A signal that dumps core (SIGQUIT) leaves no core file behind.
    rlimit size{}, core{};
    ::getrlimit(RLIMIT_FSIZE, &size);
    ::getrlimit(RLIMIT_CORE, &core);
    if (setup.no_file_growth) {
        rlimit none{0, size.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    rlimit no_core{0, core.rlim_max};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // An ignored signal stays ignored across exec, so the parent ignores it
    // itself for as long as the spawn takes.
    std::vector<struct sigaction> before(setup.ignored.size());
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < setup.ignored.size(); ++i) {
        ::sigaction(setup.ignored[i], &ignore, &before[i]);
    }
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &s.actions, &s.attributes, argv.data(), envp.data());
    for (size_t i = 0; i < setup.ignored.size(); ++i) {
        ::sigaction(setup.ignored[i], &before[i], nullptr);
    }
    ::setrlimit(RLIMIT_CORE, &core);
    if (setup.no_file_growth) {
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    if (failed != 0) {
        error = "cannot run " + setup.argv[0] + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

std::string how_it_ended(int status)
{
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return "ended oddly, status " + std::to_string(status);
}
