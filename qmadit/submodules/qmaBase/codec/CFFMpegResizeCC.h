// Pixel-format conversion and scaling of frames: libyuv for the conversions
// the engine runs on every frame, libswscale for everything else.
#pragma once

#include "codec/CBaseCodec.h"

struct SwsContext;

class CFFMpegResizeCC : public CBaseResizeCC {
public:
    explicit CFFMpegResizeCC(CBaseInst* inst);
    ~CFFMpegResizeCC() override;

    // Converts src into dst (dst's buffers, format and size). 0,
    // QMA_ERR_POINTER (null frame or a side below 4), QMA_ERR_FAILED.
    int ResizeCC(AVFrame* src, AVFrame* dst) override;

    // For tests and diagnostics: the kept intermediate RGB frame and whether
    // a swscale context exists.
    const AVFrame* IntermediateFrame() const { return m_pRgbFrame; }
    bool HasScaleContext() const { return m_pSws != nullptr; }

private:
    int fastPath(AVFrame* src, AVFrame* dst, bool* done);
    int generalPath(AVFrame* src, AVFrame* dst);

    SwsContext* m_pSws = nullptr;
    int m_nSrcW = 0, m_nSrcH = 0, m_nSrcFmt = -1;
    int m_nDstW = 0, m_nDstH = 0, m_nDstFmt = -1;
    int m_nSrcRange = -1, m_nSrcSpace = -1;  // colour description the context was set up with
    AVFrame* m_pRgbFrame = nullptr;
};
