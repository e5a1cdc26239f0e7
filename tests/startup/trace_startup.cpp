// Runs a static x86-64 program one instruction at a time and prints the
// functions it executes, each once, in the order it first enters them: the
// profile the linker lays the program out by.
//
//   std-streams-trace [--as VENDOR] EXE
//
// EXE must keep its symbol table. With --as, every CPUID instruction answers
// with VENDOR (GenuineIntel, AuthenticAMD) as the processor's maker, so that
// one machine also runs the other maker's start-up paths. The program runs
// with an empty environment and its output on /dev/null. Exits 0 when the
// program exited 0, 3 when this system does not let it trace (the reason on
// standard error), 1 otherwise.
#include <algorithm>
#include <cerrno>
#include <cpuid.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what, int status = 1)
{
    std::fprintf(stderr, "std-streams-trace: %s\n", what.c_str());
    std::exit(status);
}

struct Function {
    uint64_t start, end;
    std::string name;
};

// The program's functions by address, and the span of its image.
struct Image {
    std::vector<Function> functions;
    uint64_t entry = 0, low = UINT64_MAX, high = 0;
};

// Where several names share an address, the one a reader knows is kept:
// the one with the fewest leading underscores, then the shortest, then the
// first by name; so that every profile names a function alike. (A static
// link makes the C library's own names local, so binding says little.)
bool preferred(const std::string& a, const std::string& b)
{
    auto rank = [](const std::string& name) { return std::make_tuple(name.find_first_not_of('_'), name.size(), name); };
    return rank(a) < rank(b);
}

Image read_image(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        fail("cannot read " + path);
    }
    auto at = [&](uint64_t offset, uint64_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset) {
            fail(path + " is cut short");
        }
        return bytes.data() + offset;
    };
    Elf64_Ehdr eh;
    std::memcpy(&eh, at(0, sizeof eh), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64
        || eh.e_machine != EM_X86_64) {
        fail(path + " is not an x86-64 ELF program");
    }
    Image image;
    image.entry = eh.e_entry;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, at(eh.e_phoff + uint64_t{i} * eh.e_phentsize, sizeof ph), sizeof ph);
        if (ph.p_type == PT_INTERP) {
            fail(path + " is not static: it starts in another program's code");
        }
        if (ph.p_type == PT_LOAD) {
            image.low = std::min(image.low, ph.p_vaddr);
            image.high = std::max(image.high, ph.p_vaddr + ph.p_memsz);
        }
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        std::memcpy(
            &sections[i], at(eh.e_shoff + uint64_t{i} * eh.e_shentsize, sizeof sections[i]), sizeof sections[i]);
    }
    std::unordered_map<uint64_t, std::pair<Elf64_Sym, std::string>> by_address;
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_SYMTAB || s.sh_link >= sections.size()) {
            continue;
        }
        const Elf64_Shdr& names = sections[s.sh_link];
        const char* strings = at(names.sh_offset, names.sh_size);
        for (uint64_t k = 0; k < s.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, at(s.sh_offset + k * sizeof sym, sizeof sym), sizeof sym);
            int type = ELF64_ST_TYPE(sym.st_info);
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_shndx == SHN_UNDEF || sym.st_size == 0
                || sym.st_name >= names.sh_size) {
                continue;
            }
            std::string name(strings + sym.st_name, strnlen(strings + sym.st_name, names.sh_size - sym.st_name));
            auto [it, added] = by_address.try_emplace(sym.st_value, sym, name);
            if (!added && preferred(name, it->second.second)) {
                it->second = {sym, name};
            }
        }
    }
    if (by_address.empty()) {
        fail(path + " has no symbol table to name its functions by");
    }
    for (auto& [address, named] : by_address) {
        image.functions.push_back({address, address + named.first.st_size, named.second});
    }
    std::sort(image.functions.begin(), image.functions.end(),
        [](const Function& a, const Function& b) { return a.start < b.start; });
    return image;
}

// The function that holds ADDRESS, or nullptr.
const Function* function_at(const Image& image, uint64_t address)
{
    auto after = std::upper_bound(image.functions.begin(), image.functions.end(), address,
        [](uint64_t a, const Function& f) { return a < f.start; });
    if (after == image.functions.begin()) {
        return nullptr;
    }
    const Function& f = *std::prev(after);
    return address < f.end ? &f : nullptr;
}

// CPUID as this processor answers it, with VENDOR as its maker where given.
void answer_cpuid(user_regs_struct& regs, const std::string& vendor)
{
    unsigned leaf = static_cast<unsigned>(regs.rax), subleaf = static_cast<unsigned>(regs.rcx);
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    if (leaf == 0 && !vendor.empty()) {
        std::memcpy(&b, vendor.data(), 4);
        std::memcpy(&d, vendor.data() + 4, 4);
        std::memcpy(&c, vendor.data() + 8, 4);
    }
    regs.rax = a;
    regs.rbx = b;
    regs.rcx = c;
    regs.rdx = d;
    regs.rip += 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string vendor, exe;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--as" && i + 1 < argc) {
            vendor = argv[++i];
        } else if (exe.empty()) {
            exe = a;
        } else {
            exe.clear();
            break;
        }
    }
    if (exe.empty() || (!vendor.empty() && vendor.size() != 12)) {
        fail("usage: std-streams-trace [--as VENDOR] EXE (VENDOR: 12 characters, e.g. GenuineIntel)", 2);
    }
    Image image = read_image(exe);

    pid_t pid = fork();
    if (pid < 0) {
        fail(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) {
            _exit(126);
        }
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(125);
        }
        char* child_argv[] = {exe.data(), nullptr};
        char* no_environment[] = {nullptr};
        execve(exe.c_str(), child_argv, no_environment);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        fail(std::string("waitpid: ") + std::strerror(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 125) {
        fail("ptrace is not permitted here", 3);
    }
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) {
        fail("cannot start " + exe);
    }
    // A static program starts at its own entry: that fixes where it was loaded.
    user_regs_struct regs{};
    if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) {
        kill(pid, SIGKILL);
        fail(std::string("ptrace is not permitted here: ") + std::strerror(errno), 3);
    }
    const uint64_t base = regs.rip - image.entry;
    // A tracer that stops early takes the program with it.
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_EXITKILL)) != 0) {
        kill(pid, SIGKILL);
        fail(std::string("ptrace: ") + std::strerror(errno));
    }

    std::vector<std::string> order;
    std::unordered_set<const Function*> entered;
    std::unordered_map<uint64_t, bool> is_cpuid; // read once for each address the program runs
    int signal_to_pass = 0;
    for (;;) {
        if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) {
            fail(std::string("ptrace: ") + std::strerror(errno));
        }
        // Addresses outside the image are the kernel's (the vDSO).
        uint64_t at = regs.rip - base;
        if (at >= image.low && at < image.high) {
            if (const Function* f = function_at(image, at); f && entered.insert(f).second) {
                order.push_back(f->name);
            }
            auto [known, added] = is_cpuid.try_emplace(regs.rip, false);
            if (added) {
                errno = 0;
                long word = ptrace(PTRACE_PEEKTEXT, pid, reinterpret_cast<void*>(regs.rip), nullptr);
                known->second = errno == 0 && (word & 0xffff) == 0xa20f;
            }
            if (known->second) {
                answer_cpuid(regs, vendor);
                if (ptrace(PTRACE_SETREGS, pid, nullptr, &regs) != 0) {
                    fail(std::string("ptrace: ") + std::strerror(errno));
                }
                continue;
            }
        }
        if (ptrace(PTRACE_SINGLESTEP, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_to_pass))) != 0) {
            fail(std::string("ptrace: ") + std::strerror(errno));
        }
        signal_to_pass = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                fail(std::string("waitpid: ") + std::strerror(errno));
            }
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (WSTOPSIG(status) != SIGTRAP) {
            signal_to_pass = WSTOPSIG(status);
        }
    }
    for (const std::string& name : order) {
        std::printf("%s\n", name.c_str());
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(exe + " did not exit with status 0");
    }
    return 0;
}
