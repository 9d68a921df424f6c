#include "codec/CFFMpegVideoDec.h"

#include <algorithm>
#include <cstring>

#include "codec/CFFMpegResizeCC.h"
#include "codec/qmaCodecLog.h"

// Pictures come out one per call, in presentation order. The caller keeps
// sending packets while it gets null; at the end it sends null packets until
// the last picture came back a second time with the end-of-stream flag set.

CFFMpegVideoDec::CFFMpegVideoDec(CBaseInst* inst) : CBaseVideoDec(inst) { SetObjectName("CFFMpegVideoDec"); }

CFFMpegVideoDec::~CFFMpegVideoDec() { CFFMpegVideoDec::Uninit(); }

int CFFMpegVideoDec::ThreadCount(int cpus, int engineState, bool haveInst)
{
    int n = cpus - 1;
    if (haveInst && engineState == 2)
        --n;
    return std::min(8, std::max(1, n));
}

int CFFMpegVideoDec::ThreadsInUse() const { return m_pDecCtx ? m_pDecCtx->thread_count : 0; }

namespace {
bool sameStream(const AVCodecParameters* a, const AVCodecParameters* b)
{
    return a->codec_type == b->codec_type && a->codec_id == b->codec_id && a->codec_tag == b->codec_tag &&
           a->format == b->format && a->width == b->width && a->height == b->height && a->profile == b->profile &&
           a->level == b->level && a->field_order == b->field_order && a->color_range == b->color_range &&
           a->color_primaries == b->color_primaries && a->color_trc == b->color_trc &&
           a->color_space == b->color_space && a->chroma_location == b->chroma_location &&
           a->bits_per_raw_sample == b->bits_per_raw_sample && a->video_delay == b->video_delay &&
           av_cmp_q(a->sample_aspect_ratio, b->sample_aspect_ratio) == 0 && a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, a->extradata_size) == 0);
}
}  // namespace

bool CFFMpegVideoDec::Reuse(AVCodecContext* ctx)
{
    if (!ctx || !m_pDecCtx || !m_pParams)
        return false;
    AVCodecParameters* p = avcodec_parameters_alloc();
    const bool same = p && avcodec_parameters_from_context(p, ctx) >= 0 && sameStream(p, m_pParams);
    avcodec_parameters_free(&p);
    if (!same)
        return false;
    m_pStreamCtx = ctx;
    Flush();
    m_bEOS = false;
    av_frame_unref(m_pOutFrame);
    return true;
}

int CFFMpegVideoDec::openFromContext(AVCodecContext* ctx, const AVCodec** codecOut)
{
    const AVCodec* codec = avcodec_find_decoder(ctx->codec_id);
    if (!codec) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_find_decoder return NULL\r\n", GetObjectName(),
                        __LINE__);
        return QMA_ERR_FAILED;
    }
    m_pParams = avcodec_parameters_alloc();
    int r = m_pParams ? avcodec_parameters_from_context(m_pParams, ctx) : AVERROR(ENOMEM);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_parameters_from_context return %d\r\n", GetObjectName(),
                        __LINE__, r);
        return QMA_ERR_FAILED;
    }
    m_pDecCtx = avcodec_alloc_context3(codec);
    r = m_pDecCtx ? avcodec_parameters_to_context(m_pDecCtx, m_pParams) : AVERROR(ENOMEM);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_parameters_to_context return %d\r\n", GetObjectName(),
                        __LINE__, r);
        return QMA_ERR_FAILED;
    }
    m_pDecCtx->pkt_timebase = AVRational{1, 1000};
    if (codecOut)
        *codecOut = codec;
    return 0;
}

int CFFMpegVideoDec::beginInit(AVCodecContext* ctx, const AVCodec** codecOut)
{
    if (!ctx)
        return QMA_ERR_POINTER;
    Uninit();
    m_pStreamCtx = ctx;
    const int r = openFromContext(ctx, codecOut);
    if (r != 0)
        Uninit();
    return r;
}

int CFFMpegVideoDec::finishInit(const AVCodec* codec)
{
    const int r = avcodec_open2(m_pDecCtx, codec, nullptr);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_open2 failed. return %d\r\n", GetObjectName(), __LINE__,
                        r);
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_bSentLast = false;
    m_pRecvFrame = av_frame_alloc();
    m_pOutFrame = av_frame_alloc();
    if (m_pParams) {
        m_nWidth = m_pParams->width;
        m_nHeight = m_pParams->height;
    }
    return 0;
}

int CFFMpegVideoDec::Init(AVCodecContext* ctx)
{
    const AVCodec* codec = nullptr;
    const int r = beginInit(ctx, &codec);
    if (r != 0)
        return r;
    CBaseInst* inst = GetBaseInst();
    m_pDecCtx->thread_count = ThreadCount(qmaGetCPUNum(), inst ? inst->m_nEngnState.load() : 0, inst != nullptr);
    m_pDecCtx->thread_type = FF_THREAD_FRAME;
    m_pDecCtx->hwaccel_flags = AV_HWACCEL_FLAG_IGNORE_LEVEL;
    return finishInit(codec);
}

int CFFMpegVideoDec::Init(AVCodecID id)
{
    Uninit();
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_find_decoder return NULL\r\n", GetObjectName(),
                        __LINE__);
        return QMA_ERR_FAILED;
    }
    m_pDecCtx = avcodec_alloc_context3(codec);
    if (!m_pDecCtx)
        return QMA_ERR_FAILED;
    m_pDecCtx->thread_count = 1;
    m_pDecCtx->thread_type = FF_THREAD_FRAME;
    const int r = finishInit(codec);
    if (r != 0)
        return r;
    m_pDecCtx->skip_loop_filter = AVDISCARD_DEFAULT;
    m_pDecCtx->skip_frame = AVDISCARD_DEFAULT;
    return 0;
}

int CFFMpegVideoDec::Uninit()
{
    avcodec_free_context(&m_pDecCtx);
    avcodec_parameters_free(&m_pParams);
    av_frame_free(&m_pRecvFrame);
    av_frame_free(&m_pOutFrame);
    return 0;
}

void CFFMpegVideoDec::Flush()
{
    if (!m_pDecCtx)
        return;
    m_bSentLast = false;
    avcodec_flush_buffers(m_pDecCtx);
}

AVFrame* CFFMpegVideoDec::endOfStream()
{
    if (m_bEOS)
        return nullptr;
    m_bEOS = true;
    return m_pOutFrame;
}

AVFrame* CFFMpegVideoDec::GetFrame(AVPacket* pkt)
{
    if (!m_pDecCtx) {
        if (m_pStreamCtx)
            Init(m_pStreamCtx);
        if (!m_pDecCtx)
            return nullptr;
    }
    if (pkt || m_bSentLast) {
        int r = avcodec_send_packet(m_pDecCtx, pkt);
        m_bSentLast = pkt != nullptr;
        if (r == AVERROR_EOF)
            return endOfStream();
        if (r < 0)
            return nullptr;
    }
    int r = avcodec_receive_frame(m_pDecCtx, m_pRecvFrame);
    if (r == AVERROR_EOF)
        return endOfStream();
    if (r < 0)
        return nullptr;
    if (m_pRecvFrame->best_effort_timestamp != AV_NOPTS_VALUE)
        m_pRecvFrame->pts = m_pRecvFrame->best_effort_timestamp;
    else if (m_pRecvFrame->pts == AV_NOPTS_VALUE)
        m_pRecvFrame->pts = m_pRecvFrame->pkt_dts;
    av_frame_unref(m_pOutFrame);
    if (av_frame_ref(m_pOutFrame, m_pRecvFrame) < 0) {
        av_frame_unref(m_pRecvFrame);
        return nullptr;
    }
    av_frame_unref(m_pRecvFrame);
    return m_pOutFrame;
}

AVFrame* CFFMpegVideoDec::GetFrame(const char* path, AVCodecID codec, AVPixelFormat fmt, int width, int height)
{
    if (!path)
        return nullptr;
    if (codec == AV_CODEC_ID_NONE)
        codec = (strstr(path, ".png") || strstr(path, ".Png")) ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
    CIORead reader;
    char* data = nullptr;
    int len = reader.ReadFile(path, &data);
    if (len <= 0 || !data) {
        qmaCodecInfo(GetObjectName(), __LINE__, "GetFrame  OpenRes %s failed!", path);
        return nullptr;
    }
    return GetFrameByData(data, len, codec, fmt, width, height);
}

AVFrame* CFFMpegVideoDec::GetFrameByData(char* data, int size, AVCodecID codec, AVPixelFormat fmt, int width,
                                         int height)
{
    if (!data || size <= 0)
        return nullptr;
    if (codec == AV_CODEC_ID_NONE)
        codec = (size >= 4 && memcmp(data + 1, "PNG", 3) == 0) ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
    if (Init(codec) != 0)
        return nullptr;
    // The decoders may read up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the
    // data, so the picture is handed over in a padded copy.
    AVPacket* pkt = av_packet_alloc();
    if (!pkt || av_new_packet(pkt, size) < 0) {
        av_packet_free(&pkt);
        return nullptr;
    }
    memcpy(pkt->data, data, size);
    AVFrame* pic = GetFrame(pkt);
    if (!pic)
        pic = GetFrame(nullptr);  // pictures held back until the end of input
    av_packet_free(&pkt);
    if (pic && !pic->data[0])
        pic = nullptr;
    if (!pic) {
        qmaCodecInfo(GetObjectName(), __LINE__, "GetFrame  failed! %d, %d, %d", fmt, width, height);
        return nullptr;
    }
    if (pic->format == AV_PIX_FMT_YUVJ420P) {
        // Same layout; the full range travels in the colour range field.
        pic->format = AV_PIX_FMT_YUV420P;
        pic->color_range = AVCOL_RANGE_JPEG;
    }
    if ((fmt != AV_PIX_FMT_NONE && fmt != pic->format) || width > 0 || height > 0) {
        AVFrame* out = av_frame_alloc();
        if (!out)
            return nullptr;
        out->format = fmt != AV_PIX_FMT_NONE ? fmt : pic->format;
        out->width = width > 0 ? width : pic->width;
        out->height = height > 0 ? height : pic->height;
        if (av_frame_get_buffer(out, 32) < 0) {
            av_frame_free(&out);
            return nullptr;
        }
        CFFMpegResizeCC cc(nullptr);
        if (cc.ResizeCC(pic, out) != 0) {
            av_frame_free(&out);
            return nullptr;
        }
        out->pts = pic->pts;
        return out;
    }
    return av_frame_clone(pic);
}

AVFrame* CFFMpegVideoDec::GetFrameByPacket(AVPacket* pkt, AVCodecContext* ctx)
{
    if (!m_pDecCtx) {
        if (!ctx)
            return nullptr;
        const AVCodec* codec = nullptr;
        if (openFromContext(ctx, &codec) != 0) {
            Uninit();
            return nullptr;
        }
        m_pDecCtx->thread_count = 1;
        m_pDecCtx->thread_type = FF_THREAD_FRAME;
        avcodec_open2(m_pDecCtx, codec, nullptr);
    }
    AVFrame* f = av_frame_alloc();
    if (f && avcodec_send_packet(m_pDecCtx, pkt) >= 0 && avcodec_receive_frame(m_pDecCtx, f) >= 0) {
        if (f->best_effort_timestamp != AV_NOPTS_VALUE)
            f->pts = f->best_effort_timestamp;
        return f;
    }
    av_frame_free(&f);
    qmaCodecWarn(GetObjectName(), __LINE__, "GetFrame from packet failed!");
    return nullptr;
}
