#include "output/CAudioQueueRender.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstring>

#include "codec/qmaCodecLog.h"

using Clock = std::chrono::steady_clock;

CAudioQueueRender::CAudioQueueRender(CBaseInst* inst, bool useSystemOutput)
    : CBaseAudioRnd(inst), m_bUseSystem(useSystemOutput)
{
    SetObjectName("CAudioQueueRender");
}

CAudioQueueRender::~CAudioQueueRender() { stopSink(); }

void CAudioQueueRender::openPulse()
{
    if (!m_bUseSystem)
        return;
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = (uint32_t)m_nRate;
    spec.channels = (uint8_t)m_nChannels;
    pa_buffer_attr attr;
    memset(&attr, 0xff, sizeof(attr));
    // Keep the server's buffer short: our own queue does the pacing.
    attr.tlength = (uint32_t)(kChunkFrames * 2 * m_nChannels * sizeof(float));
    int err = 0;
    pa_simple* s = pa_simple_new(nullptr, "Kivo", PA_STREAM_PLAYBACK, nullptr, "playback", &spec, nullptr, &attr, &err);
    if (!s) {
        qmaCodecInfo(GetObjectName(), __LINE__, "No sound server (%s): using the null audio sink", pa_strerror(err));
        return;
    }
    m_pPulse = s;
}

int CAudioQueueRender::Init(int sampleRate, int channels)
{
    if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 8) {
        qmaCodecError(GetObjectName(), __LINE__, "Audio output cannot take %d Hz, %d channels", sampleRate, channels);
        return QMA_ERR_FAILED;
    }
    if (sampleRate == m_nRate && channels == m_nChannels && m_sink.joinable())
        return 0;
    stopSink();
    m_nRate = sampleRate;
    m_nChannels = channels;
    m_llConsumed = 0;
    openPulse();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_queue.clear();
        m_bQuit = false;
        m_bPlaying = false;
    }
    m_sink = std::thread(&CAudioQueueRender::sinkLoop, this);
    return 0;
}

void CAudioQueueRender::stopSink()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bQuit = true;
        m_bPlaying = false;
        ++m_nCancel;
        m_queue.clear();
    }
    m_cond.notify_all();
    if (m_sink.joinable())
        m_sink.join();
    if (m_pPulse) {
        pa_simple_free((pa_simple*)m_pPulse);
        m_pPulse = nullptr;
    }
}

int CAudioQueueRender::Uninit()
{
    stopSink();
    m_nRate = 0;
    m_nChannels = 0;
    return 0;
}

int CAudioQueueRender::Play()
{
    Flush();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bPlaying = true;
        m_tStart = Clock::now();
        m_llPaced = 0;
    }
    m_cond.notify_all();
    return 0;
}

int CAudioQueueRender::Pause()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bPlaying = false;
        ++m_nCancel;
    }
    m_cond.notify_all();
    return 0;
}

int CAudioQueueRender::Flush()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_queue.clear();
        ++m_nCancel;
        m_tStart = Clock::now();
        m_llPaced = 0;
    }
    if (m_pPulse)
        pa_simple_flush((pa_simple*)m_pPulse, nullptr);
    m_cond.notify_all();
    return 0;
}

void CAudioQueueRender::Interrupt(bool on)
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bInterrupt = on;
        ++m_nCancel;
    }
    m_cond.notify_all();
}

int CAudioQueueRender::Render(unsigned char* data, int size, long long time)
{
    if (!data || size <= 0)
        return 0;
    if (m_nChannels <= 0)
        return QMA_ERR_STATUS;
    const int ch = m_nChannels;
    int frames = size / (ch * (int)sizeof(float));
    if (frames > kChunkFrames)
        frames = kChunkFrames;
    std::vector<float> chunk((size_t)frames * ch);
    const float* planes = (const float*)data;
    for (int c = 0; c < ch; ++c) {
        const float* p = planes + (size_t)c * kChunkFrames;
        for (int i = 0; i < frames; ++i)
            chunk[(size_t)i * ch + c] = p[i];
    }
    m_llTime = time;
    std::unique_lock<std::mutex> g(m_mutex);
    if (m_bInterrupt)
        return 0;
    const unsigned ticket = m_nCancel;
    m_cond.wait(g, [&] { return m_queue.size() < (size_t)kQueueChunks || m_nCancel != ticket || m_bQuit; });
    if (m_nCancel != ticket || m_bQuit)
        return 0;  // cancelled: the chunk is dropped
    m_queue.push_back(std::move(chunk));
    g.unlock();
    m_cond.notify_all();
    return 0;
}

void CAudioQueueRender::sinkLoop()
{
    std::unique_lock<std::mutex> g(m_mutex);
    while (!m_bQuit) {
        if (!m_bPlaying || m_queue.empty()) {
            m_cond.wait(g);
            continue;
        }
        if (!m_pPulse) {
            // The null sink holds the oldest chunk until the clock has
            // played it: the chunk is consumed when its last frame is due.
            const long long frames = (long long)(m_queue.front().size() / m_nChannels);
            const Clock::time_point due =
                m_tStart + std::chrono::microseconds((m_llPaced + frames) * 1000000LL / m_nRate);
            const unsigned ticket = m_nCancel;
            if (m_cond.wait_until(g, due, [&] { return m_bQuit || m_nCancel != ticket || !m_bPlaying; }))
                continue;
            m_llPaced += frames;
            m_llConsumed += frames;
            m_queue.pop_front();
            m_cond.notify_all();
            continue;
        }
        std::vector<float> chunk = std::move(m_queue.front());
        m_queue.pop_front();
        g.unlock();
        m_cond.notify_all();
        int err = 0;
        if (pa_simple_write((pa_simple*)m_pPulse, chunk.data(), chunk.size() * sizeof(float), &err) < 0)
            qmaCodecWarn(GetObjectName(), __LINE__, "pa_simple_write: %s", pa_strerror(err));
        m_llConsumed += (long long)(chunk.size() / m_nChannels);
        g.lock();
    }
}
