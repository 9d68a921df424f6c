#include "codec/qmaPixFmt.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

#include "codec/qmaCodecLog.h"

namespace {

struct PixMap {
    int qma;
    AVPixelFormat ff;
    bool fullRange;
};

// Matched by FFmpeg's names, never by number: the numbers moved between
// FFmpeg versions.
const PixMap kPixMap[] = {
    {QMA_PIXFMT_YUV420P, AV_PIX_FMT_YUV420P, false},
    {QMA_PIXFMT_NV12, AV_PIX_FMT_NV12, false},
    {QMA_PIXFMT_YUVJ420P, AV_PIX_FMT_YUVJ420P, true},
    {QMA_PIXFMT_YUV444P, AV_PIX_FMT_YUV444P, false},
    {QMA_PIXFMT_YUVJ444P, AV_PIX_FMT_YUVJ444P, true},
    {QMA_PIXFMT_YUV420P10, AV_PIX_FMT_YUV420P10LE, false},
    {QMA_PIXFMT_RGBA, AV_PIX_FMT_RGBA, false},
    {QMA_PIXFMT_BGRA, AV_PIX_FMT_BGRA, false},
    {QMA_PIXFMT_RGB24, AV_PIX_FMT_RGB24, false},
    {QMA_PIXFMT_BGR24, AV_PIX_FMT_BGR24, false},
    {QMA_PIXFMT_YUV420P16, AV_PIX_FMT_YUV420P16LE, false},
    {QMA_PIXFMT_YUV444P16, AV_PIX_FMT_YUV444P16LE, false},
    {QMA_PIXFMT_YUV444P10, AV_PIX_FMT_YUV444P10LE, false},
    {QMA_PIXFMT_CUDA, AV_PIX_FMT_CUDA, false},
    {QMA_PIXFMT_P010, AV_PIX_FMT_P010LE, false},
    {QMA_PIXFMT_P016, AV_PIX_FMT_P016LE, false},
    {QMA_PIXFMT_D3D11, AV_PIX_FMT_D3D11, false},
};

const PixMap* findByFF(int ff)
{
    if (ff < 0)
        return nullptr;
    for (const PixMap& m : kPixMap)
        if (m.ff == ff)
            return &m;
    return nullptr;
}

const PixMap* findByQMA(int qma)
{
    if (qma == QMA_PIXFMT_NONE)
        return nullptr;
    for (const PixMap& m : kPixMap)
        if (m.qma == qma)
            return &m;
    return nullptr;
}

int firstComponentDepth(int ff)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(ff));
    if (!d)
        return -1;
    if (d->nb_components < 1)
        return 0;
    return d->comp[0].depth;
}

int hwFramesSwFormat(const AVBufferRef* ref)
{
    if (!ref || !ref->data)
        return -1;
    return reinterpret_cast<const AVHWFramesContext*>(ref->data)->sw_format;
}

bool isFullRangeFF(int ff) { return ff == AV_PIX_FMT_YUVJ420P || ff == AV_PIX_FMT_YUVJ444P; }
bool isRgbQMA(int q) { return q >= QMA_PIXFMT_RGBA && q <= QMA_PIXFMT_BGR24; }
bool isFullRangeQMA(int q) { return q == QMA_PIXFMT_YUVJ420P || q == QMA_PIXFMT_YUVJ444P; }

}  // namespace

int convertPixfmtFromFF(int ffFormat, int* qmaFormat, int* range)
{
    const PixMap* m = findByFF(ffFormat);
    if (qmaFormat)
        *qmaFormat = m ? m->qma : QMA_PIXFMT_NONE;
    if (m && m->fullRange && range)
        *range = AVCOL_RANGE_JPEG;
    return 0;
}

int convertPixfmtFromQMA(int qmaFormat, int* ffFormat, int* range)
{
    const PixMap* m = findByQMA(qmaFormat);
    if (ffFormat)
        *ffFormat = m ? m->ff : AV_PIX_FMT_NONE;
    if (m && m->fullRange && range)
        *range = AVCOL_RANGE_JPEG;
    return 0;
}

bool checkHWPixfmtFF(int ffFormat)
{
    return ffFormat == AV_PIX_FMT_QSV || ffFormat == AV_PIX_FMT_D3D11VA_VLD || ffFormat == AV_PIX_FMT_CUDA ||
           ffFormat == AV_PIX_FMT_D3D11;
}

bool checkHWPixfmtQMA(int qmaFormat) { return qmaFormat == QMA_PIXFMT_CUDA || qmaFormat == QMA_PIXFMT_D3D11; }

int getHwPixFmtFF(const AVFrame* frame)
{
    if (!frame)
        return -1;
    return hwFramesSwFormat(frame->hw_frames_ctx);
}

int getHwPixFmtQMA(const qmaVideoData* data)
{
    if (!data || !data->pHwFramesCtx)
        return -1;
    const AVBufferRef* ref = static_cast<const AVBufferRef*>(data->pHwFramesCtx);
    if (!ref->data)
        return 0;
    int q = 0;
    convertPixfmtFromFF(hwFramesSwFormat(ref), &q, nullptr);
    return q;
}

int getPixDepthFF(const AVFrame* frame)
{
    if (!frame)
        return -1;
    int fmt = frame->format;
    if (checkHWPixfmtFF(fmt)) {
        fmt = hwFramesSwFormat(frame->hw_frames_ctx);
        if (fmt < 0)
            return -1;
    }
    return firstComponentDepth(fmt);
}

int getPixDepthQMA(const qmaVideoData* data)
{
    if (!data)
        return -1;
    if (data->nPixFmt == QMA_PIXFMT_CUDA) {
        if (!data->pHwFramesCtx)
            return -1;
        int sw = hwFramesSwFormat(static_cast<const AVBufferRef*>(data->pHwFramesCtx));
        if (!findByFF(sw))
            return -1;
        return firstComponentDepth(sw);
    }
    const PixMap* m = findByQMA(data->nPixFmt);
    if (!m)
        return -1;
    return firstComponentDepth(m->ff);
}

bool qmaIsRgbFormatFF(int f)
{
    return f == AV_PIX_FMT_RGB24 || f == AV_PIX_FMT_BGR24 || f == AV_PIX_FMT_RGBA || f == AV_PIX_FMT_BGRA;
}

void setResizeColorParams(const AVFrame* src, AVFrame* dst)
{
    if (!src || !dst)
        return;
    dst->colorspace = qmaIsRgbFormatFF(dst->format) ? AVCOL_SPC_UNSPECIFIED : src->colorspace;
    dst->color_primaries = src->color_primaries;
    dst->color_trc = src->color_trc;
    if (isFullRangeFF(src->format) != isFullRangeFF(dst->format))
        dst->color_range = AVCOL_RANGE_UNSPECIFIED;
}

void setResizeColorParams(const AVFrame* src, qmaVideoData* dst)
{
    if (!src || !dst)
        return;
    dst->nColorSpace = isRgbQMA(dst->nPixFmt) ? AVCOL_SPC_UNSPECIFIED : src->colorspace;
    dst->nColorPrimaries = src->color_primaries;
    dst->nColorTrc = src->color_trc;
    if (isFullRangeFF(src->format) != isFullRangeQMA(dst->nPixFmt))
        dst->nColorRange = AVCOL_RANGE_UNSPECIFIED;
}

int encodeYUVToPNG(AVFrame* frame, const char* path, int width, int height)
{
    if (!frame || !path || width <= 0 || height <= 0)
        return -1;
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mjpeg", path) < 0 || !fmt) {
        printf("Couldn't open output file.\n");
        return -1;
    }
    int result = -1;
    AVCodecContext* enc = nullptr;
    AVPacket* pkt = nullptr;
    bool headerWritten = false;
    do {
        if (avio_open(&fmt->pb, path, AVIO_FLAG_READ_WRITE) < 0) {
            printf("Couldn't open output file.\n");
            break;
        }
        AVStream* st = avformat_new_stream(fmt, nullptr);
        const AVCodec* codec = avcodec_find_encoder(fmt->oformat->video_codec);
        if (!st || !codec) {
            qmaCodecInfo("FRAME_TOOLS", __LINE__, "Codec not found.");
            break;
        }
        enc = avcodec_alloc_context3(codec);
        if (!enc)
            break;
        enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
        enc->width = width;
        enc->height = height;
        enc->time_base = AVRational{1, 25};
        if (avcodec_open2(enc, codec, nullptr) < 0) {
            qmaCodecInfo("FRAME_TOOLS", __LINE__, "Could not open codec.");
            break;
        }
        avcodec_parameters_from_context(st->codecpar, enc);
        st->time_base = enc->time_base;
        if (avformat_write_header(fmt, nullptr) < 0)
            break;
        headerWritten = true;
        pkt = av_packet_alloc();
        frame->pts = 0;
        if (!pkt || avcodec_send_frame(enc, frame) < 0 || avcodec_send_frame(enc, nullptr) < 0) {
            qmaCodecInfo("FRAME_TOOLS", __LINE__, "Encode Error.");
            break;
        }
        int r = avcodec_receive_packet(enc, pkt);
        if (r < 0 && r != AVERROR_EOF && r != AVERROR(EAGAIN)) {
            qmaCodecInfo("FRAME_TOOLS", __LINE__, "Encode Error.");
            break;
        }
        if (r == 0) {
            pkt->stream_index = st->index;
            if (av_write_frame(fmt, pkt) < 0)
                break;
        }
        result = 0;
    } while (false);
    if (headerWritten && av_write_trailer(fmt) < 0)
        result = -1;
    av_packet_free(&pkt);
    avcodec_free_context(&enc);
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return result;
}
