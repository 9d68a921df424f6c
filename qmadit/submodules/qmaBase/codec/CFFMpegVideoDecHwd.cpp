#include "codec/CFFMpegVideoDecHwd.h"

#include <cstring>

#include "codec/qmaCodecLog.h"

int g_qmaCFFMpegVideoDecHwdPixFormat = AV_PIX_FMT_NONE;
static int g_nQMAPixFormat = AV_PIX_FMT_NONE;

static enum AVPixelFormat qmaGetHWPixFormat(AVCodecContext* ctx, const enum AVPixelFormat* fmts)
{
    (void)ctx;
    for (const enum AVPixelFormat* p = fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == g_qmaCFFMpegVideoDecHwdPixFormat)
            return *p;
    qmaCodecInfo("CFFMpegVideoDecHwd", __LINE__, "It Failed to get HW surface format!");
    return AV_PIX_FMT_NONE;
}

static enum AVPixelFormat GetHWPixFormat(AVCodecContext* ctx, const enum AVPixelFormat* fmts)
{
    (void)ctx;
    for (const enum AVPixelFormat* p = fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == g_nQMAPixFormat)
            return *p;
    qmaCodecInfo("CFFMpegVideoHwd", __LINE__, "It Failed to get HW surface format!");
    return AV_PIX_FMT_NONE;
}

// First hardware configuration of codec with a device context of type.
static int findHwConfig(const AVCodec* codec, AVHWDeviceType type)
{
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* cfg = avcodec_get_hw_config(codec, i);
        if (!cfg)
            return AV_PIX_FMT_NONE;
        if ((cfg->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && cfg->device_type == type)
            return cfg->pix_fmt;
    }
}

CFFMpegVideoDecHwd::CFFMpegVideoDecHwd(CBaseInst* inst) : CFFMpegVideoDec(inst) { SetObjectName("CFFMpegVideoDecHwd"); }

CFFMpegVideoDecHwd::~CFFMpegVideoDecHwd() { CFFMpegVideoDecHwd::Uninit(); }

int CFFMpegVideoDecHwd::Uninit()
{
    CFFMpegVideoDec::Uninit();
    av_buffer_unref(&m_pDeviceRef);
    return 0;
}

int CFFMpegVideoDecHwd::Init(AVCodecContext* ctx)
{
    const AVCodec* codec = nullptr;
    const int begun = beginInit(ctx, &codec);
    if (begun != 0)
        return begun == QMA_ERR_POINTER ? begun : QMA_ERR_FAILED;
    m_szDevice[0] = 0;
    m_nDeviceType = AV_HWDEVICE_TYPE_NONE;
    m_nHwPixFmt = AV_PIX_FMT_NONE;
    if (ctx->codec_id == AV_CODEC_ID_H264 || ctx->codec_id == AV_CODEC_ID_HEVC) {
        AVHWDeviceType type = av_hwdevice_find_type_by_name("vaapi");
        int fmt = type != AV_HWDEVICE_TYPE_NONE ? findHwConfig(codec, type) : AV_PIX_FMT_NONE;
        if (fmt != AV_PIX_FMT_NONE) {
            m_nDeviceType = type;
            m_nHwPixFmt = fmt;
            g_qmaCFFMpegVideoDecHwdPixFormat = fmt;
            snprintf(m_szDevice, sizeof(m_szDevice), "%s", "vaapi");
        }
    }
    if (!m_szDevice[0]) {
        m_nDeviceType = AV_HWDEVICE_TYPE_NONE;
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pDecCtx->get_format = qmaGetHWPixFormat;
    int r = av_hwdevice_ctx_create(&m_pDeviceRef, static_cast<AVHWDeviceType>(m_nDeviceType), nullptr, nullptr, 0);
    if (r < 0 || !m_pDeviceRef) {
        qmaCodecInfo(GetObjectName(), __LINE__, "no %s device (%d), decoding in software", m_szDevice, r);
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pDecCtx->hw_device_ctx = av_buffer_ref(m_pDeviceRef);
    if (finishInit(codec) != 0)
        return QMA_ERR_FAILED;
    qmaCodecInfo(GetObjectName(), __LINE__, "CFFMpegVideoDecHwd hardware decodecer name:%s", m_szDevice);
    return 0;
}

AVFrame* CFFMpegVideoDecHwd::GetFrame(AVPacket* pkt)
{
    if (m_bSoftware)
        return CFFMpegVideoDec::GetFrame(pkt);
    return onDecVideo(pkt, 0);
}

AVFrame* CFFMpegVideoDecHwd::GetVideo(AVPacket* pkt, long long target)
{
    if (m_bSoftware)
        return CFFMpegVideoDec::GetFrame(pkt);
    return onDecVideo(pkt, target);
}

AVFrame* CFFMpegVideoDecHwd::fallBackToSoftware(AVPacket* pkt)
{
    AVCodecContext* streamCtx = m_pStreamCtx;
    Uninit();
    m_bSoftware = true;
    qmaCodecWarn(GetObjectName(), __LINE__, "hardware decoding refused a packet, decoding in software");
    if (!streamCtx || CFFMpegVideoDec::Init(streamCtx) != 0)
        return nullptr;
    return CFFMpegVideoDec::GetFrame(pkt);
}

AVFrame* CFFMpegVideoDecHwd::onDecVideo(AVPacket* pkt, long long target)
{
    if (!m_pDecCtx)
        return nullptr;
    if (pkt || m_bSentLast) {
        int r = avcodec_send_packet(m_pDecCtx, pkt);
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF)
            return fallBackToSoftware(pkt);
        m_bSentLast = pkt != nullptr;
        if (r == AVERROR_EOF)
            return endOfStream();
    }
    int r = avcodec_receive_frame(m_pDecCtx, m_pRecvFrame);
    if (r == AVERROR_EOF)
        return endOfStream();
    if (r < 0)
        return nullptr;
    if (m_pRecvFrame->pts == AV_NOPTS_VALUE)
        m_pRecvFrame->pts = m_pRecvFrame->pkt_dts;
    if (m_pRecvFrame->format == AV_PIX_FMT_D3D11) {
        m_pRecvFrame->data[7] = reinterpret_cast<uint8_t*>(this);
        return m_pRecvFrame;
    }
    if (pkt && m_pRecvFrame->pts != AV_NOPTS_VALUE && m_pRecvFrame->pts < target) {
        av_frame_unref(m_pRecvFrame);
        return nullptr;
    }
    av_frame_unref(m_pOutFrame);
    AVFrame* result = m_pOutFrame;
    if (m_pRecvFrame->format == m_nHwPixFmt) {
        if (av_hwframe_transfer_data(m_pOutFrame, m_pRecvFrame, 0) < 0 ||
            av_frame_copy_props(m_pOutFrame, m_pRecvFrame) < 0)
            result = nullptr;
    } else if (av_frame_ref(m_pOutFrame, m_pRecvFrame) < 0) {
        result = nullptr;  // the decoder chose a software format itself
    }
    if (result)
        result->pts = m_pRecvFrame->pts;
    av_frame_unref(m_pRecvFrame);
    return result;
}

// ---------------------------------------------------------------------------

CFFMpegVideoHwd::CFFMpegVideoHwd(CBaseInst* inst) : CFFMpegVideoDec(inst) { SetObjectName("CFFMpegVideoHwd"); }

CFFMpegVideoHwd::~CFFMpegVideoHwd() { CFFMpegVideoHwd::Uninit(); }

int CFFMpegVideoHwd::Uninit()
{
    CFFMpegVideoDec::Uninit();
    av_buffer_unref(&m_pDeviceRef);
    av_frame_free(&m_pTransFrame);
    av_frame_free(&m_pFrame2);
    delete m_pConvert;
    m_pConvert = nullptr;
    return 0;
}

int CFFMpegVideoHwd::Init(AVCodecContext* ctx)
{
    const AVCodec* codec = nullptr;
    const int begun = beginInit(ctx, &codec);
    if (begun != 0)
        return begun == QMA_ERR_POINTER ? begun : QMA_ERR_FAILED;
    // The device is chosen by a number kept in the first four bytes of the
    // instance's error text.
    static const char* const kNames[] = {nullptr, "cuda", "d3d11va", "d3d11va"};
    int sel = 0;
    if (GetBaseInst())
        memcpy(&sel, qmaGetErrorText(GetBaseInst()) - 4, sizeof(sel));
    const char* name = (sel >= 1 && sel <= 3) ? kNames[sel] : nullptr;
    m_szDevice[0] = 0;
    m_nHwPixFmt = AV_PIX_FMT_NONE;
    if (name) {
        AVHWDeviceType type = av_hwdevice_find_type_by_name(name);
        int fmt = type != AV_HWDEVICE_TYPE_NONE ? findHwConfig(codec, type) : AV_PIX_FMT_NONE;
        if (fmt != AV_PIX_FMT_NONE && av_hwdevice_ctx_create(&m_pDeviceRef, type, nullptr, nullptr, 0) >= 0) {
            m_nDeviceType = type;
            m_nHwPixFmt = fmt;
            g_nQMAPixFormat = fmt;
            snprintf(m_szDevice, sizeof(m_szDevice), "%s", name);
            m_pDecCtx->get_format = GetHWPixFormat;
            m_pDecCtx->hw_device_ctx = av_buffer_ref(m_pDeviceRef);
        }
    }
    return finishInit(codec);
}

AVFrame* CFFMpegVideoHwd::GetFrame(AVPacket* pkt)
{
    if (!m_pDecCtx)
        return nullptr;
    m_pDecCtx->skip_loop_filter = AVDISCARD_DEFAULT;
    m_pDecCtx->skip_frame = AVDISCARD_DEFAULT;
    if (avcodec_send_packet(m_pDecCtx, pkt) < 0)
        return nullptr;
    if (avcodec_receive_frame(m_pDecCtx, m_pRecvFrame) < 0)
        return nullptr;
    if (m_pRecvFrame->best_effort_timestamp != AV_NOPTS_VALUE)
        m_pRecvFrame->pts = m_pRecvFrame->best_effort_timestamp;
    else if (m_pRecvFrame->pts == AV_NOPTS_VALUE && pkt)
        m_pRecvFrame->pts = pkt->pts;
    return m_pRecvFrame;
}

// ---------------------------------------------------------------------------

CVideoToolBoxDec::CVideoToolBoxDec(CBaseInst* inst) : CBaseVideoDec(inst) { SetObjectName("CVideoToolBoxDec"); }

CVideoToolBoxDec::~CVideoToolBoxDec() {}

int CVideoToolBoxDec::Init(AVCodecContext* ctx)
{
    if (!ctx)
        return QMA_ERR_POINTER;
    qmaCodecInfo(GetObjectName(), __LINE__, "no direct decompression session on this platform");
    return QMA_ERR_FAILED;
}

int CVideoToolBoxDec::Uninit() { return 0; }

AVFrame* CVideoToolBoxDec::GetFrame(AVPacket* pkt)
{
    (void)pkt;
    return nullptr;
}

// ---------------------------------------------------------------------------

CBaseVideoDec* qmaCreateVideoDecoder(CBaseInst* inst, AVCodecContext* ctx, bool hardware)
{
    if (!ctx)
        return nullptr;
    if (hardware && static_cast<long long>(ctx->width) * ctx->height > 2073600LL) {
        CFFMpegVideoDecHwd* hw = new CFFMpegVideoDecHwd(inst);
        if (hw->Init(ctx) == 0)
            return hw;
        delete hw;
    }
    CFFMpegVideoDec* sw = new CFFMpegVideoDec(inst);
    if (sw->Init(ctx) == 0)
        return sw;
    delete sw;
    return nullptr;
}
