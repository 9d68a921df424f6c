#include "codec/CFFMpegResizeCC.h"

#include <libyuv.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include "codec/qmaPixFmt.h"

namespace {

// BT.601 for RGB, BT.470BG and SMPTE 170M matrices; BT.709 otherwise.
bool uses601(const AVFrame* f)
{
    return f->colorspace == AVCOL_SPC_RGB || f->colorspace == AVCOL_SPC_BT470BG || f->colorspace == AVCOL_SPC_SMPTE170M;
}

// Full-range material keeps its levels: yuvj formats and frames tagged full.
bool fullRange(const AVFrame* f) { return f->format == AV_PIX_FMT_YUVJ420P || f->color_range == AVCOL_RANGE_JPEG; }

bool isI420(int f) { return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVJ420P; }

int yuvToRgb(const AVFrame* s, uint8_t* dst, int dstStride, int dstFmt, int w, int h)
{
    typedef int (*Fn)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int, int);
    Fn fn;
    bool rgba = dstFmt == AV_PIX_FMT_RGBA;
    if (fullRange(s))
        fn = rgba ? libyuv::J420ToABGR : libyuv::J420ToARGB;
    else if (uses601(s))
        fn = rgba ? libyuv::I420ToABGR : libyuv::I420ToARGB;
    else
        fn = rgba ? libyuv::H420ToABGR : libyuv::H420ToARGB;
    return fn(s->data[0], s->linesize[0], s->data[1], s->linesize[1], s->data[2], s->linesize[2], dst, dstStride, w, h);
}

}  // namespace

CFFMpegResizeCC::CFFMpegResizeCC(CBaseInst* inst) : CBaseResizeCC(inst) { SetObjectName("CFFMpegResizeCC"); }

CFFMpegResizeCC::~CFFMpegResizeCC()
{
    if (m_pSws)
        sws_freeContext(m_pSws);
    av_frame_free(&m_pRgbFrame);
}

int CFFMpegResizeCC::fastPath(AVFrame* s, AVFrame* d, bool* done)
{
    *done = true;
    const int sf = s->format, df = d->format;
    const bool noUpscale = d->width <= s->width && d->height <= s->height;
    int r = 0;
    if (isI420(sf) && isI420(df) && sf == df) {
        r = libyuv::I420Scale(s->data[0], s->linesize[0], s->data[1], s->linesize[1], s->data[2], s->linesize[2],
                              s->width, s->height, d->data[0], d->linesize[0], d->data[1], d->linesize[1], d->data[2],
                              d->linesize[2], d->width, d->height, libyuv::kFilterNone);
    } else if (isI420(sf) && (df == AV_PIX_FMT_RGBA || df == AV_PIX_FMT_BGRA)) {
        if (s->width == d->width && s->height == d->height) {
            r = yuvToRgb(s, d->data[0], d->linesize[0], df, d->width, d->height);
        } else {
            if (m_pRgbFrame &&
                (m_pRgbFrame->width != s->width || m_pRgbFrame->height != s->height || m_pRgbFrame->format != df))
                av_frame_free(&m_pRgbFrame);
            if (!m_pRgbFrame) {
                m_pRgbFrame = av_frame_alloc();
                if (!m_pRgbFrame)
                    return QMA_ERR_FAILED;
                m_pRgbFrame->format = df;
                m_pRgbFrame->width = s->width;
                m_pRgbFrame->height = s->height;
                if (av_frame_get_buffer(m_pRgbFrame, 32) < 0) {
                    av_frame_free(&m_pRgbFrame);
                    return QMA_ERR_FAILED;
                }
            }
            r = yuvToRgb(s, m_pRgbFrame->data[0], m_pRgbFrame->linesize[0], df, s->width, s->height);
            if (r == 0)
                r = libyuv::ARGBScale(m_pRgbFrame->data[0], m_pRgbFrame->linesize[0], s->width, s->height, d->data[0],
                                      d->linesize[0], d->width, d->height, libyuv::kFilterNone);
        }
    } else if (sf == AV_PIX_FMT_YUV444P && df == AV_PIX_FMT_NV12 && noUpscale) {
        r = libyuv::I444ToNV12(s->data[0], s->linesize[0], s->data[1], s->linesize[1], s->data[2], s->linesize[2],
                               d->data[0], d->linesize[0], d->data[1], d->linesize[1], d->width, d->height);
    } else if (sf == AV_PIX_FMT_NV12 && df == AV_PIX_FMT_YUV420P && noUpscale) {
        r = libyuv::NV12ToI420(s->data[0], s->linesize[0], s->data[1], s->linesize[1], d->data[0], d->linesize[0],
                               d->data[1], d->linesize[1], d->data[2], d->linesize[2], d->width, d->height);
    } else if (sf == AV_PIX_FMT_RGBA && df == AV_PIX_FMT_RGBA) {
        r = libyuv::ARGBScale(s->data[0], s->linesize[0], s->width, s->height, d->data[0], d->linesize[0], d->width,
                              d->height, libyuv::kFilterNone);
    } else if (sf == AV_PIX_FMT_RGBA && df == AV_PIX_FMT_NV12 && noUpscale) {
        r = libyuv::ABGRToNV12(s->data[0], s->linesize[0], d->data[0], d->linesize[0], d->data[1], d->linesize[1],
                               d->width, d->height);
    } else if (sf == AV_PIX_FMT_RGBA && df == AV_PIX_FMT_YUV420P && noUpscale) {
        r = libyuv::ABGRToI420(s->data[0], s->linesize[0], d->data[0], d->linesize[0], d->data[1], d->linesize[1],
                               d->data[2], d->linesize[2], d->width, d->height);
    } else {
        *done = false;
        return 0;
    }
    if (r != 0)
        return QMA_ERR_FAILED;
    setResizeColorParams(s, d);
    return 0;
}

int CFFMpegResizeCC::generalPath(AVFrame* s, AVFrame* d)
{
    const int range = fullRange(s) ? 1 : 0;
    const int space = s->colorspace;
    bool srcChanged = s->width != m_nSrcW || s->height != m_nSrcH || s->format != m_nSrcFmt || range != m_nSrcRange ||
                      space != m_nSrcSpace;
    bool dstChanged = d->width != m_nDstW || d->height != m_nDstH || d->format != m_nDstFmt;
    if (srcChanged) {
        m_nSrcW = s->width;
        m_nSrcH = s->height;
        m_nSrcFmt = s->format;
        m_nSrcRange = range;
        m_nSrcSpace = space;
    }
    if (dstChanged) {
        m_nDstW = d->width;
        m_nDstH = d->height;
        m_nDstFmt = d->format;
    }
    if ((srcChanged || dstChanged) && m_pSws) {
        sws_freeContext(m_pSws);
        m_pSws = nullptr;
    }
    if (!m_pSws) {
        m_pSws = sws_getContext(m_nSrcW, m_nSrcH, static_cast<AVPixelFormat>(m_nSrcFmt), m_nDstW, m_nDstH,
                                static_cast<AVPixelFormat>(m_nDstFmt), SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_pSws)
            return QMA_ERR_FAILED;
        // The source's range and matrix travel into the conversion, so
        // full-range material keeps its levels.
        int* invTable;
        int* table;
        int srcRange, dstRange, brightness, contrast, saturation;
        if (sws_getColorspaceDetails(m_pSws, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            int cs = SWS_CS_ITU709;
            if (space == AVCOL_SPC_BT470BG || space == AVCOL_SPC_SMPTE170M || space == AVCOL_SPC_RGB)
                cs = SWS_CS_ITU601;
            else if (space == AVCOL_SPC_UNSPECIFIED)
                cs = SWS_CS_DEFAULT;
            const int* coeffs = sws_getCoefficients(cs);
            sws_setColorspaceDetails(m_pSws, coeffs, range ? 1 : srcRange, coeffs, dstRange, brightness, contrast,
                                     saturation);
        }
    }
    int rows = sws_scale(m_pSws, s->data, s->linesize, 0, s->height, d->data, d->linesize);
    if (rows <= 0)
        return QMA_ERR_FAILED;
    setResizeColorParams(s, d);
    return 0;
}

int CFFMpegResizeCC::ResizeCC(AVFrame* src, AVFrame* dst)
{
    if (!src || !dst || src->width < 4 || src->height < 4 || dst->width < 4 || dst->height < 4)
        return QMA_ERR_POINTER;
    if (!src->data[0] || !dst->data[0])
        return QMA_ERR_POINTER;
    bool done = false;
    int r = fastPath(src, dst, &done);
    if (done)
        return r;
    return generalPath(src, dst);
}
