// Measures std-streams side by side with the floor for any program of its
// kind (a C program doing the same with write and nanosleep, linked as
// std-streams is: static-pie, or plain static), the same C program linked
// dynamically, and a shell one-liner: start-up, wait accuracy, memory,
// instructions, crowds and size; under Wine, the Windows executable's
// start-up beside a minimal C .exe.
//
//   std-streams-bench [--quick] [--markdown FILE] [--valgrind VALGRIND]
//                     [--floor-link HOW] [--wine WINE WINDOWS_EXE WINDOWS_REFERENCE
//                     | --no-wine REASON] STD_STREAMS FLOOR DYNAMIC
//
// STD_STREAMS_BENCH_QUICK set and not empty means --quick too, so that a
// command that builds the bench target can ask for the quick mode.
// Prints a Markdown table and, for std-streams, each goal met or missed, and
// writes them to FILE as well. Copies of the programs for the peak resident
// set go to a folder of their own in the working folder, removed after.
// Exits non-zero only when a program misbehaves (wrong bytes, wrong exit
// status), never for speed.
#include "measure.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    bool quick = false;
    std::string markdown, valgrind, floor_link = "static-pie", wine, windows_exe, windows_reference, no_wine;
    std::vector<std::string> paths;
};

Options parse(int argc, char** argv)
{
    Options o;
    const char* quick = std::getenv("STD_STREAMS_BENCH_QUICK");
    o.quick = quick != nullptr && *quick != '\0';
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--quick") {
            o.quick = true;
        } else if (a == "--markdown") {
            o.markdown = next();
        } else if (a == "--valgrind") {
            o.valgrind = next();
        } else if (a == "--floor-link") {
            o.floor_link = next();
        } else if (a == "--no-wine") {
            o.no_wine = next();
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
            "usage: %s [--quick] [--markdown FILE] [--valgrind VALGRIND] [--floor-link HOW]"
            " [--wine WINE WINDOWS_EXE WINDOWS_REFERENCE | --no-wine REASON] STD_STREAMS FLOOR DYNAMIC\n",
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

// Why the Windows executable is not measured.
std::string wine_skipped(const Options& o)
{
    if (!o.no_wine.empty()) {
        return o.no_wine;
    }
    for (const std::string* path : {&o.wine, &o.windows_exe, &o.windows_reference}) {
        if (!exists(*path)) {
            return "no " + (path->empty() ? std::string("--wine") : *path);
        }
    }
    return "";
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

// The peak resident set in one state a user meets, each program's runs.
struct PeakState {
    bool cold = false, fixed = false;
    std::string not_measured; // why, where this system cannot give the state
    std::vector<std::vector<double>> kib; // by program
};

std::string state_name(const PeakState& s)
{
    return std::string("its file ") + (s.cold ? "cold" : "cached") + ", addresses "
        + (s.fixed ? "not randomised" : "randomised");
}

// Everything one run of the benchmark measured.
struct Measured {
    std::vector<Program> programs;
    int rounds = 0, runs = 0;
    std::vector<int> levels;
    Startup start, windows;
    bool wine = false;
    std::vector<double> instr;
    std::vector<std::vector<WholeRun>> whole;
    std::vector<PeakState> peaks; // the first is the state a user usually meets
    std::vector<std::vector<Crowd>> crowds;
};

const size_t floor_index = 1; // the programs' ratios are to the floor

// What a run writes to the working folder, removed in reverse order at exit,
// whatever the exit.
std::vector<std::string> scratch;

void remove_scratch()
{
    for (auto path = scratch.rbegin(); path != scratch.rend(); ++path) {
        remove(path->c_str());
    }
    scratch.clear();
}

Measured measure(const Options& o)
{
    Measured m;
    m.programs = {
        {"std-streams", {o.paths[0]}},
        {"C floor (" + o.floor_link + ")", {o.paths[1]}},
        {"C, dynamic", {o.paths[2]}},
        {"shell one-liner", {"/bin/sh", "-c", "echo std::cout; echo std::cerr >&2; sleep 5"}},
    };
    const size_t np = m.programs.size();
    m.rounds = o.quick ? 10 : 200;
    m.runs = o.quick ? 2 : 10;
    m.levels = o.quick ? std::vector<int>{1, 10} : std::vector<int>{1, 10, 100, 1000};

    m.start = startup(m.programs, floor_index, m.rounds);

    const size_t per = static_cast<size_t>(m.runs);
    const size_t nl = m.levels.size();
    m.instr.assign(np, 0);
    m.whole.assign(np, std::vector<WholeRun>(per));
    m.crowds.assign(np, std::vector<Crowd>(nl));
    auto count_instructions = [&](size_t i) {
        if (!o.valgrind.empty()) {
            m.instr[i] = instructions(o.valgrind, m.programs[i]);
        }
    };
    auto run_whole = [&](size_t k) { m.whole[k / per][k % per] = whole_run(m.programs[k / per]); };
    auto run_crowd = [&](size_t k) { m.crowds[k / nl][k % nl] = crowd(m.programs[k / nl], m.levels[k % nl]); };
    // The peak resident set in each state a user meets: the file cached or
    // cold, at randomised addresses or not (where the image lies decides
    // which pages a fault maps around it, so randomised runs vary by some
    // 80 KiB). One program at a time, each from a copy that nothing else
    // maps, fresh for each state so that a cached one is as it was written,
    // and before any other child starts, since every child started meanwhile
    // inherits the addresses' setting.
    char folder[] = "std-streams-bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        die("mkdtemp");
    }
    scratch.push_back(folder);
    m.peaks.resize(4);
    for (size_t k = 0; k < m.peaks.size(); ++k) {
        m.peaks[k].cold = k >= 2;
        m.peaks[k].fixed = k % 2 == 1;
    }
    std::ifstream aslr("/proc/sys/kernel/randomize_va_space");
    int randomise = 2;
    aslr >> randomise;
    const int before = personality(0xffffffff);
    const auto no_randomise = static_cast<unsigned long>(ADDR_NO_RANDOMIZE);
    for (bool fixed : {false, true}) {
        std::string why;
        if (before == -1) {
            why = "this system tells no process its personality";
        } else if (!fixed && randomise == 0) {
            why = "this system randomises no addresses";
        } else if (personality(fixed ? static_cast<unsigned long>(before) | no_randomise
                                     : static_cast<unsigned long>(before) & ~no_randomise)
            == -1) {
            why = "this system refuses to set the addresses so";
        }
        for (PeakState& state : m.peaks) {
            if (state.fixed != fixed) {
                continue;
            }
            state.not_measured = why;
            if (!why.empty()) {
                continue;
            }
            std::string copies = std::string(folder) + "/" + std::to_string(&state - m.peaks.data());
            if (mkdir(copies.c_str(), 0700) != 0) {
                die("mkdir " + copies);
            }
            scratch.push_back(copies);
            for (const Program& p : m.programs) {
                Program copy = p;
                copy.argv[0] = disk_copy(p.argv[0], copies);
                scratch.push_back(copy.argv[0]);
                state.kib.push_back(peaks_kib(copy, m.runs, state.cold));
            }
        }
    }
    if (before != -1) {
        personality(static_cast<unsigned long>(before));
    }
    remove_scratch();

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

    // Under Wine: the Windows executable beside a minimal C .exe, paired.
    m.wine = wine_skipped(o).empty();
    if (m.wine) {
        m.windows = startup({{"std-streams.exe", {o.wine, o.windows_exe}}, {"C .exe", {o.wine, o.windows_reference}}},
            1, o.quick ? 3 : 30);
    }
    return m;
}

// Whether every run gave the exact bytes and exit status 0.
bool all_exact(const Measured& m)
{
    bool exact = true;
    for (size_t i = 0; i < m.programs.size(); ++i) {
        for (const WholeRun& r : m.whole[i]) {
            exact = exact && r.exact;
        }
        for (size_t l = 0; l < m.levels.size(); ++l) {
            exact = exact && m.crowds[i][l].exact == m.levels[l];
        }
    }
    return exact;
}

// std-streams' goals, every one a ratio to the floor's figure in the same run:
// an absolute time or size would be the machine's, not the program's.
constexpr double goal_startup = 1.15; // start-up, median of the per-round ratios
constexpr double goal_wait = 1.0002; // line to exit, median: 1 ms in 5 s
constexpr double goal_peak = 0.9; // peak resident set, in every state
constexpr double goal_instructions = 2.7; // instructions, exec to exit
constexpr double goal_crowd = 1.2; // the largest crowd all exact, from the first start to the last exit: 1 s in 5
constexpr double goal_windows = 40; // the Windows .exe's size, to the minimal C .exe's

// One goal for std-streams: what it asks, and what this run gave.
struct Goal {
    std::string what;
    bool met;
    std::string actual;
    bool measured = true;
};

std::string report(const Options& o, const Measured& m)
{
    const std::vector<Program>& programs = m.programs;
    const size_t np = programs.size();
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
    std::vector<std::string> c1, c2, c3, c5;
    std::vector<Stats> overshoot(np);
    for (size_t i = 0; i < np; ++i) {
        std::vector<double> over;
        for (const WholeRun& r : m.whole[i]) {
            over.push_back(r.overshoot_ms);
        }
        overshoot[i] = stats(over);
        c1.push_back(fmt_stats(stats(m.start.ms[i]), "ms", 3));
        c2.push_back(fmt("%.2fx", stats(m.start.ratio[i]).median));
        c3.push_back(fmt_stats(overshoot[i], "ms", 3));
        c5.push_back(
            m.instr[i] > 0 ? fmt("%.0f (%.2fx)", m.instr[i], m.instr[i] / m.instr[floor_index]) : "no valgrind");
    }
    t.row("start-up to first byte, median (min–max), " + std::to_string(m.rounds) + " rounds", c1, "");
    t.row("start-up, median of per-round ratios to the floor", c2, fmt("≤ %gx", goal_startup));
    // The median run from the line to the exit, the wait and its overshoot.
    const double wait_ratio = (wait_ms + overshoot[0].median) / (wait_ms + overshoot[floor_index].median);
    std::vector<std::string> c3r;
    for (size_t i = 0; i < np; ++i) {
        c3r.push_back(
            c3[i] + fmt("; %.5fx", (wait_ms + overshoot[i].median) / (wait_ms + overshoot[floor_index].median)));
    }
    t.row("wait overshoot past " + fmt("%.0f", wait_ms) + " ms, " + std::to_string(m.runs)
            + " runs; median line-to-exit ratio to the floor",
        c3r, fmt("≤ %gx", goal_wait));
    std::vector<Goal> goals = {
        {fmt("start-up ≤ %gx the floor's", goal_startup), stats(m.start.ratio[0]).median <= goal_startup, c2[0]},
        {fmt("line to exit, median ≤ %gx the floor's", goal_wait), wait_ratio <= goal_wait,
            fmt("%.5fx, overshoot %.3f ms", wait_ratio, overshoot[0].median)},
    };
    // Each state's largest peak, as a ratio to the floor's in the same state.
    for (const PeakState& state : m.peaks) {
        const std::string name = state_name(state);
        const std::string goal = fmt("peak resident set ≤ %gx the floor's, ", goal_peak) + name
            + (&state == &m.peaks.front() ? " (the state a user usually meets)" : "");
        std::vector<std::string> cells(np, "not measured: " + state.not_measured);
        if (!state.not_measured.empty()) {
            t.row("peak resident set (VmHWM), " + name, cells, fmt("≤ %gx", goal_peak));
            goals.push_back({goal, false, state.not_measured, false});
            continue;
        }
        std::vector<Stats> mb(np);
        for (size_t i = 0; i < np; ++i) {
            std::vector<double> peak;
            for (double kib : state.kib[i]) {
                peak.push_back(kib * 1024 / 1e6);
            }
            mb[i] = stats(peak);
        }
        for (size_t i = 0; i < np; ++i) {
            cells[i] = fmt_stats(mb[i], "MB", 2) + fmt("; %.2fx", mb[i].max / mb[floor_index].max);
        }
        t.row("peak resident set (VmHWM), " + name + ", " + std::to_string(m.runs)
                + " runs; ratio of the largest to the floor's",
            cells, fmt("≤ %gx", goal_peak));
        const double ratio = mb[0].max / mb[floor_index].max;
        goals.push_back({goal, ratio <= goal_peak, fmt("%.2fx, %.2f MB", ratio, mb[0].max)});
    }
    t.row("instructions from exec to exit, empty environment (callgrind)", c5, fmt("≤ %gx", goal_instructions));
    if (m.instr[0] > 0 && m.instr[floor_index] > 0) {
        double ratio = m.instr[0] / m.instr[floor_index];
        goals.push_back({fmt("instructions ≤ %gx the floor's", goal_instructions), ratio <= goal_instructions,
            fmt("%.2fx", ratio)});
    }
    for (size_t l = 0; l < m.levels.size(); ++l) {
        std::vector<std::string> cells;
        for (size_t i = 0; i < np; ++i) {
            const Crowd& s = m.crowds[i][l];
            cells.push_back(fmt("%.0f ms, %.1f MB, %.1f MB, ", s.last_exit_ms, s.peak_sum_kib * 1024 / 1e6,
                                s.pss_sum_kib * 1024 / 1e6)
                + std::to_string(s.exact) + "/" + std::to_string(m.levels[l]) + " exact");
        }
        const Crowd& ours = m.crowds[0][l];
        std::string level = std::to_string(m.levels[l]) + " at once";
        bool timed = l + 1 == m.levels.size(); // the largest crowd: in quick mode, 10 stand in for 1000
        double crowd_ratio = (wait_ms + ours.last_exit_ms) / (wait_ms + m.crowds[floor_index][l].last_exit_ms);
        bool in_time = !timed || crowd_ratio <= goal_crowd;
        goals.push_back(
            {level + ": all exact" + (timed ? fmt(", first start to last exit ≤ %gx the floor's", goal_crowd) : ""),
                ours.exact == m.levels[l] && in_time, cells[0] + (timed ? fmt(", %.3fx", crowd_ratio) : "")});
        t.row(level + ": last exit past " + fmt("%.0f", wait_ms) + " ms, Σ peak, Σ PSS, exact", cells,
            timed ? fmt("all exact, ≤ %gx", goal_crowd) : "all exact");
    }
    const std::string wine_row
        = "under Wine, not on Windows: .exe start-up to first byte, median; paired ratio to a minimal C .exe";
    if (m.wine) {
        t.row(wine_row,
            {fmt("%.1f ms, %.2fx", stats(m.windows.ms[0]).median, stats(m.windows.ratio[0]).median),
                fmt("%.1f ms (WriteFile, Sleep)", stats(m.windows.ms[1]).median), "", ""},
            "");
    } else {
        t.row(wine_row, {"skipped: " + wine_skipped(o), "", "", ""}, "");
    }
    bool exe_built = exists(o.windows_exe) && exists(o.windows_reference);
    double exe_ratio = exe_built ? file_kib(o.windows_exe) / file_kib(o.windows_reference) : 0;
    std::string exe_size = exe_built ? fmt("%.0f KiB (%.1fx the minimal C .exe, %.0f KiB)", file_kib(o.windows_exe),
                               exe_ratio, file_kib(o.windows_reference))
                                     : "not built";
    std::string exe_goal = fmt("Windows .exe ≤ %gx the minimal C .exe's size", goal_windows);
    t.row("size: native executable; Windows .exe",
        {fmt("%.0f KiB", file_kib(o.paths[0])) + "; " + exe_size, fmt("%.0f KiB", file_kib(o.paths[1])), "", ""},
        exe_built ? exe_goal : "");
    if (exe_built) {
        goals.push_back({exe_goal, exe_ratio <= goal_windows, exe_size});
    }

    std::string text = header(o.quick) + t.text + "\nstd-streams against each goal"
        + (o.quick ? " (quick mode: rough)" : "") + ":\n\n";
    for (const Goal& g : goals) {
        text += "- " + g.what + ": "
            + (!g.measured  ? "not measured"
                    : g.met ? "met"
                            : "missed")
            + " (" + g.actual + ")\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    Options o = parse(argc, argv);
    std::atexit(remove_scratch);
    // A thousand instances need two thousand pipes.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    signal(SIGPIPE, SIG_IGN);

    Measured m = measure(o);
    std::string text = report(o, m);
    std::fputs(text.c_str(), stdout);
    if (!o.markdown.empty()) {
        std::ofstream(o.markdown) << text;
    }
    if (!all_exact(m)) {
        std::fprintf(stderr, "std-streams-bench: some run did not give the exact bytes and exit status 0\n");
        return 1;
    }
    return 0;
}
