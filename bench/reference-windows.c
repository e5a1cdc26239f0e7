/* The Windows floor: the same two lines with WriteFile, then Sleep. */
#include <windows.h>

int main(void)
{
    static const char out[] = "std::cout\r\n";
    static const char err[] = "std::cerr\r\n";
    DWORD n;

    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out, sizeof out - 1, &n, NULL);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), err, sizeof err - 1, &n, NULL);
    Sleep(STD_STREAMS_WAIT_MS);
    return 0;
}
