// The Windows side of platform.hpp: CreateProcess with explicit standard
// handles, watched with PeekNamedPipe and WaitForSingleObject.
#include "platform.hpp"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <windows.h>

const char* const line_end = "\r\n";

const std::vector<std::string> folder_variables
    = {"HOME", "TMPDIR", "TEMP", "TMP", "USERPROFILE", "APPDATA", "LOCALAPPDATA"};

// Under Wine a start loads the Windows system DLLs and registers with the
// Wine server, which takes a few hundred ms on a loaded machine
// (doc/records.md, "Measured spreads").
const double start_and_end_ms = 1000;

const std::vector<std::pair<Needs, const char*>> lacking = {
    {Needs::console_event, "under Wine a console control event cannot reach a process without a console"},
    {Needs::posix_signals, "Windows has no hang-up, quit, stop or continue to send a process"},
    {Needs::signal_settings, "Windows has no signal a parent can leave ignored or blocked for its child"},
    {Needs::terminal, "a POSIX terminal has no Windows counterpart"},
    {Needs::full_device, "Windows has no always-full device or per-process file size limit to arrange"},
    {Needs::size_limit, "Windows has no always-full device or per-process file size limit to arrange"},
};

namespace {

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty()) {
        return {};
    }
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// Quotes one argument so that the runtime's command-line parser gives it back unchanged.
std::wstring quote(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
}

// Handles the parent opens for one run, all closed when the run is over.
struct Handles {
    std::vector<HANDLE> open;
    ~Handles()
    {
        for (HANDLE h : open) {
            CloseHandle(h);
        }
    }
    HANDLE keep(HANDLE h)
    {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) {
            open.push_back(h);
        }
        return h;
    }
    void drop(HANDLE h)
    {
        for (HANDLE& o : open) {
            if (o == h) {
                CloseHandle(o);
                o = nullptr;
            }
        }
        open.erase(std::remove(open.begin(), open.end(), nullptr), open.end());
    }
};

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

HANDLE open_device(Handles& hs, DWORD access)
{
    return hs.keep(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A file that goes away with its last handle, read back after the child is gone.
HANDLE temp_file(Handles& hs)
{
    static int serial = 0;
    std::wstring name
        = L"std-streams-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L".tmp";
    return hs.keep(
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            &inheritable, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

std::string read_back(HANDLE file)
{
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) {
        bytes.append(buf, n);
    }
    return bytes;
}

// Makes a pipe whose child end (read or write) is inheritable and whose parent end is not.
bool make_pipe(Handles& hs, HANDLE& read, HANDLE& write)
{
    if (!CreatePipe(&read, &write, &inheritable, 0)) {
        return false;
    }
    hs.keep(read);
    hs.keep(write);
    return true;
}

void private_to_parent(HANDLE h)
{
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
}

struct End {
    HANDLE child = INVALID_HANDLE_VALUE;
    HANDLE reader = nullptr; // pipe the parent reads live
    HANDLE file = nullptr; // file the parent reads back
};

struct Plan {
    End in, out, err;
    HANDLE held_writer = nullptr;
    HANDLE writer = nullptr; // writes to a written pipe
};

std::string arrange_stream(Handles& hs, Plan& plan, Stream kind, End& end, bool is_input)
{
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    switch (kind) {
    case Stream::null_device:
        end.child = open_device(hs, is_input ? GENERIC_READ : GENERIC_WRITE);
        break;
    case Stream::file:
        end.child = end.file = temp_file(hs);
        break;
    case Stream::shared_file:
        if (&end == &plan.err && plan.out.file != nullptr) {
            end.child = plan.out.child;
        } else {
            end.child = end.file = temp_file(hs);
        }
        break;
    case Stream::shared_pipe:
        if (&end == &plan.err && plan.out.reader != nullptr) {
            end.child = plan.out.child;
            break;
        }
        [[fallthrough]];
    case Stream::pipe:
        if (!make_pipe(hs, r, w)) {
            return "CreatePipe";
        }
        private_to_parent(r);
        end.reader = r;
        end.child = w;
        break;
    case Stream::held_pipe: {
        if (!make_pipe(hs, r, w)) {
            return "CreatePipe";
        }
        private_to_parent(w);
        DWORD n = 0;
        WriteFile(w, held_input, static_cast<DWORD>(std::strlen(held_input)), &n, nullptr);
        end.child = end.reader = r;
        plan.held_writer = w;
        break;
    }
    case Stream::written_pipe:
        if (!make_pipe(hs, r, w)) {
            return "CreatePipe";
        }
        private_to_parent(w);
        end.child = r;
        plan.writer = w;
        break;
    case Stream::broken_pipe:
        if (!make_pipe(hs, r, w)) {
            return "CreatePipe";
        }
        hs.drop(r);
        end.child = w;
        break;
    case Stream::closed:
        end.child = INVALID_HANDLE_VALUE;
        return "";
    case Stream::null_handle:
        end.child = nullptr;
        return "";
    case Stream::read_only:
        end.child = open_device(hs, GENERIC_READ);
        break;
    case Stream::full_device:
    case Stream::size_limit:
    case Stream::terminal:
        return "no Windows counterpart";
    }
    if (end.child == INVALID_HANDLE_VALUE || end.child == nullptr) {
        return "error " + std::to_string(GetLastError());
    }
    return "";
}

// Whether a file the child writes has grown.
bool grown(HANDLE file, LONGLONG& size)
{
    LARGE_INTEGER now{};
    if (file != nullptr && GetFileSizeEx(file, &now) && now.QuadPart > size) {
        size = now.QuadPart;
        return true;
    }
    return false;
}

// The parent's environment with `setup.environment` set over it, or that
// alone, as the zero-separated block CreateProcessW takes.
std::wstring environment_block(const Setup& setup)
{
    std::vector<std::wstring> variables;
    if (!setup.own_environment) {
        wchar_t* parent = GetEnvironmentStringsW();
        for (const wchar_t* v = parent; *v != L'\0'; v += std::wcslen(v) + 1) {
            std::wstring variable = v;
            std::wstring name = variable.substr(0, variable.find(L'=', 1) + 1);
            bool replaced = false;
            for (const std::string& e : setup.environment) {
                replaced = replaced || _wcsnicmp(wide(e).c_str(), name.c_str(), name.size()) == 0;
            }
            if (!replaced) {
                variables.push_back(variable);
            }
        }
        FreeEnvironmentStringsW(parent);
    }
    for (const std::string& e : setup.environment) {
        variables.push_back(wide(e));
    }
    std::wstring block;
    for (const std::wstring& v : variables) {
        block += v;
        block += L'\0';
    }
    // An empty block is two zeros too.
    return block.empty() ? std::wstring(2, L'\0') : block + L'\0';
}

// Under Wine a file's last write and a process's exit are recorded by the
// Linux clock, to the microsecond, and Sleep never ends early. Windows itself
// keeps both to its clock tick (15.6 ms) and may end a Sleep up to a tick
// early: not measured here, so there the records are not used.
const bool exact_records = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;

// TerminateProcess is the termination request a Windows parent can send to a
// process without a console (Python's terminate, Go's and Rust's kill all call
// it with 1); the process ends with the code it was given.
constexpr UINT terminate_code = 1;

class WindowsChild : public Child {
public:
    explicit WindowsChild(const Setup& setup)
        : setup_(setup)
    {
    }

    std::string arrange()
    {
        std::string failed = arrange_stream(hs_, plan_, setup_.in, plan_.in, true);
        failed = failed.empty() ? arrange_stream(hs_, plan_, setup_.out, plan_.out, false) : failed;
        return failed.empty() ? arrange_stream(hs_, plan_, setup_.err, plan_.err, false) : failed;
    }

    bool start(const std::string& exe, std::string& error) override
    {
        std::wstring program = wide(exe);
        std::wstring command = quote(program);
        for (const std::string& a : setup_.args) {
            command += L" " + quote(wide(a));
        }
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = plan_.in.child;
        si.hStdOutput = plan_.out.child;
        si.hStdError = plan_.err.child;
        PROCESS_INFORMATION pi{};
        std::wstring environment = environment_block(setup_);
        std::wstring folder = wide(setup_.folder);
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                environment.data(), folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            error = "cannot run " + exe + ": error " + std::to_string(GetLastError());
            return false;
        }
        CloseHandle(pi.hThread);
        process_ = hs_.keep(pi.hProcess);
        // The parent keeps only its own ends, so a pipe's end of file means
        // the child, and all it started, is gone.
        for (End* end : {&plan_.in, &plan_.out, &plan_.err}) {
            if (end->child != plan_.in.reader && end->child != plan_.out.file && end->child != plan_.err.file) {
                hs_.drop(end->child);
            }
        }
        readers_[0] = plan_.out.reader;
        readers_[1] = plan_.err.reader;
        return true;
    }

    void idle(double ms) override
    {
        // An anonymous pipe cannot be waited on; the child's end can.
        if (!ended_) {
            WaitForSingleObject(process_, static_cast<DWORD>(ms));
        } else {
            Sleep(static_cast<DWORD>(ms));
        }
    }

    bool grown(int i) override { return ::grown(i == 0 ? plan_.out.file : plan_.err.file, sizes_[i]); }

    bool piped(int i) const override { return readers_[i] != nullptr; }

    long read(int i, std::string& into) override
    {
        DWORD waiting = 0;
        if (!PeekNamedPipe(readers_[i], nullptr, 0, nullptr, &waiting, nullptr)) {
            readers_[i] = nullptr; // the child's end is closed and the pipe drained
            return 0;
        }
        std::string bytes(waiting, '\0');
        DWORD n = 0;
        if (waiting > 0 && !ReadFile(readers_[i], bytes.data(), waiting, &n, nullptr)) {
            readers_[i] = nullptr;
            return 0;
        }
        into.append(bytes, 0, n);
        return n > 0 ? static_cast<long>(n) : -1;
    }

    bool reaped(std::string& ended) override
    {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        ended = "exit status " + std::to_string(code);
        ended_ = true;
        return true;
    }

    void send(Signal signal) override
    {
        if (signal == Signal::terminate) {
            TerminateProcess(process_, terminate_code);
        }
    }

    void kill() override
    {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        ended_ = true;
    }

    std::string write_input() override
    {
        DWORD size = static_cast<DWORD>(std::strlen(held_input));
        DWORD n = 0;
        if (!WriteFile(plan_.writer, held_input, size, &n, nullptr)) {
            return "error " + std::to_string(GetLastError());
        }
        return n == size ? "written" : "written in part";
    }

    std::string read_back(int i) override
    {
        HANDLE file = i == 0 ? plan_.out.file : plan_.err.file;
        return file != nullptr ? ::read_back(file) : "";
    }

    double recorded_wait_ms(int i) override
    {
        HANDLE file = i == 0 ? plan_.out.file : plan_.err.file;
        FILETIME written{}, created{}, exited{}, kernel{}, user{};
        if (!exact_records || file == nullptr || !GetFileTime(file, nullptr, nullptr, &written)
            || !GetProcessTimes(process_, &created, &exited, &kernel, &user)) {
            return -1;
        }
        auto ticks
            = [](const FILETIME& t) { return (static_cast<LONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return static_cast<double>(ticks(exited) - ticks(written)) / 10000; // FILETIME counts 100 ns
    }

    std::string unread_input() override
    {
        if (plan_.held_writer == nullptr) {
            return "";
        }
        DWORD left = 0;
        PeekNamedPipe(plan_.in.reader, nullptr, 0, nullptr, &left, nullptr);
        std::string bytes(left, '\0');
        DWORD n = 0;
        if (left > 0 && ReadFile(plan_.in.reader, bytes.data(), left, &n, nullptr)) {
            bytes.resize(n);
        }
        return bytes;
    }

private:
    const Setup& setup_;
    Handles hs_;
    Plan plan_;
    HANDLE process_ = nullptr;
    bool ended_ = false;
    HANDLE readers_[2] = {nullptr, nullptr};
    LONGLONG sizes_[2] = {0, 0};
};

} // namespace

std::string killed_by(Signal signal)
{
    return signal == Signal::terminate ? "exit status " + std::to_string(terminate_code) : "exit status 0";
}

std::unique_ptr<Child> arrange(const Setup& setup, std::string& error)
{
    auto child = std::make_unique<WindowsChild>(setup);
    error = child->arrange();
    if (!error.empty()) {
        return nullptr;
    }
    return child;
}
