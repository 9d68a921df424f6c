#include "ProcessDumper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/procfs.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kivo {

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint64_t kStackBelowSp = 128;
constexpr uint64_t kStackBytes = 256 * 1024;

uint64_t pageDown(uint64_t a) { return a & ~(kPage - 1); }
uint64_t pageUp(uint64_t a) { return (a + kPage - 1) & ~(kPage - 1); }

std::string readSmallFile(const std::string& path, size_t limit = 1 << 20)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[4096];
    ssize_t n;
    while (out.size() < limit && (n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

// The registers of the interrupted code, from the signal frame's context;
// segment and base registers, which the context does not hold in full, come
// from what ptrace saw.
void regsFromContext(const ucontext_t& uc, const user_regs_struct* seen, user_regs_struct* r)
{
    if (seen)
        *r = *seen;
    else
        std::memset(r, 0, sizeof *r);
    const greg_t* g = uc.uc_mcontext.gregs;
    r->r8 = g[REG_R8];
    r->r9 = g[REG_R9];
    r->r10 = g[REG_R10];
    r->r11 = g[REG_R11];
    r->r12 = g[REG_R12];
    r->r13 = g[REG_R13];
    r->r14 = g[REG_R14];
    r->r15 = g[REG_R15];
    r->rdi = g[REG_RDI];
    r->rsi = g[REG_RSI];
    r->rbp = g[REG_RBP];
    r->rbx = g[REG_RBX];
    r->rdx = g[REG_RDX];
    r->rax = g[REG_RAX];
    r->rcx = g[REG_RCX];
    r->rsp = g[REG_RSP];
    r->rip = g[REG_RIP];
    r->eflags = g[REG_EFL];
    r->cs = static_cast<uint64_t>(g[REG_CSGSFS]) & 0xffff;
    r->orig_rax = static_cast<unsigned long long>(-1);
    if (!seen)
        r->ss = 0x2b;
}

struct Piece {
    uint64_t start = 0, end = 0;
    uint32_t flags = 0;  // PF_R | PF_W | PF_X
    std::vector<char> data;
};

// Chooses page ranges inside readable mappings within a byte budget.
class MemoryPlan {
public:
    MemoryPlan(const std::vector<ProcessDumper::Mapping>& maps, uint64_t budget) : m_maps(maps), m_budget(budget) {}

    // Adds [lo, hi) clipped to readable mappings; whatever is already
    // chosen is not counted twice. Stops at the budget.
    void Add(uint64_t lo, uint64_t hi)
    {
        lo = pageDown(lo);
        hi = pageUp(hi);
        for (size_t i = 0; i < m_maps.size() && lo < hi; ++i) {
            const auto& m = m_maps[i];
            if (!m.read || m.end <= lo || m.start >= hi)
                continue;
            addClipped(i, std::max(lo, m.start), std::min(hi, m.end));
        }
    }

    const std::vector<std::pair<size_t, std::pair<uint64_t, uint64_t>>>& Ranges() const { return m_ranges; }

private:
    void addClipped(size_t map, uint64_t lo, uint64_t hi)
    {
        // Subtract what is chosen already.
        std::vector<std::pair<uint64_t, uint64_t>> todo{{lo, hi}};
        for (const auto& r : m_ranges) {
            std::vector<std::pair<uint64_t, uint64_t>> next;
            for (auto [a, b] : todo) {
                const uint64_t s = r.second.first, e = r.second.second;
                if (e <= a || s >= b) {
                    next.emplace_back(a, b);
                    continue;
                }
                if (a < s)
                    next.emplace_back(a, s);
                if (e < b)
                    next.emplace_back(e, b);
            }
            todo.swap(next);
        }
        for (auto [a, b] : todo) {
            if (m_used >= m_budget)
                return;
            b = std::min(b, a + (m_budget - m_used));
            if (b <= a)
                continue;
            m_used += b - a;
            m_ranges.push_back({map, {a, b}});
        }
    }

    const std::vector<ProcessDumper::Mapping>& m_maps;
    uint64_t m_budget;
    uint64_t m_used = 0;
    std::vector<std::pair<size_t, std::pair<uint64_t, uint64_t>>> m_ranges;
};

void appendNote(std::vector<char>& out, const char* name, uint32_t type, const void* desc, size_t size)
{
    Elf64_Nhdr h;
    h.n_namesz = static_cast<Elf64_Word>(std::strlen(name) + 1);
    h.n_descsz = static_cast<Elf64_Word>(size);
    h.n_type = type;
    const char* p = reinterpret_cast<const char*>(&h);
    out.insert(out.end(), p, p + sizeof h);
    out.insert(out.end(), name, name + h.n_namesz);
    out.resize((out.size() + 3) & ~size_t(3), 0);
    const char* d = static_cast<const char*>(desc);
    out.insert(out.end(), d, d + size);
    out.resize((out.size() + 3) & ~size_t(3), 0);
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ParseMapsLine(const std::string& line, ProcessDumper::Mapping* out)
{
    unsigned long long start = 0, end = 0, offset = 0, inode = 0;
    char perms[8] = {0};
    char dev[32] = {0};
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %31s %llu %n", &start, &end, perms, &offset, dev, &inode,
                    &consumed) < 6)
        return false;
    ProcessDumper::Mapping m;
    m.start = start;
    m.end = end;
    m.offset = offset;
    m.read = perms[0] == 'r';
    m.write = perms[1] == 'w';
    m.exec = perms[2] == 'x';
    if (consumed > 0 && static_cast<size_t>(consumed) <= line.size())
        m.path = line.substr(static_cast<size_t>(consumed));
    while (!m.path.empty() && (m.path.back() == '\n' || m.path.back() == ' '))
        m.path.pop_back();
    *out = m;
    return end > start;
}

ProcessDumper::ProcessDumper(pid_t pid) : m_pid(pid) {}

ProcessDumper::~ProcessDumper() { Detach(); }

bool ProcessDumper::StopAll(int timeoutMs)
{
    m_attached = true;
    std::set<pid_t> known;
    const std::string taskDir = "/proc/" + std::to_string(m_pid) + "/task";
    // Threads may start while we attach; look again until a pass finds none.
    for (int pass = 0; pass < 100; ++pass) {
        bool added = false;
        DIR* dir = ::opendir(taskDir.c_str());
        if (!dir)
            break;
        while (dirent* e = ::readdir(dir)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
            if (tid <= 0 || !known.insert(tid).second)
                continue;
            if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0)
                continue;
            ::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr);
            Thread t;
            t.tid = tid;
            m_threads.push_back(t);
            added = true;
        }
        ::closedir(dir);
        if (!added)
            break;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (Thread& t : m_threads) {
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(t.tid, &status, __WALL | WNOHANG);
            if (r == t.tid) {
                if (WIFSTOPPED(status)) {
                    t.stopped = true;
                    // A signal-delivery stop (not our interrupt): the signal
                    // is given back when the thread is let go.
                    if ((status >> 16) == 0 && WSTOPSIG(status) != SIGTRAP)
                        t.reinject = WSTOPSIG(status);
                }
                break;
            }
            if (r < 0 && errno != EINTR)
                break;
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!t.stopped)
            continue;
        t.haveRegs = ::ptrace(PTRACE_GETREGS, t.tid, nullptr, &t.regs) == 0;
        t.haveFp = ::ptrace(PTRACE_GETFPREGS, t.tid, nullptr, &t.fp) == 0;
    }
    char exe[4096];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(m_pid) + "/exe").c_str(), exe, sizeof exe - 1);
    if (n > 0)
        m_exe.assign(exe, static_cast<size_t>(n));
    readMaps();
    return std::any_of(m_threads.begin(), m_threads.end(), [](const Thread& t) { return t.stopped; });
}

void ProcessDumper::readMaps()
{
    m_maps.clear();
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/maps");
    std::string line;
    while (std::getline(in, line)) {
        Mapping m;
        if (ParseMapsLine(line, &m))
            m_maps.push_back(m);
    }
}

void ProcessDumper::Detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    for (const Thread& t : m_threads) {
        if (t.stopped)
            ::ptrace(PTRACE_DETACH, t.tid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(t.reinject)));
    }
    // Threads that never stopped are let go when this program ends.
}

bool ProcessDumper::WriteCore(const std::string& path, const crash::CrashRecord& record, uint64_t limitBytes,
                              std::string* error)
{
    const pid_t crashingTid = record.tid;
    // Thread order: the crashing thread first.
    std::vector<const Thread*> order;
    const Thread* crashing = nullptr;
    for (const Thread& t : m_threads) {
        if (t.tid == crashingTid)
            crashing = &t;
        else if (t.stopped && t.haveRegs)
            order.push_back(&t);
    }

    // Registers of the crashing thread at its fault.
    user_regs_struct crashRegs;
    regsFromContext(record.context, crashing && crashing->haveRegs ? &crashing->regs : nullptr, &crashRegs);
    user_fpregs_struct crashFp{};
    bool crashHaveFp = false;
    if (record.hasFpregs) {
        std::memcpy(&crashFp, record.fpregs, sizeof crashFp);
        crashHaveFp = true;
    } else if (crashing && crashing->haveFp) {
        crashFp = crashing->fp;
        crashHaveFp = true;
    }

    // Notes.
    std::vector<char> notes;
    auto prstatus = [&](pid_t tid, const user_regs_struct& regs, bool fpValid, bool isCrashing) {
        elf_prstatus st;
        std::memset(&st, 0, sizeof st);
        st.pr_pid = tid;
        st.pr_ppid = 0;
        st.pr_pgrp = m_pid;
        if (isCrashing) {
            st.pr_info.si_signo = record.signal;
            st.pr_info.si_code = record.info.si_code;
            st.pr_cursig = static_cast<short>(record.signal);
        }
        static_assert(sizeof(st.pr_reg) == sizeof(user_regs_struct), "register layout");
        std::memcpy(&st.pr_reg, &regs, sizeof regs);
        st.pr_fpvalid = fpValid ? 1 : 0;
        appendNote(notes, "CORE", NT_PRSTATUS, &st, sizeof st);
    };
    std::vector<Mapping> files;
    for (const Mapping& m : m_maps) {
        if (!m.path.empty() && m.path[0] == '/')
            files.push_back(m);
    }

    prstatus(crashingTid, crashRegs, crashHaveFp, true);
    {
        elf_prpsinfo ps;
        std::memset(&ps, 0, sizeof ps);
        ps.pr_pid = m_pid;
        ps.pr_sname = 'R';
        std::string comm = readSmallFile("/proc/" + std::to_string(m_pid) + "/comm", 64);
        while (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        std::strncpy(ps.pr_fname, comm.c_str(), sizeof ps.pr_fname - 1);
        std::string args = readSmallFile("/proc/" + std::to_string(m_pid) + "/cmdline", sizeof ps.pr_psargs);
        std::replace(args.begin(), args.end(), '\0', ' ');
        std::strncpy(ps.pr_psargs, args.c_str(), sizeof ps.pr_psargs - 1);
        appendNote(notes, "CORE", NT_PRPSINFO, &ps, sizeof ps);
    }
    appendNote(notes, "CORE", NT_SIGINFO, &record.info, sizeof record.info);
    {
        const std::string auxv = readSmallFile("/proc/" + std::to_string(m_pid) + "/auxv");
        if (!auxv.empty())
            appendNote(notes, "CORE", NT_AUXV, auxv.data(), auxv.size());
    }
    {
        std::vector<char> nt;
        auto put = [&nt](uint64_t v) {
            const char* p = reinterpret_cast<const char*>(&v);
            nt.insert(nt.end(), p, p + 8);
        };
        put(files.size());
        put(kPage);
        for (const Mapping& m : files) {
            put(m.start);
            put(m.end);
            put(m.offset / kPage);
        }
        for (const Mapping& m : files)
            nt.insert(nt.end(), m.path.c_str(), m.path.c_str() + m.path.size() + 1);
        appendNote(notes, "CORE", NT_FILE, nt.data(), nt.size());
    }
    if (crashHaveFp)
        appendNote(notes, "CORE", NT_FPREGSET, &crashFp, sizeof crashFp);
    for (const Thread* t : order) {
        prstatus(t->tid, t->regs, t->haveFp, false);
        if (t->haveFp)
            appendNote(notes, "CORE", NT_FPREGSET, &t->fp, sizeof t->fp);
    }

    // Memory, in order of value.
    const uint64_t fixed = sizeof(Elf64_Ehdr) + notes.size() + 4 * kPage;
    const uint64_t budget = limitBytes > fixed ? limitBytes - fixed : 0;
    MemoryPlan plan(m_maps, budget);
    auto stackOf = [&plan](uint64_t sp) {
        const uint64_t lo = sp > kStackBelowSp ? sp - kStackBelowSp : 0;
        plan.Add(lo, lo + kStackBytes);
    };
    stackOf(crashRegs.rsp);
    for (const Thread* t : order)
        stackOf(t->regs.rsp);

    const int mem = ::open(("/proc/" + std::to_string(m_pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    auto readMem = [mem](uint64_t addr, void* buf, size_t size) {
        return mem >= 0 && ::pread(mem, buf, size, static_cast<off_t>(addr)) == static_cast<ssize_t>(size);
    };

    // Headers and note segments of mapped ELF files, and their writable
    // segments (the data, and the anonymous zero-filled part just after it).
    std::set<std::string> elfPaths;
    for (const Mapping& m : m_maps) {
        if (m.offset != 0 || m.path.empty() || m.path[0] != '/' || !m.read)
            continue;
        Elf64_Ehdr eh;
        if (!readMem(m.start, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
            eh.e_ident[EI_CLASS] != ELFCLASS64)
            continue;
        elfPaths.insert(m.path);
        plan.Add(m.start, m.start + kPage);
        if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0 || eh.e_phnum > 256)
            continue;
        std::vector<Elf64_Phdr> ph(eh.e_phnum);
        if (!readMem(m.start + eh.e_phoff, ph.data(), ph.size() * sizeof(Elf64_Phdr)))
            continue;
        uint64_t firstLoad = UINT64_MAX;
        for (const auto& p : ph) {
            if (p.p_type == PT_LOAD)
                firstLoad = std::min<uint64_t>(firstLoad, pageDown(p.p_vaddr));
        }
        if (firstLoad == UINT64_MAX)
            continue;
        const uint64_t bias = m.start - firstLoad;
        for (const auto& p : ph) {
            if (p.p_type == PT_NOTE)
                plan.Add(bias + p.p_vaddr, bias + p.p_vaddr + p.p_memsz);
        }
    }
    // The faulting page.
    const int sig = record.signal;
    if (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) {
        const uint64_t addr = reinterpret_cast<uint64_t>(record.info.si_addr);
        plan.Add(addr, addr + 1);
    }
    for (size_t i = 0; i < m_maps.size(); ++i) {
        const Mapping& m = m_maps[i];
        if (!m.write || !m.read)
            continue;
        bool ofElf = elfPaths.count(m.path) > 0;
        if (!ofElf && m.path.empty() && i > 0) {
            const Mapping& prev = m_maps[i - 1];
            ofElf = prev.end == m.start && prev.write && elfPaths.count(prev.path) > 0;
        }
        if (ofElf)
            plan.Add(m.start, m.end);
    }

    // Read what was chosen; unreadable pages are dropped.
    std::vector<Piece> pieces;
    auto ranges = plan.Ranges();
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    for (const auto& r : ranges) {
        const Mapping& m = m_maps[r.first];
        const uint32_t flags = (m.read ? PF_R : 0) | (m.write ? PF_W : 0) | (m.exec ? PF_X : 0);
        for (uint64_t a = r.second.first; a < r.second.second;) {
            // Whole range at once when possible, page by page otherwise.
            uint64_t len = r.second.second - a;
            std::vector<char> buf(len);
            if (!readMem(a, buf.data(), len)) {
                len = kPage;
                buf.resize(len);
                if (!readMem(a, buf.data(), len)) {
                    a += kPage;
                    continue;
                }
            }
            if (!pieces.empty() && pieces.back().end == a && pieces.back().flags == flags) {
                pieces.back().data.insert(pieces.back().data.end(), buf.begin(), buf.end());
                pieces.back().end += len;
            } else {
                Piece p;
                p.start = a;
                p.end = a + len;
                p.flags = flags;
                p.data.swap(buf);
                pieces.push_back(std::move(p));
            }
            a += len;
        }
    }
    if (mem >= 0)
        ::close(mem);

    // Layout: header, program headers, notes, then page-aligned memory.
    const size_t phnum = 1 + pieces.size();
    Elf64_Ehdr eh;
    std::memset(&eh, 0, sizeof eh);
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_ident[EI_OSABI] = ELFOSABI_NONE;
    eh.e_type = ET_CORE;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_phoff = sizeof(Elf64_Ehdr);
    eh.e_ehsize = sizeof(Elf64_Ehdr);
    eh.e_phentsize = sizeof(Elf64_Phdr);
    eh.e_phnum = static_cast<Elf64_Half>(phnum);

    std::vector<Elf64_Phdr> ph(phnum);
    uint64_t offset = sizeof(Elf64_Ehdr) + phnum * sizeof(Elf64_Phdr);
    std::memset(ph.data(), 0, ph.size() * sizeof(Elf64_Phdr));
    ph[0].p_type = PT_NOTE;
    ph[0].p_offset = offset;
    ph[0].p_filesz = notes.size();
    ph[0].p_align = 4;
    offset = pageUp(offset + notes.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        Elf64_Phdr& p = ph[i + 1];
        p.p_type = PT_LOAD;
        p.p_flags = pieces[i].flags;
        p.p_offset = offset;
        p.p_vaddr = pieces[i].start;
        p.p_filesz = p.p_memsz = pieces[i].end - pieces[i].start;
        p.p_align = kPage;
        offset += p.p_filesz;
    }

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, &eh, sizeof eh) && writeAll(fd, ph.data(), ph.size() * sizeof(Elf64_Phdr)) &&
              writeAll(fd, notes.data(), notes.size());
    const std::vector<char> pad(kPage, 0);
    const uint64_t written = sizeof eh + ph.size() * sizeof(Elf64_Phdr) + notes.size();
    ok = ok && writeAll(fd, pad.data(), pageUp(written) - written);
    for (const Piece& p : pieces) {
        if (!ok)
            break;
        ok = writeAll(fd, p.data.data(), p.data.size());
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    m_coreBytes = offset;
    return true;
}

}  // namespace kivo
