// The media tool: a thread per opened file that decodes the frame at or
// after each requested time, turns it into upright RGBA and hands it to the
// host's callback. A window of decoded frames serves nearby forward requests
// without seeking.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "qmaMediaToolApi.h"

extern "C" {
#include <libavutil/frame.h>
}

class CFFMpegSource;
class CFFMpegVideoDec;
class CFFMpegResizeCC;

class CMediaTool {
public:
    // Opens path; null on failure (*error gets the reason's result code).
    static CMediaTool* Open(const char* path, qmaMediaToolCallback cb, void* user, int* error = nullptr);
    ~CMediaTool();

    int GetFrameData(long long time);
    // Stops the thread; queued requests are dropped.
    void Close();

    // Most frames kept decoded.
    static const int kWindowLimit = 32;

    // Counters for tests and diagnostics (tool thread writes, any reads).
    int SeekCount() const { return m_nSeeks.load(); }

private:
    CMediaTool() = default;
    void decodeTask();
    bool produceFrame();
    void freeWindow();
    void serve(long long request);
    bool stopping() const { return m_nState.load() != 0; }

    qmaMediaToolCallback m_fCallback = nullptr;
    void* m_pUser = nullptr;
    CFFMpegSource* m_pSource = nullptr;
    CFFMpegVideoDec* m_pDecoder = nullptr;
    CFFMpegResizeCC* m_pConvert = nullptr;
    int m_nRotate = 0;
    long long m_llLastDelivered = 0;
    long long m_llFirstFrame = 0;
    long long m_llDuration = 0;
    std::deque<long long> m_requests;  // guarded by m_mutex
    std::deque<AVFrame*> m_window;     // tool thread only
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<int> m_nState{0};  // 0 running, 2 stopping or finished
    bool m_bEnd = false;
    std::atomic<int> m_nSeeks{0};
};

// Table management behind the exported entry points.
int qmaMediaToolCreateTable(qmaMediaToolTable** ppTable);
int qmaMediaToolDestroyTable(qmaMediaToolTable* pTable);
