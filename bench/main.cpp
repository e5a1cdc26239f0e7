// Measures std-streams side by side with the floor for any program of its
// kind (a static-pie C program doing the same with write and nanosleep), the
// same C program linked dynamically, and a shell one-liner: start-up, wait
// accuracy, memory, instructions, crowds and size; under Wine, the Windows
// executable's start-up beside a minimal C .exe.
//
//   std-streams-bench [--quick] [--markdown FILE] [--valgrind VALGRIND]
//                     [--wine WINE WINDOWS_EXE WINDOWS_REFERENCE]
//                     STD_STREAMS FLOOR DYNAMIC
//
// Prints a Markdown table and writes it to FILE as well. Exits non-zero only
// when a program misbehaves (wrong bytes, wrong exit status), never for speed.
#include "measure.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    bool quick = false;
    std::string markdown, valgrind, wine, windows_exe, windows_reference;
    std::vector<std::string> paths;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--quick") {
            o.quick = true;
        } else if (a == "--markdown") {
            o.markdown = next();
        } else if (a == "--valgrind") {
            o.valgrind = next();
        } else if (a == "--wine") {
            o.wine = next();
            o.windows_exe = next();
            o.windows_reference = next();
        } else {
            o.paths.push_back(a);
        }
    }
    if (o.paths.size() != 3) {
        std::fprintf(stderr,
            "usage: %s [--quick] [--markdown FILE] [--valgrind VALGRIND] [--wine WINE WINDOWS_EXE WINDOWS_REFERENCE]"
            " STD_STREAMS FLOOR DYNAMIC\n",
            argv[0]);
        std::exit(2);
    }
    return o;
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

bool exists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

double file_kib(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024 : -1;
}

struct Table {
    std::string text;
    void row(const std::string& figure, const std::vector<std::string>& cells, const std::string& goal)
    {
        text += "| " + figure;
        for (const std::string& c : cells) {
            text += " | " + c;
        }
        text += " | " + goal + " |\n";
    }
};

// Start-up of several programs, interleaved and in reverse order every other
// round after a few warm-up rounds; with each round's ratio to programs[base].
struct Startup {
    std::vector<std::vector<double>> ms, ratio;
};

Startup startup(const std::vector<Program>& programs, size_t base, int rounds)
{
    size_t np = programs.size();
    Startup s{std::vector<std::vector<double>>(np), std::vector<std::vector<double>>(np)};
    for (int round = -3; round < rounds; ++round) {
        std::vector<double> t(np);
        for (size_t k = 0; k < np; ++k) {
            size_t i = round % 2 == 0 ? k : np - 1 - k;
            t[i] = first_byte_ms(programs[i]);
        }
        for (size_t i = 0; round >= 0 && i < np; ++i) {
            s.ms[i].push_back(t[i]);
            s.ratio[i].push_back(t[i] / t[base]);
        }
    }
    return s;
}

// Runs job(i) for every program on threads of their own and waits for all.
void side_by_side(size_t count, const std::function<void(size_t)>& job)
{
    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; ++i) {
        threads.emplace_back(job, i);
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

std::string header(bool quick)
{
    utsname u{};
    uname(&u);
    time_t t = time(nullptr);
    char day[16];
    strftime(day, sizeof day, "%Y-%m-%d", gmtime(&t));
    return std::string("Measured ") + day + " on " + std::to_string(std::thread::hardware_concurrency()) + " cores, "
        + u.sysname + " " + u.release + " " + u.machine + (quick ? " (quick mode)" : "") + ".\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    Options o = parse(argc, argv);
    // A thousand instances need two thousand pipes.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    signal(SIGPIPE, SIG_IGN);

    const size_t floor = 1;
    const std::vector<Program> programs = {
        {"std-streams", {o.paths[0]}},
        {"C floor (static-pie)", {o.paths[1]}},
        {"C, dynamic", {o.paths[2]}},
        {"shell one-liner", {"/bin/sh", "-c", "echo std::cout; echo std::cerr >&2; sleep 5"}},
    };
    const size_t np = programs.size();
    const int rounds = o.quick ? 10 : 200;
    const int runs = o.quick ? 2 : 10;
    const std::vector<int> levels = o.quick ? std::vector<int>{1, 10} : std::vector<int>{1, 10, 100, 1000};
    bool all_exact = true;

    Startup start = startup(programs, floor, rounds);

    const size_t per = static_cast<size_t>(runs);
    const size_t nl = levels.size();
    std::vector<double> instr(np);
    std::vector<std::vector<WholeRun>> whole(np, std::vector<WholeRun>(per));
    std::vector<std::vector<Crowd>> crowds(np, std::vector<Crowd>(nl));
    auto count_instructions = [&](size_t i) {
        if (!o.valgrind.empty()) {
            instr[i] = instructions(o.valgrind, programs[i]);
        }
    };
    auto run_whole = [&](size_t k) { whole[k / per][k % per] = whole_run(programs[k / per]); };
    auto run_crowd = [&](size_t k) { crowds[k / nl][k % nl] = crowd(programs[k / nl], levels[k % nl]); };
    if (o.quick) {
        // Every program's bytes and exit status are checked in one wait, all
        // the runs side by side; the figures are then only rough.
        side_by_side(np + np * per + np * nl, [&](size_t k) {
            if (k < np) {
                count_instructions(k);
            } else if (k < np + np * per) {
                run_whole(k - np);
            } else {
                run_crowd(k - np - np * per);
            }
        });
    } else {
        // The callgrind runs come before the whole runs, whose timing
        // valgrind's own start-up would crowd; every whole run sleeps side by
        // side with the others; then one program and one level at a time.
        side_by_side(np, count_instructions);
        side_by_side(np * per, run_whole);
        for (size_t k = 0; k < np * nl; ++k) {
            run_crowd(k);
        }
    }
    for (size_t i = 0; i < np; ++i) {
        for (size_t l = 0; l < nl; ++l) {
            all_exact = all_exact && crowds[i][l].exact == levels[l];
        }
    }

    // Under Wine: the Windows executable beside a minimal C .exe, paired.
    bool wine = exists(o.wine) && exists(o.windows_exe) && exists(o.windows_reference);
    Startup windows;
    if (wine) {
        windows = startup({{"std-streams.exe", {o.wine, o.windows_exe}}, {"C .exe", {o.wine, o.windows_reference}}}, 1,
            o.quick ? 3 : 30);
    }

    Table t;
    t.text = "| figure |";
    for (const Program& p : programs) {
        t.text += " " + p.name + " |";
    }
    t.text += " goal |\n|---|";
    for (size_t i = 0; i <= np; ++i) {
        t.text += "---|";
    }
    t.text += "\n";
    std::vector<std::string> c1, c2, c3, c4, c5;
    for (size_t i = 0; i < np; ++i) {
        std::vector<double> over, peak;
        for (const WholeRun& r : whole[i]) {
            over.push_back(r.overshoot_ms);
            peak.push_back(r.peak_kib * 1024 / 1e6);
            all_exact = all_exact && r.exact;
        }
        c1.push_back(fmt_stats(stats(start.ms[i]), "ms", 3));
        c2.push_back(fmt("%.2fx", stats(start.ratio[i]).median));
        c3.push_back(fmt_stats(stats(over), "ms", 3));
        c4.push_back(fmt_stats(stats(peak), "MB", 2));
        c5.push_back(instr[i] > 0 ? fmt("%.0f (%.2fx)", instr[i], instr[i] / instr[floor]) : "no valgrind");
    }
    t.row("start-up to first byte, median (min–max), " + std::to_string(rounds) + " rounds", c1, "");
    t.row("start-up, median of per-round ratios to the floor", c2, "≤ 1.15x");
    t.row("wait overshoot past 5000 ms, " + std::to_string(runs) + " runs", c3, "median ≤ 1 ms");
    t.row("peak resident set (VmHWM)", c4, "≤ 0.75 MB");
    t.row("instructions from exec to exit, empty environment (callgrind)", c5, "≤ 2.7x");
    for (size_t l = 0; l < levels.size(); ++l) {
        std::vector<std::string> cells;
        for (size_t i = 0; i < np; ++i) {
            const Crowd& s = crowds[i][l];
            cells.push_back(fmt("%.0f ms, %.1f MB, %.1f MB, ", s.last_exit_ms, s.peak_sum_kib * 1024 / 1e6,
                                s.pss_sum_kib * 1024 / 1e6)
                + std::to_string(s.exact) + "/" + std::to_string(levels[l]) + " exact");
        }
        t.row(std::to_string(levels[l]) + " at once: last exit past 5000 ms, Σ peak, Σ PSS, exact", cells,
            levels[l] == 1000 ? "all exact, ≤ 1000 ms" : "all exact");
    }
    if (wine) {
        t.row("under Wine, not on Windows: .exe start-up to first byte, median; paired ratio to a minimal C .exe",
            {fmt("%.1f ms, %.2fx", stats(windows.ms[0]).median, stats(windows.ratio[0]).median),
                fmt("%.1f ms (WriteFile, Sleep)", stats(windows.ms[1]).median), "", ""},
            "");
    }
    std::string exe_size = exists(o.windows_exe) ? fmt("%.0f KiB", file_kib(o.windows_exe)) : "not built";
    t.row("size: native executable; Windows .exe",
        {fmt("%.0f KiB", file_kib(o.paths[0])) + "; " + exe_size, fmt("%.0f KiB", file_kib(o.paths[1])), "", ""}, "");

    std::string report = header(o.quick) + t.text;
    std::fputs(report.c_str(), stdout);
    if (!o.markdown.empty()) {
        std::ofstream(o.markdown) << report;
    }
    if (!all_exact) {
        std::fprintf(stderr, "std-streams-bench: some run did not give the exact bytes and exit status 0\n");
        return 1;
    }
    return 0;
}
