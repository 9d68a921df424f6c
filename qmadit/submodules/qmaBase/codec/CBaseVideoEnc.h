// Base of the engine's video encoders: codec context, packet hand-over to a
// CPacketReciver, a pool of frames between the renderer and a worker thread,
// and the NV12 read-back of the rendered picture from OpenGL.
#pragma once

#include <atomic>

#include "codec/CBaseCodec.h"
#include "thread/CThreadWork.h"

class CFFMpegResizeCC;

class CBaseVideoEnc : public CBaseObject, public CThreadFunc {
public:
    // receiver may be null. The frame time is taken from the instance's frame
    // duration and frame option (all 0 when the option is 0 or no instance).
    CBaseVideoEnc(CBaseInst* inst, CPacketReciver* receiver);
    ~CBaseVideoEnc() override;

    // Stores codec and size (width to a multiple of 4, height to a multiple
    // of 2), resets the packet counter and the flush flag. 0.
    virtual int Init(int codec, int width, int height);
    // Frees codec context, converter and read-back frame. 0.
    virtual int Uninit();
    // encodeFrame, then hands the packets it yields to the receiver (all of
    // them once the flush flag is set). FFmpeg's result.
    virtual int EncodeFrame(AVFrame* frame);
    virtual int GetExternalTexture() { return 0; }
    virtual int EncodeVideo(qmaVideoData* data)
    {
        (void)data;
        return QMA_ERR_FAILED;
    }
    // 0 with a packet owned by the encoder until the next call, or FFmpeg's
    // result with *pkt null. In the export state the dts is rewritten from
    // the packet counter and the frame duration.
    virtual int GetPacket(AVPacket** pkt);
    virtual void Flush();
    // Waits (5 ms steps, at most 10 s) until the worker cleared the flush flag.
    virtual int FlushRest();
    virtual int EncodeVideo(AVFrame* frame, AVCodecID codec, AVPacket** pkt)
    {
        (void)frame;
        (void)codec;
        (void)pkt;
        return QMA_ERR_FAILED;
    }
    virtual void SetFrmTime(int frameTime) { m_nFrmTime = frameTime; }
    // Sends a frame (null: end of stream, sets the flush flag), converting it
    // into the read-back frame when its format or size differs.
    virtual int encodeFrame(AVFrame* frame);
    // Reads the bound frame buffer back into an NV12 frame (two passes:
    // luma in blue at full size, chroma in red/green at half size).
    virtual int glReadNV12(AVFrame* frame);
    virtual int startThread();
    virtual int stopThread();
    // Moves ready frames to the free list; with freeAll frees the free list.
    virtual int freeFrmVideo(bool freeAll);
    int OnWorkItem() override;
    // Derived encoders set up their codec here and set the started flag.
    int OnStartFunc() override
    {
        m_bStarted = true;
        return 0;
    }
    int OnStopFunc() override { return 0; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool IsFlushing() const { return m_bFlush.load(); }
    long long PacketCount() const { return m_llPktCount; }
    CObjectList<AVFrame>& ReadyList() { return m_ready; }
    CObjectList<AVFrame>& FreeList() { return m_free; }

protected:
    bool exportState() const;

    AVCodecContext* m_pCodecCtx = nullptr;
    CPacketReciver* m_pReceiver = nullptr;
    long long m_llReserved[2] = {0, 0};
    int m_nCodec = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrmTime = 0;
    int m_nFrmNum = 0;  // frame-duration numerator
    int m_nFrmDen = 0;  // frame-duration divisor
    long long m_llPktCount = INT64_MAX;
    std::atomic<bool> m_bFlush{false};
    CFFMpegResizeCC* m_pConvert = nullptr;
    AVFrame* m_pReadFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVPacket* m_pPacket2 = nullptr;
    CThreadWork* m_pThread = nullptr;
    std::atomic<bool> m_bStarted{false};
    CMutexLock m_lock;
    CObjectList<AVFrame> m_ready;
    CObjectList<AVFrame> m_free;
};
