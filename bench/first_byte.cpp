// Start-up: from the spawn to the first byte on standard output.
#include "measure.hpp"

#include <cerrno>
#include <poll.h>

double first_byte_ms(const Program& p)
{
    double t0 = now_ms();
    Spawned c = spawn(p, false);
    pollfd w{c.out, POLLIN, 0};
    while (poll(&w, 1, -1) < 0 && errno == EINTR) { }
    double t = now_ms() - t0;
    kill_child(c);
    return t;
}
