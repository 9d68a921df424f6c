// Software video decoder over libavcodec; also decodes single pictures.
#pragma once

#include "codec/CBaseCodec.h"

class CFFMpegVideoDec : public CBaseVideoDec {
public:
    explicit CFFMpegVideoDec(CBaseInst* inst);
    ~CFFMpegVideoDec() override;

    int Init(AVCodecContext* ctx) override;
    int Init(AVCodecID codec) override;
    int Uninit() override;
    // At most one picture per call; see the class notes in the source.
    AVFrame* GetFrame(AVPacket* pkt) override;
    void Flush() override;
    bool GetEOFStatus() override { return m_bEOS; }
    void ClearEOFStatus() override { m_bEOS = false; }
    AVFrame* GetFrame(const char* path, AVCodecID codec, AVPixelFormat fmt, int width, int height) override;
    AVFrame* GetFrameByPacket(AVPacket* pkt, AVCodecContext* ctx) override;
    AVCodecContext* GetContext() override { return m_pDecCtx; }
    // Decodes a PNG or JPEG held in memory into a new frame owned by the
    // caller, converted when a format (not -1) or a size above 0 is asked.
    virtual AVFrame* GetFrameByData(char* data, int size, AVCodecID codec, AVPixelFormat fmt, int width, int height);

    // Thread count a stream decoder uses for cpus processors in engine state.
    static int ThreadCount(int cpus, int engineState, bool haveInst);
    int ThreadsInUse() const;
    // Takes over the stream ctx (not owned) of another file when its codec
    // parameters equal those this decoder was opened with (codec, size,
    // pixel format, colour, profile and level, extradata byte for byte):
    // the decoder is flushed, as for a seek, and keeps its threads and
    // picture pool. False, with nothing changed, when any differs or
    // nothing is open.
    bool Reuse(AVCodecContext* ctx);

protected:
    // The first steps of every Init from a stream's context: closes what was
    // open, keeps ctx (GetFrame opens again from it) and makes m_pDecCtx from
    // its parameters. On failure everything is released.
    int beginInit(AVCodecContext* ctx, const AVCodec** codecOut);
    // The last steps of every Init: opens m_pDecCtx with the codec and
    // readies the frames (and the picture size, from a stream's parameters).
    // On failure the error text is set and everything released.
    int finishInit(const AVCodec* codec);
    // Makes m_pDecCtx from ctx's parameters.
    int openFromContext(AVCodecContext* ctx, const AVCodec** codecOut);
    AVFrame* endOfStream();

    AVCodecParameters* m_pParams = nullptr;
    AVCodecContext* m_pStreamCtx = nullptr;  // not owned
    AVCodecContext* m_pDecCtx = nullptr;
    AVFrame* m_pRecvFrame = nullptr;
    bool m_bSentLast = false;  // the previous GetFrame sent a packet
    AVFrame* m_pOutFrame = nullptr;
    bool m_bEOS = false;
};
