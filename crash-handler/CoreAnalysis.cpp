#include "CoreAnalysis.h"

#include <elfutils/libdwfl.h>
#include <gelf.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kivo {

namespace {

struct Walk {
    Dwfl* dwfl = nullptr;
    CoreReport* report = nullptr;
    int maxFrames = 64;
};

std::string hex(const unsigned char* bytes, int n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

int onModule(Dwfl_Module* mod, void**, const char* name, Dwarf_Addr start, void* arg)
{
    auto* report = static_cast<CoreReport*>(arg);
    CoreModule m;
    Dwarf_Addr end = 0;
    const char* mainfile = nullptr;
    dwfl_module_info(mod, nullptr, nullptr, &end, nullptr, nullptr, &mainfile, nullptr);
    m.path = name ? name : "";
    m.start = start;
    m.end = end;
    const unsigned char* bits = nullptr;
    GElf_Addr vaddr = 0;
    const int len = dwfl_module_build_id(mod, &bits, &vaddr);
    if (len > 0)
        m.buildId = hex(bits, len);
    report->modules.push_back(m);
    return DWARF_CB_OK;
}

int onFrame(Dwfl_Frame* state, void* arg)
{
    auto* walk = static_cast<Walk*>(arg);
    CoreThread& thread = walk->report->threads.back();
    Dwarf_Addr pc = 0;
    bool activation = false;
    if (!dwfl_frame_pc(state, &pc, &activation))
        return DWARF_CB_ABORT;
    // A return address points after the call; look up the call itself.
    const Dwarf_Addr lookup = activation ? pc : pc - 1;
    CoreFrame f;
    f.pc = pc;
    if (Dwfl_Module* mod = dwfl_addrmodule(walk->dwfl, lookup)) {
        const char* name = dwfl_module_info(mod, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        f.module = name ? name : "";
        GElf_Off off = 0;
        GElf_Sym sym;
        const char* fn = dwfl_module_addrinfo(mod, lookup, &off, &sym, nullptr, nullptr, nullptr);
        if (fn) {
            f.function = fn;
            f.offset = pc - (lookup - off);
        }
    }
    thread.frames.push_back(f);
    return static_cast<int>(thread.frames.size()) >= walk->maxFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

int onThread(Dwfl_Thread* thread, void* arg)
{
    auto* walk = static_cast<Walk*>(arg);
    CoreThread t;
    t.tid = static_cast<int>(dwfl_thread_tid(thread));
    walk->report->threads.push_back(t);
    const int rc = dwfl_thread_getframes(thread, onFrame, walk);
    if (rc == -1 && walk->report->threads.back().frames.empty()) {
        const char* msg = dwfl_errmsg(-1);
        walk->report->threads.back().unwindError = msg ? msg : "unwinding failed";
    }
    return DWARF_CB_OK;
}

}  // namespace

CoreReport AnalyzeCore(const std::string& corePath, const std::string& executable, int maxFrames)
{
    CoreReport report;
    elf_version(EV_CURRENT);
    const int fd = ::open(corePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report.error = "cannot open the core";
        return report;
    }
    static char* debuginfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_build_id_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debuginfoPath};
    Elf* core = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
    Dwfl* dwfl = core ? dwfl_begin(&callbacks) : nullptr;
    if (!core || !dwfl) {
        report.error = "libdw cannot read the core";
    } else if (dwfl_core_file_report(dwfl, core, executable.empty() ? nullptr : executable.c_str()) < 0) {
        report.error = std::string("no modules in the core: ") + dwfl_errmsg(-1);
    } else {
        dwfl_report_end(dwfl, nullptr, nullptr);
        dwfl_getmodules(dwfl, onModule, &report, 0);
        if (dwfl_core_file_attach(dwfl, core) < 0) {
            report.error = std::string("no threads in the core: ") + dwfl_errmsg(-1);
        } else {
            Walk walk;
            walk.dwfl = dwfl;
            walk.report = &report;
            walk.maxFrames = maxFrames;
            dwfl_getthreads(dwfl, onThread, &walk);
        }
    }
    if (dwfl)
        dwfl_end(dwfl);
    if (core)
        elf_end(core);
    ::close(fd);
    return report;
}

}  // namespace kivo
