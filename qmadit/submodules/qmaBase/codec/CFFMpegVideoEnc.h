// Video encoders of the engine:
// - CFFMpegVideoEncSoft: software H.264 (libx264) or HEVC (libx265) for the
//   export (frames queued to a worker thread) and the reversed-clip job
//   (frames encoded on the caller's thread through EncodeFrame);
// - CFFMpegVideoEnc: one-shot still pictures (Motion JPEG for ".jpg").
// Packets leave through the CPacketReciver given at construction, with pts
// and dts in milliseconds.
#pragma once

#include <condition_variable>
#include <mutex>
#include <unordered_map>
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
    int Uninit() override;
    // Rate to encode at instead of the movie's (call before Init; 0/x: the
    // movie's).
    void SetFrameRate(AVRational fps) { m_forcedFps = fps; }

    // Export intake: copies (converting when needed) a frame whose pts is
    // in milliseconds into a pooled frame for the worker. Null requests the
    // end of the stream. 0; QMA_ERR_RETRY when all pooled frames are in
    // flight (WaitFree waits for one); QMA_ERR_STATUS without a codec.
    int PushFrame(AVFrame* frame);
    // Waits at most ms milliseconds until a pooled frame is free. True then.
    bool WaitFree(int ms);
    // Waits until the worker has drained the codec after an end-of-stream
    // request, at most ms milliseconds. True when drained.
    bool WaitFlushed(int ms);

    // Export intake of a rendered movie frame: reads the record's canvas
    // frame buffer (nCanvasFbo, nWidth x nHeight RGBA) back, converts it to
    // BT.709 limited-range YUV 4:2:0 and queues it with pts = llTime (ms).
    // Needs the GL context current. Null requests the end of the stream.
    // 0; QMA_ERR_RETRY (no free pooled frame); QMA_ERR_POINTER (no frame
    // buffer); QMA_ERR_STATUS (no codec).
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
    // Takes every packet the codec has and hands it on (times in ms).
    void drainPackets();
    void wake();

    AVRational m_fps{25, 1};
    AVRational m_forcedFps{0, 1};
    // Canvas read-backs waiting for conversion on the worker, one per pooled
    // frame (the frame's opaque field points at its buffer while queued).
    std::unordered_map<AVFrame*, std::vector<uint8_t>> m_rgba;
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
