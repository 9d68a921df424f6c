// Audio decoding, AAC encoding and resampling over FFmpeg.
#pragma once

#include "codec/CBaseCodec.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct SwrContext;

// Decodes the packets of a source's audio stream (times in ms).
class CFFMpegAudioDec : public CBaseAudioDec {
public:
    explicit CFFMpegAudioDec(CBaseInst* inst);
    ~CFFMpegAudioDec() override;
    // 0, QMA_ERR_POINTER for null, QMA_ERR_FAILED (error text set).
    int Init(AVCodecContext* ctx) override;
    int Uninit() override;
    // One block of samples per call, or null. Packets that hold several
    // blocks are decoded over several calls: call again with the next packet
    // or with null. The frame is valid until the next call.
    AVFrame* GetFrame(AVPacket* pkt) override;
    // Drops the packets still waiting and the decoder's buffers.
    void Flush() override;
    AVCodecContext* GetContext() override { return m_pDecCtx; }

private:
    AVCodecParameters* m_pParams = nullptr;
    AVCodecContext* m_pDecCtx = nullptr;
    AVFrame* m_pFrame = nullptr;
    // Packets given while the decoder still had output to hand out; they are
    // sent before anything newer. Bounded by kCarryLimit bytes.
    CObjectList<AVPacket> m_carry;
    int m_nCarryBytes = 0;
    static const int kCarryLimit = 524288;
};

// AAC encoder for exports and reversed clips: float planar, stereo.
class CFFMpegAudioEnc : public CBaseAudioEnc {
public:
    explicit CFFMpegAudioEnc(CBaseInst* inst);
    ~CFFMpegAudioEnc() override;
    int Init(int sampleRate, int channels) override;
    int Uninit() override;
    int EncodeFrame(AVFrame* frame) override;
    // 0 with a packet (times in samples) owned by the encoder until the next
    // call, or FFmpeg's negative result with *pkt null.
    int GetPacket(AVPacket** pkt) override;
    void Flush() override;
    // Bit rate from the picture size: 400k from 1920x1080 pixels, 256k from
    // 1280x720, else 128k. The size is the one given to SetPictureSize, or
    // the instance's movie size when none was given.
    virtual void setBitRate();
    // The picture the sound goes with (call before Init); an export passes
    // its own size so that later movie changes do not reach it.
    void SetPictureSize(int width, int height) { m_llPixels = (long long)width * height; }
    AVCodecContext* GetContext() { return m_pCodecCtx; }

private:
    AVPacket* m_pPacket = nullptr;
    long long m_llPixels = -1;
};

// Converts audio frames between layouts, sample formats and rates. The
// caller allocates the output frame; its capacity is linesize[0] / 4 samples.
class CFFMpegResample : public CBaseResample {
public:
    explicit CFFMpegResample(CBaseInst* inst);
    ~CFFMpegResample() override;
    // 0, QMA_ERR_FAILED, QMA_ERR_STATUS (drain without a context), or
    // QMA_ERR_RETRY (drain with nothing left). A null input drains.
    int Resample(AVFrame* in, AVFrame* out) override;
    // Drops the context and the samples buffered in it.
    int Flush() override;
    bool HasContext() const { return m_pSwr != nullptr; }
    SwrContext* Context() const { return m_pSwr; }

private:
    SwrContext* m_pSwr = nullptr;
    AVChannelLayout m_inLayout{};
    int m_nInFmt = -1;
    int m_nInRate = 0;
    AVChannelLayout m_outLayout{};
    int m_nOutFmt = -1;
    int m_nOutRate = 0;
};
