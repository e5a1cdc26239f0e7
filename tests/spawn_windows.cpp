// The Windows side of spawn.hpp: CreateProcess with explicit standard handles.
#include "spawn.hpp"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <windows.h>

const char* const line_end = "\r\n";

const std::vector<std::string> folder_variables
    = {"HOME", "TMPDIR", "TEMP", "TMP", "USERPROFILE", "APPDATA", "LOCALAPPDATA"};

// Under Wine a start loads the Windows system DLLs and registers with the
// Wine server: up to 318 ms seen on 2 loaded cores, 16 cases at once.
const double start_and_end_ms = 1000;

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
};

std::string arrange(Handles& hs, Plan& plan, Stream kind, End& end, bool is_input)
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

// Reads what a pipe holds into `into`, never waiting for more, so that
// neither pipe can stall the other: more than 0 when bytes came, 0 once the
// child's end is closed and drained.
long drain(HANDLE pipe, Capture& into)
{
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
        return 0;
    }
    std::string bytes(waiting, '\0');
    DWORD n = 0;
    if (waiting > 0 && !ReadFile(pipe, bytes.data(), waiting, &n, nullptr)) {
        return 0;
    }
    into.bytes.append(bytes, 0, n);
    return n > 0 ? static_cast<long>(n) : -1;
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

} // namespace

// TerminateProcess is the termination request a Windows parent can send to a
// process without a console (Python's terminate, Go's and Rust's kill all call
// it with 1); the process ends with the code it was given.
constexpr UINT terminate_code = 1;

std::string ended_by(Interrupt interrupt)
{
    return interrupt == Interrupt::terminate ? "exit status " + std::to_string(terminate_code) : "exit status 0";
}

std::string unsupported(const Setup& setup)
{
    if (setup.interrupt == Interrupt::interrupt) {
        return "under Wine a console control event cannot reach a process without a console";
    }
    if (setup.interrupt == Interrupt::hang_up || setup.interrupt == Interrupt::quit
        || setup.interrupt == Interrupt::stop_and_continue) {
        return "Windows has no hang-up, quit, stop or continue to send a process";
    }
    for (Stream s : {setup.in, setup.out, setup.err}) {
        if (s == Stream::full_device || s == Stream::size_limit) {
            return "Windows has no always-full device or per-process file size limit to arrange";
        }
        if (s == Stream::terminal) {
            return "a POSIX terminal has no Windows counterpart";
        }
    }
    return "";
}

Outcome run(const std::string& exe, const Setup& setup, double limit_ms)
{
    Outcome got;
    Handles hs;
    Plan plan;
    std::string failed = arrange(hs, plan, setup.in, plan.in, true);
    failed = failed.empty() ? arrange(hs, plan, setup.out, plan.out, false) : failed;
    failed = failed.empty() ? arrange(hs, plan, setup.err, plan.err, false) : failed;
    if (!failed.empty()) {
        got.start_error = "cannot arrange a stream: " + failed;
        return got;
    }

    std::wstring program = wide(exe);
    std::wstring command = quote(program);
    for (const std::string& a : setup.args) {
        command += L" " + quote(wide(a));
    }

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = plan.in.child;
    si.hStdOutput = plan.out.child;
    si.hStdError = plan.err.child;
    PROCESS_INFORMATION pi{};
    std::wstring environment = environment_block(setup);
    std::wstring folder = wide(setup.folder);
    Looks looks(setup);
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
            environment.data(), folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
        got.start_error = "cannot run " + exe + ": error " + std::to_string(GetLastError());
        return got;
    }
    CloseHandle(pi.hThread);
    hs.keep(pi.hProcess);

    // The parent keeps only its own ends, so a pipe's end of file means the child is gone.
    for (End* end : {&plan.in, &plan.out, &plan.err}) {
        if (end->child != plan.in.reader && end->child != plan.out.file && end->child != plan.err.file) {
            hs.drop(end->child);
        }
    }
    // Files and pipes are looked at every few milliseconds, to see when the
    // lines arrive.
    HANDLE readers[2] = {plan.out.reader, plan.err.reader};
    HANDLE files[2] = {plan.out.file, plan.err.file};
    Capture* captures[2] = {&got.out, &got.err};
    LONGLONG sizes[2] = {0, 0};
    while (!got.end.seen() || readers[0] != nullptr || readers[1] != nullptr) {
        looks.begin();
        for (int i = 0; i < 2; ++i) {
            if (grown(files[i], sizes[i])) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, captures[1 - i]->last_byte.seen());
            }
            long n = readers[i] != nullptr ? drain(readers[i], *captures[i]) : -1;
            if (n > 0) {
                captures[i]->last_byte = looks.noted(Away::as_lines_come, captures[1 - i]->last_byte.seen());
            } else if (n == 0) {
                readers[i] = nullptr;
                captures[i]->closed = looks.noted();
            }
        }
        // A termination request goes once both lines have arrived.
        double lines_ms = std::max(got.out.last_byte.by_ms, got.err.last_byte.by_ms);
        if (setup.interrupt == Interrupt::terminate && got.interrupt_ms < 0 && lines_ms >= 0
            && looks.now() >= lines_ms + interrupt_after_ms) {
            TerminateProcess(pi.hProcess, terminate_code);
            got.interrupt_ms = looks.now();
        }
        if (looks.now() > limit_ms) {
            if (!got.end.seen()) {
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, INFINITE);
                got.ended = "still running after " + std::to_string(static_cast<long>(limit_ms)) + " ms, killed";
                got.end = looks.noted();
            }
            break;
        }
        if (!got.end.seen() && WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) {
            got.end = looks.noted(Away::as_it_ends);
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            got.ended = "exit status " + std::to_string(code);
        } else if (got.end.seen()) {
            Sleep(2);
        }
    }

    if (plan.out.file != nullptr) {
        got.out.bytes = read_back(plan.out.file);
    }
    if (plan.err.file != nullptr) {
        got.err.bytes = read_back(plan.err.file);
    }
    if (plan.held_writer != nullptr) {
        DWORD left = 0;
        PeekNamedPipe(plan.in.reader, nullptr, 0, nullptr, &left, nullptr);
        std::string bytes(left, '\0');
        DWORD n = 0;
        if (left > 0 && ReadFile(plan.in.reader, bytes.data(), left, &n, nullptr)) {
            bytes.resize(n);
        }
        got.unread_input = bytes;
    }
    return got;
}
