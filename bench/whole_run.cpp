// A whole run: how long past its wait the program lives on after its second
// line, and its peak resident set.
#include "measure.hpp"

#include <algorithm>
#include <unistd.h>

namespace {

// The resident high-water mark since the last exec. A shell may still become
// another program after its last line, so it is read twice.
double settled_peak_kib(pid_t pid)
{
    double first = proc_kib(pid, "status", "VmHWM");
    usleep(200 * 1000);
    return std::max(first, proc_kib(pid, "status", "VmHWM"));
}

} // namespace

WholeRun whole_run(const Program& p)
{
    Child c = spawn(p, true);
    std::string out = read_line(c.out);
    std::string err = read_line(c.err);
    double t_line = now_ms();
    WholeRun r;
    r.peak_kib = settled_peak_kib(c.pid);
    bool exited_0 = reap(c);
    r.overshoot_ms = now_ms() - t_line - wait_ms;
    out += read_all(c.out);
    err += read_all(c.err);
    close_pipes(c);
    r.exact = exited_0 && out == expected_out && err == expected_err;
    return r;
}
