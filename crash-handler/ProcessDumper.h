// Stops every thread of a crashed process with ptrace and writes an ELF
// core file of it, small enough to send:
//
//   notes    NT_PRSTATUS and NT_FPREGSET per thread, the crashing thread
//            first with the registers of its fault (from the crash record,
//            not those of its signal handler); NT_PRPSINFO, NT_SIGINFO,
//            NT_AUXV and NT_FILE (every file-backed mapping)
//   memory   each thread's stack from SP - 128 (at most 256 KiB), the
//            headers and note segments of every mapped ELF file, the
//            writable segments of those files, and the faulting page; no
//            heap or other anonymous memory. The whole stays below the
//            size limit; what does not fit is left out, stacks of the
//            crashing thread first kept.
//
// The object detaches from all threads when destroyed, or by Detach().
#pragma once

#include "crash_protocol.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <sys/user.h>
#include <vector>

namespace kivo {

class ProcessDumper {
public:
    explicit ProcessDumper(pid_t pid);
    ~ProcessDumper();
    ProcessDumper(const ProcessDumper&) = delete;
    ProcessDumper& operator=(const ProcessDumper&) = delete;

    // Seizes and interrupts every thread, including threads created while it
    // runs, and waits (at most timeoutMs) until each has stopped. False when
    // no thread could be stopped.
    bool StopAll(int timeoutMs = 3000);

    // Writes the core to the path. The record supplies the crashing thread's
    // registers and the signal. False (and the error) when the file cannot
    // be written.
    bool WriteCore(const std::string& path, const crash::CrashRecord& record, uint64_t limitBytes, std::string* error);

    // Lets every thread run again.
    void Detach();

    // The executable of the process, read while it was stopped.
    const std::string& ExecutablePath() const { return m_exe; }
    size_t ThreadCount() const { return m_threads.size(); }
    uint64_t CoreBytes() const { return m_coreBytes; }

    struct Mapping {
        uint64_t start = 0, end = 0, offset = 0;
        bool read = false, write = false, exec = false;
        std::string path;
    };

private:
    struct Thread {
        pid_t tid = 0;
        bool stopped = false;
        int reinject = 0;  // a signal that stopped it, given back on detach
        bool haveRegs = false;
        user_regs_struct regs{};
        bool haveFp = false;
        user_fpregs_struct fp{};
    };

    void readMaps();

    pid_t m_pid;
    std::vector<Thread> m_threads;
    std::vector<Mapping> m_maps;
    std::string m_exe;
    uint64_t m_coreBytes = 0;
    bool m_attached = false;
};

// One line of /proc/<pid>/maps; false when it is not one.
bool ParseMapsLine(const std::string& line, ProcessDumper::Mapping* out);

}  // namespace kivo
