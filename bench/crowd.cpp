// n instances started together: when the last one exits, what they cost in
// memory while all of them wait, and whether each wrote the exact bytes.
#include "measure.hpp"

#include <algorithm>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

struct Run {
    Spawned c;
    std::string out, err;
    bool exited_0 = false;
    bool reaped = false;
    double peak_kib = 0, pss_kib = 0;

    bool wrote_both() const { return out.find('\n') != std::string::npos && err.find('\n') != std::string::npos; }
};

// One poll over every open pipe, then a read from each that it marked.
void read_ready(std::vector<Run>& runs)
{
    std::vector<pollfd> watch;
    std::vector<std::pair<int*, std::string*>> ends; // what each entry of watch belongs to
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
}

} // namespace

Crowd crowd(const Program& p, int n)
{
    std::vector<Run> runs(static_cast<size_t>(n));
    double t0 = now_ms();
    for (Run& r : runs) {
        r.c = spawn(p, true);
    }
    Crowd s;
    int left = n;
    bool sampled = false;
    while (left > 0) {
        // Once every instance has written both lines, all of them wait: read their memory.
        if (!sampled && std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.wrote_both(); })) {
            usleep(200 * 1000);
            for (Run& r : runs) {
                r.peak_kib = proc_kib(r.c.pid, "status", "VmHWM");
                r.pss_kib = proc_kib(r.c.pid, "smaps_rollup", "Pss");
            }
            sampled = true;
        }
        read_ready(runs);
        // Both pipes at their end: the child is gone, or going; reaping only
        // its own children lets other measurements run beside this one.
        for (Run& r : runs) {
            if (!r.reaped && r.c.out < 0 && r.c.err < 0) {
                r.exited_0 = reap(r.c);
                r.reaped = true;
                s.last_exit_ms = now_ms() - t0 - wait_ms;
                --left;
            }
        }
    }
    // Every pipe is at its end and closed by now.
    for (const Run& r : runs) {
        s.peak_sum_kib += r.peak_kib;
        s.pss_sum_kib += r.pss_kib;
        s.exact += r.exited_0 && r.out == expected_out && r.err == expected_err ? 1 : 0;
    }
    return s;
}
