#include "codec/CFFMpegAudio.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include "codec/qmaCodecLog.h"

// ---------------------------------------------------------------------------
// Decoder

CFFMpegAudioDec::CFFMpegAudioDec(CBaseInst* inst) : CBaseAudioDec(inst), m_carry(10)
{
    SetObjectName("CFFMpegAudioDec");
}

CFFMpegAudioDec::~CFFMpegAudioDec() { CFFMpegAudioDec::Uninit(); }

int CFFMpegAudioDec::Init(AVCodecContext* ctx)
{
    if (!ctx)
        return QMA_ERR_POINTER;
    Uninit();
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
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pDecCtx = avcodec_alloc_context3(codec);
    r = m_pDecCtx ? avcodec_parameters_to_context(m_pDecCtx, m_pParams) : AVERROR(ENOMEM);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_parameters_to_context return %d\r\n", GetObjectName(),
                        __LINE__, r);
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pDecCtx->pkt_timebase = AVRational{1, 1000};
    r = avcodec_open2(m_pDecCtx, codec, nullptr);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_open2 failed. return %d\r\n", GetObjectName(), __LINE__,
                        r);
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pFrame = av_frame_alloc();
    return m_pFrame ? 0 : QMA_ERR_FAILED;
}

int CFFMpegAudioDec::Uninit()
{
    avcodec_free_context(&m_pDecCtx);
    avcodec_parameters_free(&m_pParams);
    av_frame_free(&m_pFrame);
    while (AVPacket* p = m_carry.RemoveHead())
        av_packet_free(&p);
    m_nCarryBytes = 0;
    return 0;
}

void CFFMpegAudioDec::Flush()
{
    if (!m_pDecCtx)
        return;
    while (AVPacket* p = m_carry.RemoveHead())
        av_packet_free(&p);
    m_nCarryBytes = 0;
    avcodec_flush_buffers(m_pDecCtx);
}

AVFrame* CFFMpegAudioDec::GetFrame(AVPacket* pkt)
{
    if (!m_pDecCtx)
        return nullptr;
    if (pkt && pkt->size > 0) {
        AVPacket* copy = av_packet_clone(pkt);
        if (copy) {
            m_carry.AddTail(copy);
            m_nCarryBytes += copy->size;
        }
        while (m_nCarryBytes > kCarryLimit && m_carry.GetCount() > 1) {
            AVPacket* old = m_carry.RemoveHead();
            m_nCarryBytes -= old->size;
            av_packet_free(&old);
            qmaCodecWarn(GetObjectName(), __LINE__, "waiting audio over %d bytes, oldest packet dropped", kCarryLimit);
        }
    }
    for (;;) {
        int r = avcodec_receive_frame(m_pDecCtx, m_pFrame);
        if (r == 0) {
            if (m_pFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_pFrame->ch_layout.nb_channels == 0) {
                int n = m_pFrame->ch_layout.nb_channels > 0 ? m_pFrame->ch_layout.nb_channels
                                                            : m_pDecCtx->ch_layout.nb_channels;
                av_channel_layout_uninit(&m_pFrame->ch_layout);
                av_channel_layout_default(&m_pFrame->ch_layout, n);
            }
            if (m_pFrame->best_effort_timestamp != AV_NOPTS_VALUE)
                m_pFrame->pts = m_pFrame->best_effort_timestamp;
            return m_pFrame;
        }
        if (r != AVERROR(EAGAIN))
            return nullptr;
        AVPacket* next = m_carry.RemoveHead();
        if (!next)
            return nullptr;
        m_nCarryBytes -= next->size;
        int s = avcodec_send_packet(m_pDecCtx, next);
        av_packet_free(&next);
        if (s < 0)
            return nullptr;  // a packet that does not decode is dropped
    }
}

// ---------------------------------------------------------------------------
// Encoder

CFFMpegAudioEnc::CFFMpegAudioEnc(CBaseInst* inst) : CBaseAudioEnc(inst) { SetObjectName("CFFMpegAudioEnc"); }

CFFMpegAudioEnc::~CFFMpegAudioEnc() { CFFMpegAudioEnc::Uninit(); }

void CFFMpegAudioEnc::setBitRate()
{
    if (!m_pCodecCtx)
        return;
    long long pixels = m_llPixels;
    if (pixels < 0)
        if (CBaseInst* inst = GetBaseInst())
            pixels = static_cast<long long>(inst->m_nMovieWidth) * inst->m_nMovieHeight;
    m_pCodecCtx->bit_rate = pixels >= 2073600 ? 400000 : pixels >= 921600 ? 256000 : 128000;
}

int CFFMpegAudioEnc::Init(int sampleRate, int channels)
{
    Uninit();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_find_decoder return NULL\r\n", GetObjectName(),
                        __LINE__);
        return QMA_ERR_FAILED;
    }
    m_pCodecCtx = avcodec_alloc_context3(codec);
    if (!m_pCodecCtx) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_find_decoder return NULL\r\n", GetObjectName(),
                        __LINE__);
        return QMA_ERR_FAILED;
    }
    setBitRate();
    (void)channels;  // the layout is stereo in every case
    m_pCodecCtx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&m_pCodecCtx->ch_layout, &stereo);
    m_pCodecCtx->sample_rate = sampleRate;
    m_pCodecCtx->time_base = AVRational{1, sampleRate > 0 ? sampleRate : 1};
    int r = avcodec_open2(m_pCodecCtx, codec, nullptr);
    if (r < 0) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avcodec_find_decoder return %d\r\n", GetObjectName(), __LINE__,
                        r);
        Uninit();
        return QMA_ERR_FAILED;
    }
    m_pPacket = av_packet_alloc();
    return m_pPacket ? 0 : QMA_ERR_FAILED;
}

int CFFMpegAudioEnc::Uninit()
{
    avcodec_free_context(&m_pCodecCtx);
    av_packet_free(&m_pPacket);
    return 0;
}

int CFFMpegAudioEnc::EncodeFrame(AVFrame* frame)
{
    if (!m_pCodecCtx)
        return QMA_ERR_STATUS;
    int r = avcodec_send_frame(m_pCodecCtx, frame);
    if (r < 0)
        qmaCodecWarn(GetObjectName(), __LINE__, "avcodec_send_frame return %d", r);
    return r;
}

int CFFMpegAudioEnc::GetPacket(AVPacket** pkt)
{
    if (!pkt)
        return QMA_ERR_POINTER;
    *pkt = nullptr;
    if (!m_pCodecCtx || !m_pPacket)
        return QMA_ERR_STATUS;
    av_packet_unref(m_pPacket);
    int r = avcodec_receive_packet(m_pCodecCtx, m_pPacket);
    if (r == 0)
        *pkt = m_pPacket;
    return r;
}

void CFFMpegAudioEnc::Flush()
{
    if (m_pCodecCtx)
        avcodec_flush_buffers(m_pCodecCtx);
}

// ---------------------------------------------------------------------------
// Resampler

// Samples that fit in the output frame: linesize[0] / 4 for float planar and
// packed 16-bit stereo, and never more than the buffer holds for any format.
static int outputCapacity(const AVFrame* out)
{
    int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(out->format));
    if (bps <= 0)
        return 0;
    int per = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(out->format))
                  ? bps
                  : bps * (out->ch_layout.nb_channels > 0 ? out->ch_layout.nb_channels : 1);
    return out->linesize[0] / per;
}

CFFMpegResample::CFFMpegResample(CBaseInst* inst) : CBaseResample(inst) {}

CFFMpegResample::~CFFMpegResample()
{
    swr_free(&m_pSwr);
    av_channel_layout_uninit(&m_inLayout);
    av_channel_layout_uninit(&m_outLayout);
}

int CFFMpegResample::Flush()
{
    swr_free(&m_pSwr);
    return 0;
}

int CFFMpegResample::Resample(AVFrame* in, AVFrame* out)
{
    if (!out)
        return QMA_ERR_POINTER;
    if (!in) {
        if (!m_pSwr)
            return QMA_ERR_STATUS;
        out->nb_samples = outputCapacity(out);
        int got = swr_convert(m_pSwr, out->extended_data, out->nb_samples, nullptr, 0);
        if (got < 0)
            return QMA_ERR_FAILED;
        out->nb_samples = got;
        return got == 0 ? QMA_ERR_RETRY : 0;
    }
    bool inChanged = av_channel_layout_compare(&in->ch_layout, &m_inLayout) != 0 || in->format != m_nInFmt ||
                     in->sample_rate != m_nInRate;
    bool outChanged = av_channel_layout_compare(&out->ch_layout, &m_outLayout) != 0 || out->format != m_nOutFmt ||
                      out->sample_rate != m_nOutRate;
    if (inChanged) {
        av_channel_layout_uninit(&m_inLayout);
        av_channel_layout_copy(&m_inLayout, &in->ch_layout);
        m_nInFmt = in->format;
        m_nInRate = in->sample_rate;
    }
    if (outChanged) {
        av_channel_layout_uninit(&m_outLayout);
        av_channel_layout_copy(&m_outLayout, &out->ch_layout);
        m_nOutFmt = out->format;
        m_nOutRate = out->sample_rate;
    }
    if (outChanged || (inChanged && m_pSwr))
        swr_free(&m_pSwr);
    if (!m_pSwr) {
        if (swr_alloc_set_opts2(&m_pSwr, &m_outLayout, static_cast<AVSampleFormat>(m_nOutFmt), m_nOutRate, &m_inLayout,
                                static_cast<AVSampleFormat>(m_nInFmt), m_nInRate, 0, nullptr) < 0 ||
            swr_init(m_pSwr) < 0) {
            swr_free(&m_pSwr);
            return QMA_ERR_FAILED;
        }
    }
    out->nb_samples = outputCapacity(out);
    int got = swr_convert(m_pSwr, out->extended_data, out->nb_samples, const_cast<const uint8_t**>(in->extended_data),
                          in->nb_samples);
    if (got < 0)
        return QMA_ERR_FAILED;
    out->nb_samples = got;
    return 0;
}
