// std-streams-subreaper REPORT NAME COMMAND...: runs COMMAND as a child
// subreaper, so that a process whose parent ends without reaping it comes
// here instead of to init. Once COMMAND ends, writes to REPORT a line for
// each such process named NAME (its first 15 bytes, as the kernel keeps a
// name) that has ended, reaps them all, and exits with COMMAND's status.
// What still runs is left to whoever looks for it after.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

std::string name_of(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/comm";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) {
        return "";
    }
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, f) == nullptr) {
        buf[0] = '\0';
    }
    std::fclose(f);
    std::string name = buf;
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s REPORT NAME COMMAND...\n", argv[0]);
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("prctl(PR_SET_CHILD_SUBREAPER)");
        return 2;
    }
    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::string wanted = std::string(argv[2]).substr(0, 15);
    pid_t command = fork();
    if (command < 0) {
        std::perror("fork");
        return 2;
    }
    if (command == 0) {
        std::fclose(report);
        execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }
    int status = 0;
    while (waitpid(command, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("waitpid");
            return 2;
        }
    }
    // A process killed as its parent ends may take a moment to die: look
    // for what has ended for 500 ms, taking each one's name before reaping it.
    timespec step{0, 10 * 1000 * 1000};
    bool more = true;
    for (int i = 0; i < 50 && more; ++i) {
        siginfo_t info{};
        while ((more = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0) && info.si_pid != 0) {
            pid_t pid = info.si_pid;
            if (name_of(pid) == wanted) {
                std::fprintf(report, "%d %s\n", static_cast<int>(pid), wanted.c_str());
            }
            waitpid(pid, nullptr, 0);
            info = siginfo_t{};
        }
        if (more) {
            nanosleep(&step, nullptr);
        }
    }
    std::fclose(report);
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
