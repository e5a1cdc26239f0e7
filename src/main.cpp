// std-streams: one flushed line on each standard stream, five seconds of
// sleep, exit status 0. Nothing is read and no failure is reported.
#include <iostream>

// The wait, in milliseconds. tests/lib/facts.cmake holds what the tests expect
// of it, and cmake/startup.order the layout traced from this file.
constexpr long wait_ms = 5000;

#ifdef _WIN32 // Windows enters through WinMain and suspends with Sleep.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::cout << "std::cout" << std::endl;
    std::cerr << "std::cerr" << std::endl;
    Sleep(wait_ms);
    return 0;
}
#else // POSIX enters through main and sleeps with nanosleep; failed writes raise signals there.
#include <cerrno>
#include <csignal>
#include <ctime>

int main()
{
    // A write to a broken pipe or past the file size limit fails quietly,
    // as on Windows, instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    std::cout << "std::cout" << std::endl;
    std::cerr << "std::cerr" << std::endl;

    // On some systems a stop and continue cut the sleep short; sleep out the rest.
    timespec left{wait_ms / 1000, wait_ms % 1000 * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
    return 0;
}
#endif
