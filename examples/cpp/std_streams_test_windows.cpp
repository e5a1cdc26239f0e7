// std-streams as the child process of GoogleTest tests on Windows, started
// with CreateProcess and read through pipes.
//
// Names the program by the variable STD_STREAMS, else finds std-streams on PATH.
// Run with: cmake -S examples/cpp -B build/example-cpp && cmake --build build/example-cpp --config Release
//           && ctest --test-dir build/example-cpp -C Release
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program's wait, from which the bounds of a whole run come: start-up and
// the end on a busy machine have added 1.2 s.
constexpr milliseconds WAIT_MS{5000};
constexpr milliseconds least = WAIT_MS - milliseconds{100}, most = WAIT_MS + milliseconds{1500};
// Every test gives up at 12 s, well past the longest run it accepts: the
// child and all it started are killed, which ends every read and wait.
constexpr milliseconds give_up = WAIT_MS + milliseconds{7000};
// Terminated during the wait, it ends at once; a 2 s late end fails.
constexpr milliseconds ends_within{1500};

// What the last failed call of this thread said.
std::string last_error()
{
    DWORD code = GetLastError();
    char text[256] = "";
    FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text, nullptr);
    return "error " + std::to_string(code) + " " + text;
}

// A handle that closes with it.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h)
        : h_(h == INVALID_HANDLE_VALUE ? nullptr : h)
    {
    }
    Handle(Handle&& other) noexcept
        : h_(std::exchange(other.h_, nullptr))
    {
    }
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(h_, other.h_);
        return *this;
    }
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    void close()
    {
        if (h_) {
            CloseHandle(std::exchange(h_, nullptr));
        }
    }

private:
    HANDLE h_ = nullptr;
};

// A pipe. Neither end is inheritable: the child gets only the copies it is given.
struct Pipe {
    Handle read, write;
    Pipe()
    {
        HANDLE r, w;
        if (!CreatePipe(&r, &w, nullptr, 0)) {
            ADD_FAILURE() << "CreatePipe: " << last_error();
            return;
        }
        read = Handle(r);
        write = Handle(w);
    }
};

// The running program, in a job of its own that kills whatever is in it when
// the job's last handle closes. However a test ends, even by a failed
// assertion or this process's own death, nothing the child started outlives
// it; at the give-up time the job is ended, which ends every read of its
// pipes and every wait for it.
class Child {
public:
    // Starts the program with its standard streams on the handles given
    // (null: the NUL device), until the deadline.
    Child(HANDLE in, HANDLE out, HANDLE err, Clock::time_point deadline)
    {
        job_ = Handle(CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!job_.get()
            || !SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            ADD_FAILURE() << "cannot make a job: " << last_error();
            return;
        }
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
            OPEN_EXISTING, 0, nullptr));
        HANDLE streams[] = {in ? in : nul.get(), out ? out : nul.get(), err ? err : nul.get()};
        for (HANDLE given : {in, out, err}) {
            if (given) {
                SetHandleInformation(given, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            }
        }
        // The child inherits these alone, not every inheritable handle of
        // this process (the test runner's own output among them), each once.
        std::vector<HANDLE> inherits;
        for (HANDLE stream : streams) {
            if (std::find(inherits.begin(), inherits.end(), stream) == inherits.end()) {
                inherits.push_back(stream);
            }
        }
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> attributes(size);
        auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = streams[0];
        startup.StartupInfo.hStdOutput = streams[1];
        startup.StartupInfo.hStdError = streams[2];
        startup.lpAttributeList = list;
        // Suspended until it is in the job, so that nothing it starts escapes it.
        std::wstring command = L"\"" + program() + L"\"";
        PROCESS_INFORMATION started{};
        BOOL ok = InitializeProcThreadAttributeList(list, 1, 0, &size)
            && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherits.data(),
                inherits.size() * sizeof(HANDLE), nullptr, nullptr)
            && CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr,
                &startup.StartupInfo, &started);
        std::string why = ok ? "" : last_error();
        DeleteProcThreadAttributeList(list);
        for (HANDLE given : {in, out, err}) {
            if (given) {
                SetHandleInformation(given, HANDLE_FLAG_INHERIT, 0); // no later child gets it
            }
        }
        if (!ok) {
            ADD_FAILURE() << "cannot start " << command << ": " << why;
            return;
        }
        process_ = Handle(started.hProcess);
        Handle thread(started.hThread);
        if (!AssignProcessToJobObject(job_.get(), process_.get())) {
            ADD_FAILURE() << "cannot put the program in its job: " << last_error();
            TerminateProcess(process_.get(), 1);
            process_.close();
            return;
        }
        ResumeThread(thread.get());
        watchdog_ = std::thread([this, deadline] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_until(lock, deadline, [this] { return finished_; })) {
                gave_up_ = true;
                TerminateJobObject(job_.get(), 1);
            }
        });
    }
    ~Child()
    {
        if (watchdog_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                finished_ = true;
            }
            done_.notify_one();
            watchdog_.join();
        }
        job_.close(); // kills whatever is still in it
        if (process_.get()) {
            WaitForSingleObject(process_.get(), INFINITE);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return process_.get() != nullptr; }
    // Whether the give-up time came and the job was ended.
    bool gave_up()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return gave_up_;
    }
    void terminate(UINT status) { ASSERT_TRUE(TerminateProcess(process_.get(), status)) << last_error(); }

    // Its exit code, if it ends within the time given.
    std::optional<DWORD> end_within(milliseconds time)
    {
        DWORD code;
        if (WaitForSingleObject(process_.get(), static_cast<DWORD>(time.count())) != WAIT_OBJECT_0
            || !GetExitCodeProcess(process_.get(), &code)) {
            return std::nullopt;
        }
        return code;
    }
    // Its exit code, once it ends: by the give-up time at the latest.
    DWORD end()
    {
        DWORD code = STILL_ACTIVE;
        WaitForSingleObject(process_.get(), INFINITE);
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }

private:
    static std::wstring program()
    {
        std::wstring named(GetEnvironmentVariableW(L"STD_STREAMS", nullptr, 0), L'\0');
        named.resize(GetEnvironmentVariableW(L"STD_STREAMS", named.data(), static_cast<DWORD>(named.size())));
        return named.empty() ? L"std-streams" : named;
    }

    Handle job_, process_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false, gave_up_ = false;
    std::thread watchdog_;
};

// Reads a pipe until every copy of its write end is closed, or until the
// first line end if asked.
std::string read_from(HANDLE pipe, bool one_line = false)
{
    std::string got;
    char bytes[256];
    DWORD n;
    while (ReadFile(pipe, bytes, sizeof bytes, &n, nullptr) && n > 0) {
        got.append(bytes, n);
        if (one_line && got.find('\n') != std::string::npos) {
            break;
        }
    }
    return got;
}

TEST(StdStreams, EachStreamGetsItsLineAndItExits0AfterTheWait)
{
    auto start = Clock::now();
    Pipe in, out, err; // its input stays open, never written: it must not wait for it
    Child child(in.read.get(), out.write.get(), err.write.get(), start + give_up);
    out.write.close(); // the child's copies are all that hold them open
    err.write.close();
    ASSERT_TRUE(child.started());
    // Standard error is drained on a thread of its own, so that neither
    // stream waits for the other to be read.
    auto cerr_read = std::async(std::launch::async, [pipe = err.read.get()] { return read_from(pipe); });
    std::string cout_got = read_from(out.read.get());
    std::string cerr_got = cerr_read.get();
    auto status = child.end();
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_FALSE(child.gave_up()) << "still running or its pipes open after " << give_up.count() << " ms: killed";
    EXPECT_EQ(cout_got, "std::cout\r\n");
    EXPECT_EQ(cerr_got, "std::cerr\r\n");
    EXPECT_EQ(status, 0u) << "exit code";
    EXPECT_TRUE(least <= took && took <= most) << "took " << took.count() << " ms";
}

TEST(StdStreams, OnePipeForBothStreamsGetsTheCoutLineFirst)
{
    auto start = Clock::now();
    Pipe both;
    Child child(nullptr, both.write.get(), both.write.get(), start + give_up);
    both.write.close();
    ASSERT_TRUE(child.started());
    std::string got = read_from(both.read.get());
    child.end();
    ASSERT_FALSE(child.gave_up()) << "still running or its pipe open after " << give_up.count() << " ms: killed";
    EXPECT_EQ(got, "std::cout\r\nstd::cerr\r\n");
}

TEST(StdStreams, TerminateDuringTheWaitEndsItAtOnce)
{
    auto start = Clock::now();
    Pipe err;
    Child child(nullptr, nullptr, err.write.get(), start + give_up);
    err.write.close();
    ASSERT_TRUE(child.started());
    std::string got = read_from(err.read.get(), true);
    ASSERT_FALSE(child.gave_up()) << "no cerr line within " << give_up.count() << " ms: killed";
    ASSERT_EQ(got, "std::cerr\r\n"); // both lines are out: the wait has begun
    auto sent = Clock::now();
    child.terminate(1);
    auto status = child.end_within(ends_within);
    auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(status) << "still running " << ends_within.count() << " ms after it was terminated";
    EXPECT_LE(took, ends_within) << "ended " << took.count() << " ms after it was terminated";
    EXPECT_EQ(*status, 1u) << "not TerminateProcess's status";
}

} // namespace
