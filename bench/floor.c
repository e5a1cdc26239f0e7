/* The floor any program of this kind can reach: the same two lines and the
   same sleep, straight through the C library's system call wrappers. */
#include <time.h>
#include <unistd.h>

int main(void)
{
    static const char out[] = "std::cout\n";
    static const char err[] = "std::cerr\n";
    struct timespec left = {STD_STREAMS_WAIT_MS / 1000, STD_STREAMS_WAIT_MS % 1000 * 1000000L};

    (void)!write(1, out, sizeof out - 1);
    (void)!write(2, err, sizeof err - 1);
    while (nanosleep(&left, &left) != 0) { }
    return 0;
}
