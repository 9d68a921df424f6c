// Hardware video decoding through FFmpeg's VAAPI device, with a fall-back to
// software decoding inside the same object when the hardware refuses a
// packet. Pictures are copied from the GPU surface into ordinary frames.
#pragma once

#include "codec/CFFMpegVideoDec.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

// Surface format chosen by the most recent Init; read by the format callback.
extern int g_qmaCFFMpegVideoDecHwdPixFormat;

class CFFMpegVideoDecHwd : public CFFMpegVideoDec {
public:
    explicit CFFMpegVideoDecHwd(CBaseInst* inst);
    ~CFFMpegVideoDecHwd() override;

    // QMA_ERR_FAILED when the codec has no VAAPI configuration or no device
    // can be created; the caller then uses a software decoder.
    int Init(AVCodecContext* ctx) override;
    int Uninit() override;
    AVFrame* GetFrame(AVPacket* pkt) override;
    // Pictures before target (ms) are dropped before their GPU copy.
    AVFrame* GetVideo(AVPacket* pkt, long long target) override;
    virtual AVFrame* onDecVideo(AVPacket* pkt, long long target);

    bool IsSoftware() const { return m_bSoftware; }
    const char* DeviceName() const { return m_szDevice; }

protected:
    char m_szDevice[32] = {0};
    int m_nDeviceType = AV_HWDEVICE_TYPE_NONE;
    int m_nHwPixFmt = -1;
    AVBufferRef* m_pDeviceRef = nullptr;
    bool m_bSoftware = false;

private:
    AVFrame* fallBackToSoftware(AVPacket* pkt);
};

// FFmpeg decoder variant that picks its device type by name from a table
// (cuda, d3d11va); opens in software when no configuration matches. Kept in
// the library; nothing in the engine creates it.
class CFFMpegVideoHwd : public CFFMpegVideoDec {
public:
    explicit CFFMpegVideoHwd(CBaseInst* inst);
    ~CFFMpegVideoHwd() override;
    int Init(AVCodecContext* ctx) override;
    int Uninit() override;
    AVFrame* GetFrame(AVPacket* pkt) override;

protected:
    char m_szDevice[32] = {0};
    int m_nDeviceType = AV_HWDEVICE_TYPE_NONE;
    int m_nHwPixFmt = -1;
    AVBufferRef* m_pDeviceRef = nullptr;
    AVFrame* m_pTransFrame = nullptr;
    CBaseResizeCC* m_pConvert = nullptr;
    AVFrame* m_pFrame2 = nullptr;
};

// Stands where the system's direct decompression session would be. This
// platform has none: Init reports failure and no picture is ever returned.
class CVideoToolBoxDec : public CBaseVideoDec {
public:
    explicit CVideoToolBoxDec(CBaseInst* inst);
    ~CVideoToolBoxDec() override;
    int Init(AVCodecContext* ctx) override;
    int Uninit() override;
    AVFrame* GetFrame(AVPacket* pkt) override;
    void Flush() override {}
};

// The media layer's choice of video decoder: software unless hardware
// decoding is on and the picture is larger than 1920 x 1080; a hardware
// decoder that fails to open is replaced by an opened software decoder.
// Returns an opened decoder owned by the caller, or null (error text set).
CBaseVideoDec* qmaCreateVideoDecoder(CBaseInst* inst, AVCodecContext* ctx, bool hardware);
