// A whole run: how long past its wait the program lives on after its second
// line.
#include "measure.hpp"

WholeRun whole_run(const Program& p)
{
    Spawned c = spawn(p, true);
    std::string out = read_line(c.out);
    std::string err = read_line(c.err);
    double t_line = now_ms();
    WholeRun r;
    bool exited_0 = reap(c);
    r.overshoot_ms = now_ms() - t_line - wait_ms;
    out += read_all(c.out);
    err += read_all(c.err);
    close_pipes(c);
    r.exact = exited_0 && out == expected_out && err == expected_err;
    return r;
}
