// What the editor's crash capture and the crash handler program exchange.
//
// The editor starts KIVOHandler with two inherited descriptors:
//   --handshake-fd  one end of an AF_UNIX SOCK_SEQPACKET socket pair. The
//                   handler answers only the process that started it (the
//                   peer credentials must name its parent) and first sends a
//                   HandlerHello. When the editor crashes, its faulting thread
//                   sends one CrashRecord and waits for a HandlerAck. The
//                   handler ends when the editor's end of the pair closes.
//   --state-fd      a memfd holding one StatePage: the crash-report state the
//                   editor keeps current (timeline, preview size, hardware
//                   codecs, device information), published under a sequence
//                   lock so the handler can read it at any moment.
//
// Everything here is plain data with fixed layouts (both sides are built
// from this header in one build), written and read without allocation: the
// editor fills a CrashRecord inside a signal handler.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <signal.h>
#include <ucontext.h>

namespace kivo {
namespace crash {

constexpr uint32_t kProtocolMagic = 0x4b435250u;  // "KCRP"
constexpr uint32_t kProtocolVersion = 1;

// The handler's first message after it has checked its peer.
struct HandlerHello {
    uint32_t magic;
    uint32_t version;
    int32_t handlerPid;
    int32_t reserved;
};

// Sent once by the first faulting thread. The registers are those of the
// interrupted code (the signal frame's context), not of the signal handler.
struct CrashRecord {
    uint32_t magic;
    uint32_t version;
    int32_t pid;  // the crashing process as it sees itself
    int32_t tid;  // the faulting thread
    int32_t signal;
    int32_t hasFpregs;  // 1 when fpregs holds the thread's FXSAVE area
    siginfo_t info;
    ucontext_t context;
    uint8_t fpregs[512];  // FXSAVE layout, the same as user_fpregs_struct
};

// The handler's answer once the dump is written and the threads are
// released; status 0 means a dump was written.
struct HandlerAck {
    uint32_t magic;
    uint32_t status;
};

// Shared crash-report state. Values, not pointers: the handler maps the
// same page read-only.
struct StateValues {
    int32_t timelineState;  // the state bits of the crash-report manager
    int32_t hasFileInfo;    // 1 once a timeline update has given a preview size
    int32_t previewHeight;
    float previewRatio;
    int32_t hardwareDecode;  // 0 or 1
    int32_t hardwareEncode;  // 0 or 1
    uint32_t deviceMask;     // bit k set: device[k] holds the text of device kind k
    char device[4][224];     // UTF-8, zero-terminated, cut to fit
};

struct StatePage {
    uint32_t magic;
    uint32_t version;
    std::atomic<uint32_t> sequence;  // odd while the editor writes
    uint32_t reserved;
    StateValues values;
};
static_assert(sizeof(StatePage) <= 4096, "the state page is one page");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the sequence works across processes");

constexpr size_t kStatePageSize = 4096;

// The values before anything was published: timeline state 1, codecs off.
inline StateValues DefaultStateValues()
{
    StateValues v;
    std::memset(&v, 0, sizeof v);
    v.timelineState = 1;
    return v;
}

// Writer side (the editor; one writer at a time, the caller serialises).
inline void InitStatePage(StatePage* page)
{
    page->magic = kProtocolMagic;
    page->version = kProtocolVersion;
    page->sequence.store(0, std::memory_order_relaxed);
    page->values = DefaultStateValues();
}

inline void PublishState(StatePage* page, const StateValues& values)
{
    const uint32_t s = page->sequence.load(std::memory_order_relaxed);
    page->sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(&page->values, &values, sizeof values);
    std::atomic_thread_fence(std::memory_order_release);
    page->sequence.store(s + 2, std::memory_order_release);
}

// Reader side (the handler). False when the page is not one of ours, or when
// the writer never finished (it crashed inside a write): the values are then
// the last copy taken, possibly torn.
inline bool ReadState(const StatePage* page, StateValues* out)
{
    if (page->magic != kProtocolMagic || page->version != kProtocolVersion) {
        *out = DefaultStateValues();
        return false;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const uint32_t before = page->sequence.load(std::memory_order_acquire);
        std::memcpy(out, &page->values, sizeof *out);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint32_t after = page->sequence.load(std::memory_order_relaxed);
        if (before == after && (before & 1u) == 0)
            return true;
    }
    return false;
}

}  // namespace crash
}  // namespace kivo
