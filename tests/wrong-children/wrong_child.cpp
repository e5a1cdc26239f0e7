// A program that breaks one promise of std-streams, so that a test can show
// that a check notices. Each build sets at most a few of these:
//   WRONG_WAIT_MS=N          waits N ms instead of STD_STREAMS_WAIT_MS
//   WRONG_STARTS_LATE_MS=N   waits N ms before its first line
//   WRONG_TOUCHES_KB=N       writes to N KiB of memory as it starts
//   WRONG_CERR_FIRST         writes the cerr line before the cout line
//   WRONG_BYTEWISE           writes each line a byte at a time, a pause
//                            between bytes, so that a reader gets it in
//                            many reads (the bytes are still right)
//   WRONG_EXIT_STATUS=N      exits with status N instead of 0
//   WRONG_CLOSES_STDIN       closes its standard input as it starts
//   WRONG_IGNORES_SIGTERM    POSIX: SIGTERM does nothing
//   WRONG_SIGTERM_LATE_MS=N  POSIX: dies of SIGTERM N ms after it comes
//   WRONG_SIGTERM_EXITS_0    POSIX: exits 0 at once on SIGTERM, not by it
//   WRONG_LEAVES_HOLDER_MS=N POSIX: leaves a process of its own holding its
//                            output streams for N ms after it ends
//   WRONG_HOLDER_NAME="x"    POSIX: names that process x, so that a check of
//                            what a parent leaves unreaped, which looks for
//                            the program's name, tells it from the program
//   WRONG_READS_INPUT        reads its standard input to the end first
//   WRONG_LEAKS              loses the only pointer to what it allocated
//   WRONG_RESETS_SIGNALS     POSIX: sets SIGINT and SIGTERM to their defaults
//                            and unblocks them, whatever its parent left
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>

#ifdef _WIN32 // the runtime's descriptor calls have a header of their own there
#include <io.h>
#else // the signal faults and the process calls are POSIX's
#include <csignal>
#include <ctime>
#include <unistd.h>
#endif
#ifdef WRONG_HOLDER_NAME // the name a process gives itself is Linux's
#include <sys/prctl.h>
#endif

#ifndef WRONG_WAIT_MS
#define WRONG_WAIT_MS STD_STREAMS_WAIT_MS
#endif
#ifndef WRONG_EXIT_STATUS
#define WRONG_EXIT_STATUS 0
#endif

#ifdef WRONG_SIGTERM_LATE_MS
extern "C" void die_late(int)
{
    timespec late{WRONG_SIGTERM_LATE_MS / 1000, (WRONG_SIGTERM_LATE_MS % 1000) * 1000000L};
    while (nanosleep(&late, &late) != 0) { }
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
}
#endif

#ifdef WRONG_SIGTERM_EXITS_0
extern "C" void exit_0(int)
{
    _exit(0);
}
#endif

#ifdef WRONG_LEAKS
char* volatile lost = nullptr;
#endif

// Writes `text` and a line end to `out`: at once, or a byte at a time.
static void write_line(std::ostream& out, const char* text)
{
#ifdef WRONG_BYTEWISE
    for (const char* c = text; *c != '\0'; ++c) {
        out.put(*c).flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.put('\n').flush();
#else
    out << text << std::endl;
#endif
}

int main()
{
#ifdef WRONG_LEAKS
    lost = static_cast<char*>(std::malloc(64));
    lost = nullptr;
#endif
#ifdef WRONG_TOUCHES_KB
    static char touched[WRONG_TOUCHES_KB * 1024];
    for (std::size_t i = 0; i < sizeof touched; i += 4096) {
        static_cast<volatile char*>(touched)[i] = 1;
    }
#endif
#ifdef WRONG_STARTS_LATE_MS
    std::this_thread::sleep_for(std::chrono::milliseconds(WRONG_STARTS_LATE_MS));
#endif
#ifdef WRONG_LEAVES_HOLDER_MS
    if (fork() == 0) {
#ifdef WRONG_HOLDER_NAME
        prctl(PR_SET_NAME, WRONG_HOLDER_NAME);
#endif
        timespec hold{WRONG_LEAVES_HOLDER_MS / 1000, (WRONG_LEAVES_HOLDER_MS % 1000) * 1000000L};
        while (nanosleep(&hold, &hold) != 0) { }
        _exit(0);
    }
#endif
#ifdef WRONG_CLOSES_STDIN
    ::close(0);
#endif
#ifdef WRONG_READS_INPUT
    std::cin.ignore(std::numeric_limits<std::streamsize>::max());
#endif
#ifdef WRONG_IGNORES_SIGTERM
    std::signal(SIGTERM, SIG_IGN);
#endif
#ifdef WRONG_RESETS_SIGNALS
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
#endif
#ifdef WRONG_SIGTERM_LATE_MS
    std::signal(SIGTERM, die_late);
#endif
#ifdef WRONG_SIGTERM_EXITS_0
    std::signal(SIGTERM, exit_0);
#endif
#ifdef WRONG_CERR_FIRST
    write_line(std::cerr, "std::cerr");
    write_line(std::cout, "std::cout");
#else
    write_line(std::cout, "std::cout");
    write_line(std::cerr, "std::cerr");
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(WRONG_WAIT_MS));
    return WRONG_EXIT_STATUS;
}
