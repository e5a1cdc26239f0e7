// Instructions from exec to exit, counted by callgrind, with an empty
// environment so that the count does not grow with the caller's.
#include "measure.hpp"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

double instructions(const std::string& valgrind, const Program& p)
{
    char dir[] = "/tmp/std-streams-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        die("mkdtemp");
    }
    Program v{p.name,
        {valgrind, "--tool=callgrind", "--trace-children=yes", "--callgrind-out-file=/dev/null",
            std::string("--log-file=") + dir + "/log.%p"}};
    v.argv.insert(v.argv.end(), p.argv.begin(), p.argv.end());
    Spawned c = spawn(v, false, true);
    // Reading to the end before reaping keeps the child from blocking on a full pipe.
    read_all(c.out);
    bool exited_0 = reap(c);
    close_pipes(c);

    double total = 0;
    DIR* d = opendir(dir);
    // The %p in the log name gives each traced process its own log, so the total sums over all of
    // them. A folder that cannot be opened leaves it at 0.
    while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
        std::string path = std::string(dir) + "/" + e->d_name;
        std::ifstream log(path);
        for (std::string line; std::getline(log, line);) {
            size_t at = line.find("Collected : ");
            if (at != std::string::npos) {
                // The label is 12 characters long, so "Collected : 5000" adds 5000.
                total += std::strtod(line.c_str() + at + 12, nullptr);
            }
        }
        unlink(path.c_str());
    }
    if (d != nullptr) {
        closedir(d);
    }
    // rmdir removes only an empty folder, hence the unlink of each log above.
    rmdir(dir);
    // A failed run yields 0, which the report takes as no count.
    return exited_0 ? total : 0;
}
