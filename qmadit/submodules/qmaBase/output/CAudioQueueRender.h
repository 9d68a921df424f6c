// The engine's audio renderer: plays chunks of planar float samples on the
// system's default output through PulseAudio, or, when no sound server
// answers, on a null sink that consumes the samples at the pace of the
// clock, so playback timing is the same on machines without sound.
//
// At most three chunks (of up to 1024 frames each) are queued; a fourth
// Render waits until the sink has consumed the oldest one. That wait is what
// paces the playback worker. Pause, Flush and Uninit release a waiting
// Render at once (its chunk is dropped).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/CBaseCodec.h"

class CAudioQueueRender : public CBaseAudioRnd {
public:
    // Frames per chunk and the number of chunks the queue holds.
    static const int kChunkFrames = 1024;
    static const int kQueueChunks = 3;

    // useSystemOutput false skips PulseAudio and always uses the null sink.
    explicit CAudioQueueRender(CBaseInst* inst, bool useSystemOutput = true);
    ~CAudioQueueRender() override;

    // Sets the format and starts a new sink (paused until Play). The same
    // format as before keeps the sink. 0; QMA_ERR_FAILED for a rate outside
    // 8000..192000 Hz or a channel count outside 1..8 (nothing changes then).
    int Init(int sampleRate, int channels) override;
    // Stops the sink and drops what is queued. 0.
    int Uninit() override;
    // Drops what is queued, then lets the sink consume. 0.
    int Play() override;
    // Holds the sink with its queue; a Render waiting for room returns. 0.
    int Pause() override;
    // Queues one chunk. data holds one plane of kChunkFrames floats per
    // channel (channel c at byte 4096 * c); size is the interleaved byte
    // count to play (channels * 4 * frames, at most kChunkFrames frames).
    // Null data or size 0 does nothing. Waits while the queue is full. 0;
    // QMA_ERR_STATUS before Init.
    int Render(unsigned char* data, int size, long long time) override;
    // Drops every queued chunk; a waiting Render returns. 0.
    int Flush() override;
    int GetFree() override { return 1; }
    // While interrupted, Render returns at once without queuing (and a
    // waiting Render returns): lets a controller pause its feeding thread
    // even when the sink does not consume.
    void Interrupt(bool on);
    // Movie time (ms) of the last chunk handed over.
    long long GetTime() override { return m_llTime.load(); }
    void ResetPlaytime(long long t) override { m_llTime = t; }

    // True while samples go to PulseAudio, false on the null sink.
    bool UsesSystemOutput() const { return m_pPulse != nullptr; }
    // Frames the sink has consumed since Init.
    long long ConsumedFrames() const { return m_llConsumed.load(); }
    int SampleRate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }

private:
    void sinkLoop();
    void stopSink();
    void openPulse();

    bool m_bUseSystem;
    std::atomic<int> m_nRate{0};
    std::atomic<int> m_nChannels{0};
    std::atomic<long long> m_llTime{0};
    std::atomic<long long> m_llConsumed{0};

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::vector<float>> m_queue;  // interleaved chunks
    bool m_bPlaying = false;
    bool m_bQuit = false;
    bool m_bInterrupt = false;
    unsigned m_nCancel = 0;  // grows on every Pause/Flush/Uninit
    std::thread m_sink;
    void* m_pPulse = nullptr;  // pa_simple*
    // Null-sink clock: the frames consumed since m_tStart.
    std::chrono::steady_clock::time_point m_tStart;
    long long m_llPaced = 0;
};
