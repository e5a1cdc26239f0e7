// The peak resident set, each run from a known page-cache state. How much of
// a file a run maps depends on how the file came into the page cache (written
// by the linker, copied, read), so each program runs from a copy of its own,
// written to disk: cached, it stays as it was written, as a build or an
// install leaves it, and a run reads nothing in that the next finds; cold, it
// is dropped from the page cache before every run, so every page it maps is
// read anew. Shared libraries stay as the system caches them.
#include "measure.hpp"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

std::string disk_copy(const std::string& path, const std::string& folder)
{
    std::string copy = folder + "/" + path.substr(path.rfind('/') + 1);
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    bool ok = in >= 0 && out >= 0;
    char buf[1 << 16];
    ssize_t n = 0;
    while (ok && (n = read(in, buf, sizeof buf)) > 0) {
        ok = write(out, buf, static_cast<size_t>(n)) == n;
    }
    ok = ok && n == 0 && fsync(out) == 0;
    for (int fd : {in, out}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!ok) {
        die("cannot copy " + path + " to " + copy);
    }
    return copy;
}

std::vector<double> peaks_kib(const Program& p, int runs, bool cold)
{
    const std::string& path = p.argv[0];
    auto drop = [&] {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
            die("cannot drop " + path + " from the page cache");
        }
        close(fd);
    };
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        if (cold) {
            drop();
        }
        Spawned c = spawn(p, true);
        read_line(c.out);
        read_line(c.err);
        peaks.push_back(settled_peak_kib(c.pid));
        kill_child(c);
    }
    return peaks;
}
