// A program that breaks one promise of std-streams, so that a test can show
// an example notices: WRONG_WAIT_MS waits that long instead of 5000 ms, and
// WRONG_CERR_FIRST writes the cerr line before the cout line.
#include <chrono>
#include <iostream>
#include <thread>

#ifndef WRONG_WAIT_MS
#define WRONG_WAIT_MS 5000
#endif

int main()
{
#ifdef WRONG_CERR_FIRST
    std::cerr << "std::cerr" << std::endl;
    std::cout << "std::cout" << std::endl;
#else
    std::cout << "std::cout" << std::endl;
    std::cerr << "std::cerr" << std::endl;
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(WRONG_WAIT_MS));
    return 0;
}
