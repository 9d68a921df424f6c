#include "QmMediaUtil.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "KivoLog.h"
#include "dylib.h"

#if __has_include("qmaMediaToolApi.h")
#include "qmaMediaToolApi.h"
#define KIVO_HAS_MEDIA_TOOL 1
#else
#define KIVO_HAS_MEDIA_TOOL 0
#endif

namespace qma {

namespace {

struct CodecName {
    QmCodec codec;
    const char* name;
};

const CodecName kCodecNames[] = {
    {CodecH261, "H.261"},  {CodecH263, "H.263"},    {CodecH264, "H.264"},  {CodecH265, "H.265"},  {CodecVP8, "VP8"},
    {CodecVP9, "VP9"},     {CodecAV1, "AV1"},       {CodecWMV, "WMV"},     {CodecMPEG1, "MPEG1"}, {CodecMPEG2, "MPEG2"},
    {CodecMPEG4, "MPEG4"}, {CodecMJPEG, "MJPEG"},   {CodecJPEG, "JPEG"},   {CodecPNG, "PNG"},     {CodecGIF, "GIF"},
    {CodecPCM, "PCM"},     {CodecAAC, "AAC"},       {CodecAC3, "AC3"},     {CodecMP1, "MP1"},     {CodecMP2, "MP2"},
    {CodecMP3, "MP3"},     {CodecDTS, "DTS"},       {CodecAPE, "APE"},     {CodecAPTX, "APTX"},   {CodecFLAC, "FLAC"},
    {CodecOPUS, "OPUS"},   {CodecVorbis, "Vorbis"}, {CodecSpeex, "Speex"}, {CodecWMA, "WMA"},     {CodecEAC3, "EAC3"},
    {CodecAMR, "AMR"},     {CodecASS, "ASS"},       {CodecSRT, "SRT"},
};

struct CodecId {
    AVCodecID id;
    QmCodec codec;
};

const CodecId kCodecIds[] = {
    {AV_CODEC_ID_H261, CodecH261},   {AV_CODEC_ID_H263, CodecH263},        {AV_CODEC_ID_H264, CodecH264},
    {AV_CODEC_ID_HEVC, CodecH265},   {AV_CODEC_ID_VP8, CodecVP8},          {AV_CODEC_ID_VP9, CodecVP9},
    {AV_CODEC_ID_AV1, CodecAV1},     {AV_CODEC_ID_WMV1, CodecWMV},         {AV_CODEC_ID_WMV2, CodecWMV},
    {AV_CODEC_ID_WMV3, CodecWMV},    {AV_CODEC_ID_MPEG1VIDEO, CodecMPEG1}, {AV_CODEC_ID_MPEG2VIDEO, CodecMPEG2},
    {AV_CODEC_ID_MPEG4, CodecMPEG4}, {AV_CODEC_ID_MJPEG, CodecMJPEG},      {AV_CODEC_ID_JPEG2000, CodecJPEG},
    {AV_CODEC_ID_PNG, CodecPNG},     {AV_CODEC_ID_GIF, CodecGIF},          {AV_CODEC_ID_AAC, CodecAAC},
    {AV_CODEC_ID_AC3, CodecAC3},     {AV_CODEC_ID_MP1, CodecMP1},          {AV_CODEC_ID_MP2, CodecMP2},
    {AV_CODEC_ID_MP3, CodecMP3},     {AV_CODEC_ID_DTS, CodecDTS},          {AV_CODEC_ID_APE, CodecAPE},
    {AV_CODEC_ID_APTX, CodecAPTX},   {AV_CODEC_ID_FLAC, CodecFLAC},        {AV_CODEC_ID_ALAC, CodecALAC},
    {AV_CODEC_ID_OPUS, CodecOPUS},   {AV_CODEC_ID_VORBIS, CodecVorbis},    {AV_CODEC_ID_SPEEX, CodecSpeex},
    {AV_CODEC_ID_WMAV1, CodecWMA},   {AV_CODEC_ID_WMAV2, CodecWMA},        {AV_CODEC_ID_WMAVOICE, CodecWMA},
    {AV_CODEC_ID_WMAPRO, CodecWMA},  {AV_CODEC_ID_WMALOSSLESS, CodecWMA},  {AV_CODEC_ID_EAC3, CodecEAC3},
    {AV_CODEC_ID_AMR_NB, CodecAMR},  {AV_CODEC_ID_AMR_WB, CodecAMR},       {AV_CODEC_ID_ASS, CodecASS},
    {AV_CODEC_ID_SRT, CodecSRT},
};

// PCM ids: the first block (S16LE to S16BE_PLANAR) and the later block
// (S64LE to VIDC), by name so that FFmpeg's numbering never matters.
bool isPcm(AVCodecID id)
{
    return (id >= AV_CODEC_ID_PCM_S16LE && id <= AV_CODEC_ID_PCM_S16BE_PLANAR) ||
           (id >= AV_CODEC_ID_PCM_S64LE && id <= AV_CODEC_ID_PCM_VIDC);
}

struct InputCloser {
    void operator()(AVFormatContext* fmt) const { avformat_close_input(&fmt); }
};
using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;

}  // namespace

QmMediaUtil::QmMediaUtil() : m_lib(new dylib("", "qmaCore", true))
{
#if KIVO_HAS_MEDIA_TOOL
    try {
        auto create = reinterpret_cast<qmaCreateMediaTool_t>(m_lib->get_symbol("qmaCreateMediaTool"));
        qmaMediaToolTable* table = nullptr;
        if (create(&table) == 0) {
            m_table = table;
        }
    } catch (const dylib::exception&) {
        KLOG_ERROR("failed to resolve function qmaCreateMediaTool");
    }
#else
    KLOG_ERROR("failed to resolve function qmaCreateMediaTool");
#endif
}

QmMediaUtil::~QmMediaUtil()
{
#if KIVO_HAS_MEDIA_TOOL
    if (m_table) {
        Close();
        try {
            auto destroy = reinterpret_cast<qmaDestroyMediaTool_t>(m_lib->get_symbol("qmaDestroyMediaTool"));
            destroy(static_cast<qmaMediaToolTable*>(m_table));
        } catch (const dylib::exception&) {
            KLOG_ERROR("failed to resolve function qmaDestroyMediaTool");
        }
        m_table = nullptr;
    }
#endif
    m_lib.reset();
    m_frameBuffer.reset();
    m_callback = nullptr;
}

// ---------------------------------------------------------------- conversions

QmCodec QmMediaUtil::getCodec(int avCodecId)
{
    const AVCodecID id = static_cast<AVCodecID>(avCodecId);
    if (isPcm(id)) {
        return CodecPCM;
    }
    for (const CodecId& c : kCodecIds) {
        if (c.id == id) {
            return c.codec;
        }
    }
    return CodecUnknown;
}

std::string QmMediaUtil::GetCodecName(QmCodec codec)
{
    for (const CodecName& c : kCodecNames) {
        if (c.codec == codec) {
            return c.name;
        }
    }
    return "Unknown codec";
}

QmVideoRatation QmMediaUtil::getRotation(const AVStream* stream)
{
    const int32_t* m =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!m) {
        return Rotation0;
    }
    auto fp = [](int32_t v) { return v / 65536.0; };
    const double sx = std::hypot(fp(m[0]), fp(m[3]));
    const double sy = std::hypot(fp(m[1]), fp(m[4]));
    if (sx == 0 || sy == 0) {
        return Rotation0;
    }
    double angle = std::atan2(fp(m[1]) / sy, fp(m[0]) / sx) * 180 / M_PI;
    angle -= 360 * std::floor(angle / 360 + 0.0025);
    const long quarter = std::lround(angle / 90) * 90;
    switch (quarter) {
    case 90: return Rotation90;
    case 180: return Rotation180;
    case 270: return Rotation270;
    default: return Rotation0;
    }
}

int64_t QmMediaUtil::getBaseTime(int64_t value, int num, int den)
{
    if (den == 0) {
        return 0;
    }
    return av_rescale_rnd(value, static_cast<int64_t>(num) * 1000, den, AV_ROUND_DOWN);
}

int64_t QmMediaUtil::getFmpgTime(int64_t microseconds) { return (microseconds + 500) / 1000; }

// ---------------------------------------------------------------- information

int32_t QmMediaUtil::GetMediaInfo(const std::string& path, QmMediaInfo* info)
{
    if (!info) {
        return kMediaErrArgument;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        return kMediaErrFailed;
    }
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        KLOG_WARN("cannot open {}", path);
        return kMediaErrFailed;
    }
    InputPtr fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
        KLOG_WARN("cannot read the streams of {}", path);
        return kMediaErrFailed;
    }

    info->llBitrate = fmt->bit_rate;
    info->nVideoStreams = 0;
    info->llDuration = 0;
    const int v = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0) {
        AVStream* st = fmt->streams[v];
        info->nType = 1;
        info->nVideoStreams = 1;
        AVRational rate{1, 1};
        if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) {
            rate = st->avg_frame_rate;
        } else if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) {
            rate = st->r_frame_rate;
        }
        info->nFrameRateNum = rate.num;
        info->nFrameRateDen = rate.den;
        info->nWidth = st->codecpar->width;
        info->nHeight = st->codecpar->height;
        info->eVideoCodec = getCodec(st->codecpar->codec_id);
        info->eRotation = getRotation(st);
        int64_t dur = 0;
        if (st->duration > 0) {
            dur = getBaseTime(st->duration, st->time_base.num, st->time_base.den);
        } else if (fmt->duration > 0) {
            dur = getFmpgTime(fmt->duration);
        }
        info->llVideoDuration = dur;
        info->llDuration = dur;
    } else {
        const int a = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        info->nType = a >= 0 ? 2 : 0;
    }

    int count = 0;
    if (info->nType == 1 || info->nType == 2) {
        for (unsigned i = 0; i < fmt->nb_streams && count < 8; ++i) {
            AVStream* st = fmt->streams[i];
            if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
                continue;
            }
            QmAudioInfo& a = info->audios[count++];
            a.eCodec = getCodec(st->codecpar->codec_id);
            // AV_NOPTS_VALUE (no stream duration) is negative.
            a.llDuration = st->duration >= 0 ? getBaseTime(st->duration, st->time_base.num, st->time_base.den)
                                             : getFmpgTime(fmt->duration);
            a.nChannels = st->codecpar->ch_layout.nb_channels;
            a.nSampleRate = st->codecpar->sample_rate;
            if (a.llDuration > info->llDuration) {
                info->llDuration = a.llDuration;
            }
        }
    }
    info->nAudioStreams = count;
    return 0;
}

// ---------------------------------------------------------------- first frame

QmRgbFrame QmMediaUtil::AvFrame2RGB(AVCodecContext* dec, AVFrame* src, QmVideoRatation rotation)
{
    QmRgbFrame out;
    const int w = src->width > 0 ? src->width : dec->width;
    const int h = src->height > 0 ? src->height : dec->height;
    SwsContext* sws = sws_getContext(w, h, static_cast<AVPixelFormat>(src->format), w, h, AV_PIX_FMT_RGB24, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    if (!sws) {
        return out;
    }
    const int linesize = FFALIGN(w * 3, 32);
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[static_cast<size_t>(linesize) * h]);
    if (!buf) {
        sws_freeContext(sws);
        return out;
    }
    uint8_t* dst[4] = {buf.get(), nullptr, nullptr, nullptr};
    int dstStride[4] = {linesize, 0, 0, 0};
    sws_scale(sws, src->data, src->linesize, 0, h, dst, dstStride);
    sws_freeContext(sws);
    m_frameBuffer = std::move(buf);
    out.rgbData = m_frameBuffer.get();
    out.width = w;
    out.height = h;
    out.linesize = linesize;
    out.rotation = rotation;
    return out;
}

QmRgbFrame QmMediaUtil::GetFirstFrame(const std::string& path, int, int)
{
    QmRgbFrame empty;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        KLOG_WARN("Failed to alloc context for AVFormatContext");
        return empty;
    }
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return empty;
    }
    InputPtr fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
        return empty;
    }
    const AVCodec* codec = nullptr;
    const int v = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (v < 0 || !codec) {
        return empty;
    }
    const QmVideoRatation rotation = getRotation(fmt->streams[v]);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> dec(avcodec_alloc_context3(codec),
                                                                   [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!dec || avcodec_parameters_to_context(dec.get(), fmt->streams[v]->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0) {
        return empty;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (!pkt || !frame) {
        return empty;
    }
    for (;;) {
        if (av_read_frame(fmt.get(), pkt.get()) < 0) {
            return empty;
        }
        if (pkt->stream_index == v) {
            break;
        }
        av_packet_unref(pkt.get());
    }
    // Only the first video packet is decoded; the drain hands its picture out.
    if (avcodec_send_packet(dec.get(), pkt.get()) < 0 || avcodec_send_packet(dec.get(), nullptr) < 0 ||
        avcodec_receive_frame(dec.get(), frame.get()) < 0) {
        return empty;
    }
    return AvFrame2RGB(dec.get(), frame.get(), rotation);
}

// ---------------------------------------------------------------- media tool

int QmMediaUtil::frameReceiver(const qmaVideoData* frame, void* user)
{
    auto* self = static_cast<QmMediaUtil*>(user);
    return self ? self->ReceiveFrame(const_cast<qmaVideoData*>(frame)) : -1;
}

int QmMediaUtil::ReceiveFrame(qmaVideoData* frame)
{
    if (!frame || !frame->pData[0] || !frame->nStride[0] || !frame->nWidth || !frame->nHeight) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (!m_callback) {
        return -1;
    }
    return m_callback(frame) ? 0 : -1;
}

bool QmMediaUtil::OpenFile(const FrameCallback& callback, const std::string& path)
{
#if KIVO_HAS_MEDIA_TOOL
    if (!m_table) {
        KLOG_ERROR("Alloc Media Tool Failed.");
        return false;
    }
    {
        // Stored first: the tool may deliver as soon as a request is queued.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_callback = callback;
    }
    auto* table = static_cast<qmaMediaToolTable*>(m_table);
    void* media = table->qma_OpenMedia(path.c_str(), &QmMediaUtil::frameReceiver, this);
    if (!media) {
        KLOG_ERROR("Open Media Failed.");
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        m_callback = nullptr;
        return false;
    }
    m_media = media;
    return true;
#else
    (void)callback;
    (void)path;
    KLOG_ERROR("Alloc Media Tool Failed.");
    return false;
#endif
}

bool QmMediaUtil::QueryFrameData(int64_t timeMs)
{
#if KIVO_HAS_MEDIA_TOOL
    if (!m_table || !m_media) {
        return false;
    }
    return static_cast<qmaMediaToolTable*>(m_table)->qma_GetFrameData(m_media, timeMs) == 0;
#else
    (void)timeMs;
    return false;
#endif
}

void QmMediaUtil::Close()
{
#if KIVO_HAS_MEDIA_TOOL
    if (m_table && m_media) {
        // Stops the tool's thread: no frame arrives after this call.
        static_cast<qmaMediaToolTable*>(m_table)->qma_CloseMedia(m_media);
        m_media = nullptr;
    }
#endif
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = nullptr;
}

}  // namespace qma
