// Video encoders of the engine:
// - CFFMpegVideoEncSoft: software H.264 (libx264) or HEVC (libx265) for the
//   export (frames queued to a worker thread) and the reversed-clip job
//   (frames encoded on the caller's thread through EncodeFrame);
// - CFFMpegVideoEnc: one-shot still pictures (Motion JPEG for ".jpg").
// Packets leave through the CPacketReciver given at construction, with pts
// and dts in milliseconds.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "codec/CBaseVideoEnc.h"

class GlYuvReadback;

// The movie's frame rate as a fraction, recovered from the instance's frame
// duration in microseconds: durations of the NTSC rates (1001-based) give
// 24000/1001, 30000/1001, 60000/1001 ...; whole rates give n/1; durations of
// 1000 us or less give 25/1.
AVRational qmaFrameRateOf(int frameDurationUs);

// RGBA (top row first, alpha ignored) to BT.709 limited-range YUV 4:2:0,
// chroma the mean of each 2 x 2 block; w and h even, dst a YUV420P frame of
// that size. Fixed-point, one pass over the picture.
void qmaRgbaToYuv420Bt709(const uint8_t* rgba, int stride, int w, int h, AVFrame* dst);

// Bit rates of the software encoder (bits per second).
struct qmaSoftRates {
    int64_t bitRate, maxRate, minRate;
    int gop, maxBFrames;
};
// For an output of width x height at rate fps, bit-rate level (percent), in
// the export state (true) or the editing state (reversed clips).
qmaSoftRates qmaSoftEncRates(int width, int height, AVRational fps, int level, bool exportState);

class CFFMpegVideoEncSoft : public CBaseVideoEnc {
public:
    CFFMpegVideoEncSoft(CBaseInst* inst, CPacketReciver* receiver);
    ~CFFMpegVideoEncSoft() override;

    // codec: AV_CODEC_ID_HEVC (173) encodes HEVC with libx265, anything else
    // H.264 with libx264. In the export state the worker thread is started
    // and the codec opened there; otherwise the codec is opened now. 0 or
    // QMA_ERR_FAILED (no codec context is left then).
    int Init(int codec, int width, int height) override;
    // Called on the thread that fed the export intake (with its GL context
    // current when frames were read back from OpenGL).
    int Uninit() override;
    // Rate and bit-rate level to encode at instead of the movie's (call
    // before Init; a rate of 0/x or a negative level: the movie's).
    void SetFrameRate(AVRational fps) { m_forcedFps = fps; }
    void SetBitrateLevel(int level) { m_nForcedLevel = level; }

    // Export intake of a picture whose pts is in milliseconds: keeps a
    // reference to it (no copy); the worker converts it into the codec's
    // format (BT.709 limited range) when its format, size or range differ,
    // and hands it on as it is otherwise. Null requests the end of the
    // stream. 0; QMA_ERR_RETRY when all intake slots are in flight (WaitFree
    // waits for one); QMA_ERR_STATUS without a codec.
    int PushFrame(AVFrame* frame);
    // Waits at most ms milliseconds until an intake slot is free. True then.
    bool WaitFree(int ms);
    // Waits until the worker has drained the codec after an end-of-stream
    // request, at most ms milliseconds. True when drained.
    bool WaitFlushed(int ms);

    // Export intake of a rendered movie frame: reads the record's canvas
    // frame buffer (nCanvasFbo, nWidth x nHeight RGBA, top row first) back
    // into a pixel buffer and queues it with pts = llTime (ms); the worker
    // converts it to BT.709 limited-range YUV 4:2:0. The read-back of one
    // frame is collected on the next intake call, so that it overlaps the
    // drawing of the frame after it. Needs the GL context current. Null
    // requests the end of the stream. 0; QMA_ERR_RETRY (no free slot);
    // QMA_ERR_POINTER (no frame buffer, or a size the codec does not take);
    // QMA_ERR_STATUS (no codec).
    int EncodeVideo(qmaVideoData* data) override;

    // Direct path (not exporting): frame pts in milliseconds; null drains.
    int EncodeFrame(AVFrame* frame) override;

    AVCodecContext* GetContext() { return m_pCodecCtx; }
    AVRational FrameRate() const { return m_fps; }

    int OnWorkItem() override;
    int OnStartFunc() override;
    int OnStopFunc() override;
    virtual int setupSoftEnc();

private:
    // One frame on its way from the intake to the worker.
    struct Slot {
        AVFrame* yuv = nullptr;      // the codec's format, made when a conversion needs it
        AVFrame* picture = nullptr;  // a pushed picture (a reference)
        unsigned pbo = 0;            // read-back buffer
        size_t pboBytes = 0;
        void* fence = nullptr;          // set when the read-back was issued
        const uint8_t* rgba = nullptr;  // the mapped read-back, while queued
        bool mapped = false;            // unmapped by the intake thread on reuse
        int width = 0, height = 0;
        int64_t pts = 0;  // codec time base
    };
    // Takes every packet the codec has and hands it on (times in ms).
    void drainPackets();
    void wake();
    Slot* takeSlot();
    void queueSlot(Slot* s);
    // Collects the read-back issued by the last EncodeVideo and queues it.
    void finishPending();
    // The slot's picture in the codec's format: the pushed picture itself
    // when it fits, else converted into the slot's own frame; null on failure.
    AVFrame* codecFrame(Slot* s);
    void releaseSlots();

    AVRational m_fps{25, 1};
    AVRational m_forcedFps{0, 1};
    int m_nForcedLevel = -1;
    std::vector<Slot*> m_slots;  // all of them, owned
    std::deque<Slot*> m_freeSlots, m_readySlots;
    std::mutex m_slotLock;
    Slot* m_pPending = nullptr;           // read-back issued, not collected yet
    GlYuvReadback* m_pYuvRead = nullptr;  // the canvas converted on the GPU
    int m_nGpuConvert = -1;               // -1 not decided yet, 0 CPU, 1 GPU
    struct SwsContext* m_pSws = nullptr;
    int m_nSetup = 0;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCond;
};

class CFFMpegVideoEnc : public CBaseVideoEnc {
public:
    explicit CFFMpegVideoEnc(CBaseInst* inst);
    ~CFFMpegVideoEnc() override;
    int Init(int codec, int width, int height) override { return CBaseVideoEnc::Init(codec, width, height); }
    // Encodes one picture into a new packet the caller frees with
    // av_packet_free. A frame with pts -1 gets 0, 40, 80 ... on successive
    // calls. 0; QMA_ERR_POINTER for null arguments; QMA_ERR_FAILED.
    int EncodeVideo(AVFrame* frame, AVCodecID codec, AVPacket** pkt) override;

private:
    long long m_llPts = 0;
};
