// Abstract codec, converter and container interfaces of the engine. The
// FFmpeg classes derive from these; controllers and items hold base pointers.
//
// FFmpeg records (AVCodecContext, AVPacket, AVFrame) cross these interfaces as
// they are. What an object returns stays its own and is valid until that
// object's next call of the same kind. Results are the engine's result codes
// (qmaCoreApi.h); 0x80000002 means "nothing now, call again". Objects are not
// thread-safe: each one is used by one thread at a time.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "codec/qmaCodecDefs.h"

// "Nothing is available now, call again."
#define QMA_ERR_AGAIN ((int)0x80000002)

class CBaseVideoDec : public CBaseObject {
public:
    explicit CBaseVideoDec(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseVideoDec"); }
    ~CBaseVideoDec() override {}

    // Opens a decoder for a stream described by ctx (copied, not kept by the
    // base contract). 0, QMA_ERR_POINTER for null, QMA_ERR_FAILED.
    virtual int Init(AVCodecContext* ctx)
    {
        (void)ctx;
        return 0;
    }
    // Opens a decoder for single pictures of a codec (still images).
    virtual int Init(AVCodecID codec)
    {
        (void)codec;
        return 0;
    }
    virtual int Uninit() { return 0; }
    // Next decoded picture or null. A null packet drains. The frame belongs
    // to the decoder until the next call; pts is in the packets' units (ms).
    virtual AVFrame* GetFrame(AVPacket* pkt)
    {
        (void)pkt;
        return nullptr;
    }
    // As GetFrame; a decoder may skip pictures before target (ms).
    virtual AVFrame* GetVideo(AVPacket* pkt, long long target)
    {
        (void)target;
        return GetFrame(pkt);
    }
    virtual void Flush() {}
    virtual bool GetEOFStatus() { return false; }
    virtual void ClearEOFStatus() {}
    // Single picture from a file; the new frame belongs to the caller.
    virtual AVFrame* GetFrame(const char* path, AVCodecID codec, AVPixelFormat fmt, int width, int height)
    {
        (void)path;
        (void)codec;
        (void)fmt;
        (void)width;
        (void)height;
        return nullptr;
    }
    // Decodes one packet into a new frame owned by the caller.
    virtual AVFrame* GetFrameByPacket(AVPacket* pkt, AVCodecContext* ctx)
    {
        (void)pkt;
        (void)ctx;
        return nullptr;
    }
    virtual int GetWidth() { return m_nWidth; }
    virtual int GetHeigh() { return m_nHeight; }
    virtual AVCodecContext* GetContext() { return nullptr; }

protected:
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class CBaseAudioDec : public CBaseObject {
public:
    explicit CBaseAudioDec(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseAudioDec"); }
    ~CBaseAudioDec() override {}
    virtual int Init(AVCodecContext* ctx)
    {
        (void)ctx;
        return 0;
    }
    virtual int Uninit() { return 0; }
    // Next block of decoded samples or null; valid until the next call.
    virtual AVFrame* GetFrame(AVPacket* pkt)
    {
        (void)pkt;
        return nullptr;
    }
    virtual void Flush() {}
    virtual AVCodecContext* GetContext() { return nullptr; }
};

class CBaseAudioEnc : public CBaseObject {
public:
    explicit CBaseAudioEnc(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseAudioEnc"); }
    ~CBaseAudioEnc() override {}
    virtual int Init(int sampleRate, int channels)
    {
        (void)sampleRate;
        (void)channels;
        return 0;
    }
    virtual int Uninit() { return 0; }
    // Sends one frame (null ends the stream); FFmpeg's result.
    virtual int EncodeFrame(AVFrame* frame)
    {
        (void)frame;
        return QMA_ERR_FAILED;
    }
    // 0 with a packet owned by the encoder, or FFmpeg's negative result.
    virtual int GetPacket(AVPacket** pkt)
    {
        (void)pkt;
        return QMA_ERR_FAILED;
    }
    virtual void Flush() {}

protected:
    AVCodecContext* m_pCodecCtx = nullptr;
};

class CBaseResample : public CBaseObject {
public:
    explicit CBaseResample(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseResample"); }
    ~CBaseResample() override {}
    virtual int Resample(AVFrame* in, AVFrame* out)
    {
        (void)in;
        (void)out;
        return 0;
    }
    virtual int Flush() { return 0; }
};

class CBaseResizeCC : public CBaseObject {
public:
    explicit CBaseResizeCC(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseResizeCC"); }
    ~CBaseResizeCC() override {}
    // Converts src into dst's existing buffers, format and size.
    virtual int ResizeCC(AVFrame* src, AVFrame* dst)
    {
        (void)src;
        (void)dst;
        return 0;
    }
};

class CBaseMuxer : public CBaseObject {
public:
    explicit CBaseMuxer(CBaseInst* inst) : CBaseObject(inst), m_lock(inst) { SetObjectName("CBaseMuxer"); }
    ~CBaseMuxer() override {}
    virtual int Open(const char* path)
    {
        (void)path;
        return QMA_ERR_FAILED;
    }
    virtual int Close() { return 0; }
    virtual int AddStreams(AVCodecContext* video, AVCodecContext* audio)
    {
        (void)video;
        (void)audio;
        return 0;
    }
    virtual int WriteVideoBuff(AVPacket* pkt)
    {
        (void)pkt;
        return 0;
    }
    virtual int WriteAudioBuff(AVPacket* pkt)
    {
        (void)pkt;
        return 0;
    }

protected:
    CMutexLock m_lock;  // guards the writes
};

class CBaseAudioRnd : public CBaseObject {
public:
    explicit CBaseAudioRnd(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CBaseAudioRnd"); }
    ~CBaseAudioRnd() override {}
    virtual int Init(int sampleRate, int channels)
    {
        (void)sampleRate;
        (void)channels;
        return 0;
    }
    virtual bool IsInit() { return m_bInit; }
    virtual int Uninit() { return 0; }
    virtual int Play() { return 0; }
    virtual int Pause() { return 0; }
    virtual int Render(unsigned char* samples, int length, long long time)
    {
        (void)samples;
        (void)length;
        (void)time;
        return 0;
    }
    virtual int Flush() { return 0; }
    virtual int GetFree() { return 0; }
    // 0 until a base play time is set; then base + elapsed system time (ms).
    virtual long long GetTime()
    {
        if (m_llBasePlayTime == 0)
            return 0;
        return m_llBasePlayTime + qmaGetSysTime() - m_llStartSysTime;
    }
    virtual void ResetPlaytime(long long t) { (void)t; }

protected:
    long long m_llBasePlayTime = 0;
    long long m_llStartSysTime = 0;
    long long m_llReserved = 0;
    bool m_bInit = false;
};

// Receives every encoded video packet; the packet stays the encoder's and is
// valid only during the call.
class CPacketReciver {
public:
    virtual ~CPacketReciver() {}
    virtual int SendPktVideo(AVPacket* pkt) = 0;
};
