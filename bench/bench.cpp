// Measures std-streams side by side with a C reference and a shell one-liner:
// start-up, wait accuracy, peak memory, instructions, size and scale.
//
//   std-streams-bench [--quick] [--markdown FILE] STD_STREAMS REFERENCE [WINDOWS_EXE]
//
// Prints a Markdown table and writes it to FILE as well. Exits non-zero only
// when a program misbehaves (wrong bytes, wrong exit status), never for speed.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string expected_out = "std::cout\n";
const std::string expected_err = "std::cerr\n";
constexpr double wait_ms = 5000;

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

double now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "std-streams-bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

struct Child {
    pid_t pid = -1;
    int out = -1; // read end of the child's standard output
    int err = -1; // read end of its standard error, or -1 when that goes to /dev/null
};

// Starts the program in a process group of its own, so that a kill reaches
// whatever it has started too.
Child spawn(const Program& p, bool err_pipe)
{
    int out[2];
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || (err_pipe && pipe2(err, O_CLOEXEC) != 0)) {
        die("pipe");
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (err_pipe) {
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<char*> argv;
    for (const std::string& a : p.argv) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    Child c;
    int failed = posix_spawn(&c.pid, argv[0], &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) {
        errno = failed;
        die("cannot start " + p.argv[0]);
    }
    close(out[1]);
    c.out = out[0];
    if (err_pipe) {
        close(err[1]);
        c.err = err[0];
    }
    return c;
}

// Reads until the text ends in a line feed or the pipe ends.
std::string read_line(int fd)
{
    std::string s;
    char buf[64];
    while (s.empty() || s.back() != '\n') {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            s.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return s;
}

std::string read_all(int fd)
{
    std::string s;
    char buf[64];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n > 0) {
            s.append(buf, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    return s;
}

// The high-water mark of the process's resident set since its last exec, in
// KiB, or 0 once it is gone. The kernel's own maximum in wait4 would count the
// parent's pages that the child held between fork and exec.
double peak_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr);
        }
    }
    return 0;
}

// A shell may still become another program after its last line: look twice.
double settled_peak_kib(pid_t pid)
{
    double first = peak_kib(pid);
    usleep(200 * 1000);
    return std::max(first, peak_kib(pid));
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats stats(std::vector<double> v)
{
    if (v.empty()) {
        return {};
    }
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

std::string fmt(const char* format, double a, double b = 0, double c = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

std::string fmt_stats(const Stats& s, const char* unit, int decimals)
{
    std::string f = "%." + std::to_string(decimals) + "f";
    return fmt((f + " " + unit + " (" + f + "–" + f + ")").c_str(), s.median, s.min, s.max);
}

// 1. From spawn to the first byte on standard output; the run ends right there.
double startup_ms(const Program& p)
{
    double t0 = now_ms();
    Child c = spawn(p, false);
    pollfd w{c.out, POLLIN, 0};
    while (poll(&w, 1, -1) < 0 && errno == EINTR) { }
    double t = now_ms() - t0;
    kill(-c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    close(c.out);
    return t;
}

// 2 and 3. From the second line to the exit, and the peak resident set.
struct Full {
    double overshoot_ms = 0;
    double peak_kib = 0;
    bool exact = false;
};

Full full_run(const Program& p)
{
    Child c = spawn(p, true);
    std::string out = read_line(c.out);
    std::string err = read_line(c.err);
    double t_line = now_ms();
    double peak = settled_peak_kib(c.pid);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) { }
    Full f;
    f.overshoot_ms = now_ms() - t_line - wait_ms;
    f.peak_kib = peak;
    out += read_all(c.out);
    err += read_all(c.err);
    close(c.out);
    close(c.err);
    f.exact = out == expected_out && err == expected_err && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

// 4. Instructions from exec to exit, counted by callgrind over every process
// the program becomes or starts; 0 when valgrind is not at hand.
double instructions(const Program& p)
{
    char dir[] = "/tmp/std-streams-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        die("mkdtemp");
    }
    Program v{p.name,
        {"/bin/sh", "-c", "exec valgrind \"$@\" >/dev/null 2>&1", "sh", "--tool=callgrind", "--trace-children=yes",
            "--callgrind-out-file=/dev/null", std::string("--log-file=") + dir + "/log.%p"}};
    v.argv.insert(v.argv.end(), p.argv.begin(), p.argv.end());
    Child c = spawn(v, false);
    read_all(c.out);
    close(c.out);
    int status = 0;
    waitpid(c.pid, &status, 0);

    double total = 0;
    DIR* d = opendir(dir);
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        std::string path = std::string(dir) + "/" + e->d_name;
        std::ifstream log(path);
        for (std::string line; std::getline(log, line);) {
            size_t at = line.find("Collected : ");
            if (at != std::string::npos) {
                total += std::strtod(line.c_str() + at + 12, nullptr);
            }
        }
        unlink(path.c_str());
    }
    if (d != nullptr) {
        closedir(d);
    }
    rmdir(dir);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? total : 0;
}

// 6. n instances started together: the last exit after the first start,
// minus the wait, and the sum of their peak resident sets.
struct Scale {
    double last_ms = 0;
    double peak_sum_kib = 0;
    int exact = 0;
};

Scale scale(const Program& p, int n)
{
    struct Run {
        Child c;
        std::string out, err;
        bool done = false;
        double peak = 0;
    };
    std::vector<Run> runs(static_cast<size_t>(n));
    double t0 = now_ms();
    for (Run& r : runs) {
        r.c = spawn(p, true);
    }
    Scale s;
    int left = n;
    bool sampled = false;
    std::vector<pollfd> watch;
    std::vector<std::pair<int*, std::string*>> ends; // what each entry of watch belongs to
    while (left > 0) {
        // Once every instance has written both lines, all are asleep: take their peaks.
        if (!sampled && std::all_of(runs.begin(), runs.end(), [](const Run& r) {
                return r.err.find('\n') != std::string::npos && r.out.find('\n') != std::string::npos;
            })) {
            usleep(200 * 1000);
            for (Run& r : runs) {
                r.peak = peak_kib(r.c.pid);
            }
            sampled = true;
        }
        // One poll over every open pipe, then a read from each that it marked.
        watch.clear();
        ends.clear();
        for (Run& r : runs) {
            for (auto end : {std::pair{&r.c.out, &r.out}, std::pair{&r.c.err, &r.err}}) {
                if (*end.first >= 0) {
                    watch.push_back({*end.first, POLLIN, 0});
                    ends.push_back(end);
                }
            }
        }
        poll(watch.data(), watch.size(), 1);
        for (size_t k = 0; k < watch.size(); ++k) {
            if (watch[k].revents == 0) {
                continue;
            }
            auto [fd, into] = ends[k];
            char buf[64];
            ssize_t got = read(*fd, buf, sizeof buf);
            if (got > 0) {
                into->append(buf, static_cast<size_t>(got));
            } else {
                close(*fd);
                *fd = -1;
            }
        }
        int status = 0;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            s.last_ms = now_ms() - t0 - wait_ms;
            for (Run& r : runs) {
                if (r.c.pid == pid) {
                    r.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                }
            }
            --left;
        }
    }
    for (Run& r : runs) {
        r.out += r.c.out >= 0 ? read_all(r.c.out) : "";
        r.err += r.c.err >= 0 ? read_all(r.c.err) : "";
        for (int fd : {r.c.out, r.c.err}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        s.peak_sum_kib += r.peak;
        s.exact += r.done && r.out == expected_out && r.err == expected_err ? 1 : 0;
    }
    return s;
}

double file_kib(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024 : -1;
}

std::string row(const std::string& figure, const std::vector<std::string>& cells, const std::string& goal)
{
    std::string r = "| " + figure;
    for (const std::string& c : cells) {
        r += " | " + c;
    }
    return r + " | " + goal + " |\n";
}

} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    std::string markdown;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") {
            quick = true;
        } else if (a == "--markdown" && i + 1 < argc) {
            markdown = argv[++i];
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() < 2 || paths.size() > 3) {
        std::fprintf(stderr, "usage: %s [--quick] [--markdown FILE] STD_STREAMS REFERENCE [WINDOWS_EXE]\n", argv[0]);
        return 2;
    }
    // A thousand instances need two thousand pipes.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    signal(SIGPIPE, SIG_IGN);

    const std::vector<Program> programs = {
        {"std-streams", {paths[0]}},
        {"C reference", {paths[1]}},
        {"shell one-liner", {"/bin/sh", "-c", "echo std::cout; echo std::cerr >&2; sleep 5"}},
    };
    const size_t np = programs.size();
    const int pairs = quick ? 10 : 200;
    const int runs = quick ? 2 : 10;
    const std::vector<int> levels = quick ? std::vector<int>{1, 10} : std::vector<int>{1, 10, 100, 1000};
    bool all_exact = true;

    // 1. Interleaved, order reversed every round, after a few warm-up runs.
    std::vector<std::vector<double>> start(np), ratio(np);
    for (int round = -3; round < pairs; ++round) {
        std::vector<double> t(np);
        for (size_t k = 0; k < np; ++k) {
            size_t i = round % 2 == 0 ? k : np - 1 - k;
            t[i] = startup_ms(programs[i]);
        }
        for (size_t i = 0; round >= 0 && i < np; ++i) {
            start[i].push_back(t[i]);
            ratio[i].push_back(t[i] / t[1]);
        }
    }

    // 4. The callgrind runs first: valgrind's own start-up would crowd the
    // parent that times the whole runs.
    std::vector<double> instr(np);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < np; ++i) {
        threads.emplace_back([&instr, i, &p = programs[i]] { instr[i] = instructions(p); });
    }
    for (std::thread& t : threads) {
        t.join();
    }

    // 2 and 3. The whole runs sleep side by side.
    std::vector<std::vector<Full>> full(np, std::vector<Full>(static_cast<size_t>(runs)));
    threads.clear();
    for (size_t i = 0; i < np; ++i) {
        for (Full& f : full[i]) {
            threads.emplace_back([&f, &p = programs[i]] { f = full_run(p); });
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }

    // 6. One program and one level at a time.
    std::vector<std::vector<Scale>> scales(np);
    for (size_t i = 0; i < np; ++i) {
        for (int n : levels) {
            scales[i].push_back(scale(programs[i], n));
            all_exact = all_exact && scales[i].back().exact == n;
        }
    }

    std::string table = "| figure | std-streams | C reference | shell one-liner | goal |\n|---|---|---|---|---|\n";
    std::vector<std::string> c1, c2, c3, c4, c5;
    for (size_t i = 0; i < np; ++i) {
        std::vector<double> over, peak;
        for (const Full& f : full[i]) {
            over.push_back(f.overshoot_ms);
            peak.push_back(f.peak_kib * 1024 / 1e6);
            all_exact = all_exact && f.exact;
        }
        c1.push_back(fmt_stats(stats(start[i]), "ms", 3));
        c2.push_back(fmt("%.2fx", stats(ratio[i]).median));
        c3.push_back(fmt_stats(stats(over), "ms", 3));
        c4.push_back(fmt_stats(stats(peak), "MB", 2));
        c5.push_back(instr[i] > 0 ? fmt("%.0f (%.2fx)", instr[i], instr[i] / instr[1]) : "no valgrind");
    }
    table += row("start-up to first byte, median (min–max), " + std::to_string(pairs) + " rounds", c1, "");
    table += row("start-up, median of per-round ratios to C", c2, "≤ 1.0x");
    table += row("wait overshoot past 5000 ms, " + std::to_string(runs) + " runs", c3, "median ≤ 1 ms");
    table += row("peak resident set", c4, "≤ 1.6 MB");
    table += row("instructions from exec to exit (callgrind)", c5, "≤ 1.2x");
    for (size_t l = 0; l < levels.size(); ++l) {
        std::vector<std::string> cells;
        for (size_t i = 0; i < np; ++i) {
            const Scale& s = scales[i][l];
            cells.push_back(fmt("%.0f ms, %.1f MB, ", s.last_ms, s.peak_sum_kib * 1024 / 1e6) + std::to_string(s.exact)
                + "/" + std::to_string(levels[l]) + " exact");
        }
        table += row(std::to_string(levels[l]) + " together: last exit past 5000 ms, Σ peak, exact", cells,
            levels[l] == 1000 ? "all exact, ≤ 1000 ms" : "all exact");
    }
    std::string exe_size
        = paths.size() > 2 && file_kib(paths[2]) >= 0 ? fmt("%.0f KiB", file_kib(paths[2])) : "not built";
    table += row(
        "size: native executable; Windows .exe", {fmt("%.0f KiB", file_kib(paths[0])) + "; " + exe_size, "", ""}, "");

    utsname u{};
    uname(&u);
    time_t t = time(nullptr);
    char day[16];
    strftime(day, sizeof day, "%Y-%m-%d", gmtime(&t));
    std::string header = std::string("Measured ") + day + " on " + std::to_string(std::thread::hardware_concurrency())
        + " cores, " + u.sysname + " " + u.release + " " + u.machine + (quick ? " (quick mode)" : "") + ".\n\n";
    std::fputs((header + table).c_str(), stdout);
    if (!markdown.empty()) {
        std::ofstream(markdown) << header << table;
    }
    if (!all_exact) {
        std::fprintf(stderr, "std-streams-bench: some run did not give the exact bytes and exit status 0\n");
        return 1;
    }
    return 0;
}
