#include "codec/CFFMpegSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
}

#include "codec/qmaCodecLog.h"

// The first bytes of a file, contiguous from offset 0. A clip's picture and
// its sound are read by two sources of the same file; they share one cache.
struct SourceHead {
    std::mutex lock;
    unsigned char* data = nullptr;
    int cap = 0;
    int fill = 0;
    ~SourceHead() { free(data); }
};

namespace {

const int kHeadCap = 4194304;
std::mutex g_headsLock;
std::map<std::string, std::weak_ptr<SourceHead>> g_heads;

// The file at path as it is now: size, change time and inode are in the
// key, so a file written anew is known by another key.
std::string fileKey(const char* path, long long size)
{
    std::string key = std::string(path) + '\n' + std::to_string(size);
    struct stat st {};
    if (stat(path, &st) == 0)
        key += '\n' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n' +
               std::to_string(st.st_ino);
    return key;
}

// The head cache of the file known by key.
std::shared_ptr<SourceHead> sharedHead(const std::string& key)
{
    std::lock_guard<std::mutex> guard(g_headsLock);
    for (auto it = g_heads.begin(); it != g_heads.end();)
        it = it->second.expired() ? g_heads.erase(it) : std::next(it);
    std::weak_ptr<SourceHead>& slot = g_heads[key];
    if (std::shared_ptr<SourceHead> head = slot.lock())
        return head;
    auto head = std::make_shared<SourceHead>();
    head->data = static_cast<unsigned char*>(malloc(kHeadCap));
    head->cap = head->data ? kHeadCap : 0;
    slot = head;
    return head;
}

// What avformat_find_stream_info learnt of a file. A clip's file is opened by
// several sources (the clip's probe, its sound, its track's picture); the
// first probes it, decoding its first pictures, and the others take the
// result. Only files of the MP4/QuickTime family are shared this way: their
// index gives every packet its times and duration, so nothing the probe's
// decoders learn changes what is read, only the streams' descriptions.
struct StreamProbe {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVCodecParameters* par = nullptr;
    AVRational rFrameRate{0, 1}, avgFrameRate{0, 1};
    int64_t startTime = 0, duration = 0;
};

struct FileProbe {
    const AVInputFormat* format = nullptr;
    std::vector<StreamProbe> streams;
    int64_t startTime = 0, duration = 0, bitRate = 0;
    FileProbe() = default;
    FileProbe(const FileProbe&) = delete;
    FileProbe& operator=(const FileProbe&) = delete;
    ~FileProbe()
    {
        for (StreamProbe& s : streams)
            avcodec_parameters_free(&s.par);
    }
};

const size_t kMaxProbes = 64;
std::mutex g_probesLock;
std::map<std::string, std::shared_ptr<const FileProbe>> g_probes;
std::vector<std::string> g_probeOrder;  // oldest first
std::atomic<int> g_fullProbes{0};

// A file whose probe can be shared: the MP4/QuickTime demuxer, at most one
// stream of each kind a source picks (so every source picks the same one).
bool shareable(const AVFormatContext* fmt)
{
    if (!fmt || !fmt->iformat || std::strcmp(fmt->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2") != 0)
        return false;
    int video = 0, audio = 0, subtitle = 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVMediaType t = fmt->streams[i]->codecpar->codec_type;
        video += t == AVMEDIA_TYPE_VIDEO;
        audio += t == AVMEDIA_TYPE_AUDIO;
        subtitle += t == AVMEDIA_TYPE_SUBTITLE;
    }
    return video <= 1 && audio <= 1 && subtitle <= 1;
}

void keepProbe(const std::string& key, const AVFormatContext* fmt)
{
    if (!shareable(fmt))
        return;
    auto probe = std::make_shared<FileProbe>();
    probe->format = fmt->iformat;
    probe->startTime = fmt->start_time;
    probe->duration = fmt->duration;
    probe->bitRate = fmt->bit_rate;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        StreamProbe s;
        s.type = st->codecpar->codec_type;
        s.codec = st->codecpar->codec_id;
        s.par = avcodec_parameters_alloc();
        if (!s.par || avcodec_parameters_copy(s.par, st->codecpar) < 0) {
            avcodec_parameters_free(&s.par);
            return;
        }
        s.rFrameRate = st->r_frame_rate;
        s.avgFrameRate = st->avg_frame_rate;
        s.startTime = st->start_time;
        s.duration = st->duration;
        probe->streams.push_back(s);
    }
    std::lock_guard<std::mutex> guard(g_probesLock);
    if (g_probes.count(key) == 0) {
        g_probeOrder.push_back(key);
        if (g_probeOrder.size() > kMaxProbes) {
            g_probes.erase(g_probeOrder.front());
            g_probeOrder.erase(g_probeOrder.begin());
        }
    }
    g_probes[key] = probe;
}

// Gives the opened file the descriptions another source's probe found;
// false (nothing changed) when there is none or the file is not the one
// probed.
bool takeProbe(const std::string& key, AVFormatContext* fmt)
{
    std::shared_ptr<const FileProbe> probe;
    {
        std::lock_guard<std::mutex> guard(g_probesLock);
        auto it = g_probes.find(key);
        if (it != g_probes.end())
            probe = it->second;
    }
    if (!probe || probe->format != fmt->iformat || probe->streams.size() != fmt->nb_streams || !shareable(fmt))
        return false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type != probe->streams[i].type || par->codec_id != probe->streams[i].codec)
            return false;
    }
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const StreamProbe& s = probe->streams[i];
        if (avcodec_parameters_copy(st->codecpar, s.par) < 0)
            return false;
        st->r_frame_rate = s.rFrameRate;
        st->avg_frame_rate = s.avgFrameRate;
        st->start_time = s.startTime;
        st->duration = s.duration;
    }
    fmt->start_time = probe->startTime;
    fmt->duration = probe->duration;
    fmt->bit_rate = probe->bitRate;
    return true;
}

// Times from files are kept inside this range so that no later sum or
// difference of two of them can overflow.
const long long kTimeLimit = 1LL << 61;

long long clampTime(__int128 v)
{
    if (v > kTimeLimit)
        return kTimeLimit;
    if (v < -kTimeLimit)
        return -kTimeLimit;
    return static_cast<long long>(v);
}

// v * a / b with the multiplication first, in 128 bits, truncated; clamped.
long long mulDiv(long long v, long long a, long long b)
{
    if (b == 0)
        return 0;
    return clampTime(static_cast<__int128>(v) * a / b);
}

bool validTb(AVRational tb) { return tb.num > 0 && tb.den > 0; }

const long long kOneGiB = 1073741824LL;
const int kMaxIndexProbeSteps = 100000;

}  // namespace

int CFFMpegSource::FullProbes() { return g_fullProbes.load(); }

CFFMpegSource::CFFMpegSource(CBaseInst* inst)
    : CBaseSource(inst), m_lock(inst), m_pending(10), m_ringAudio(10), m_ringVideo(10), m_ringSub(10)
{
    SetObjectName("CFFMpegSource");
}

CFFMpegSource::~CFFMpegSource()
{
    CloseSource();
}

long long CFFMpegSource::getBaseTime(const AVStream* st, long long v) const
{
    if (v == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    if (!st || !validTb(st->time_base))
        return clampTime(v);
    return mulDiv(v, static_cast<long long>(st->time_base.num) * 1000, st->time_base.den);
}

long long CFFMpegSource::getFmpgTime(const AVStream* st, long long ms) const
{
    if (!st || !validTb(st->time_base))
        return ms;
    return mulDiv(ms, st->time_base.den, static_cast<long long>(st->time_base.num) * 1000);
}

long long CFFMpegSource::seekUnits(const AVStream* st, long long ms) const
{
    const long long startUnits = validTb(st->time_base) ? mulDiv(m_llStartPos, st->time_base.den,
                                                                 static_cast<long long>(st->time_base.num) * 1000000)
                                                        : 0;
    return clampTime(static_cast<__int128>(getFmpgTime(st, ms)) + startUnits);
}

int CFFMpegSource::indexCount(AVStream* st) const { return st ? avformat_index_get_entries_count(st) : 0; }

CObjectList<AVPacket>* CFFMpegSource::ringOf(int type)
{
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return &m_ringVideo;
    case AVMEDIA_TYPE_AUDIO: return &m_ringAudio;
    case AVMEDIA_TYPE_SUBTITLE: return &m_ringSub;
    default: return nullptr;
    }
}

AVPacket* CFFMpegSource::getFreePacket(AVMediaType type)
{
    CObjectList<AVPacket>* ring = ringOf(type);
    if (ring && ring->GetCount() > 10) {
        AVPacket* pkt = ring->RemoveHead();
        av_packet_unref(pkt);
        return pkt;
    }
    return av_packet_alloc();
}

void CFFMpegSource::releaseList(CObjectList<AVPacket>* list)
{
    while (AVPacket* pkt = list->RemoveHead())
        av_packet_free(&pkt);
}

void CFFMpegSource::releasePacket()
{
    releaseList(&m_pending);
    releaseList(&m_ringAudio);
    releaseList(&m_ringVideo);
    releaseList(&m_ringSub);
}

void CFFMpegSource::ClearCache() { releasePacket(); }

void CFFMpegSource::resetParam()
{
    m_pFmtCtx = nullptr;
    m_nAudioIdx = m_nVideoIdx = m_nSubIdx = -1;
    m_pAudio = m_pVideo = m_pSub = nullptr;
    m_llDuration = 0;
    m_llStartPos = -1;
    m_pIO = nullptr;
    m_llFileSize = 0;
    m_llReadPos = 0;
    m_bSampleBuilt = false;
}

int CFFMpegSource::CloseSource()
{
    if (m_pFmtCtx)
        avformat_close_input(&m_pFmtCtx);
    if (m_pIO) {
        av_freep(&m_pIO->buffer);
        avio_context_free(&m_pIO);
    }
    av_freep(&m_pIOBuf);
    avcodec_free_context(&m_pVideoCtx);
    avcodec_free_context(&m_pAudioCtx);
    avcodec_free_context(&m_pSubCtx);
    resetParam();
    releasePacket();
    delete m_pFile;
    m_pFile = nullptr;
    m_head.reset();
    return 0;
}

AVCodecContext* CFFMpegSource::makeCodecContext(AVStream* st)
{
    AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
    if (!ctx)
        return nullptr;
    if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    // Packets leave the source in milliseconds.
    ctx->pkt_timebase = AVRational{1, 1000};
    ctx->time_base = AVRational{1, 1000};
    ctx->framerate = st->avg_frame_rate;
    return ctx;
}

int CFFMpegSource::OpenSource(const char* path, long long size, int kind, bool fullScan)
{
    CloseSource();
    if (!path)
        return QMA_ERR_POINTER;
    m_nKind = kind;
    m_bFullScan = fullScan;
    m_llFileSize = size;
    m_bEOF = false;
    free(m_pPath);
    m_pPath = strdup(path);

    m_pIOBuf = static_cast<unsigned char*>(av_malloc(m_nIOBufSize));
    m_pFile = new CFileIO();
    int r = m_pFile->Open(path, 0, 0, 1);
    if (r != 0 || !m_pIOBuf) {
        CloseSource();
        return r != 0 ? r : QMA_ERR_FAILED;
    }
    if (m_llFileSize < 1)
        m_llFileSize = m_pFile->GetSize();
    const std::string key = fileKey(path, m_llFileSize);
    m_head = sharedHead(key);

    m_pIO = avio_alloc_context(m_pIOBuf, m_nIOBufSize, 0, this, QMAFF_Read, QMAFF_Write, QMAFF_Seek);
    if (!m_pIO) {
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avio_alloc_context failed. return NULL\r\n", GetObjectName(),
                        __LINE__);
        CloseSource();
        return QMA_ERR_FAILED;
    }
    m_pIOBuf = nullptr;  // the input context owns its buffer now

    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) {
        CloseSource();
        return QMA_ERR_FAILED;
    }
    fmt->pb = m_pIO;
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    r = avformat_open_input(&fmt, nullptr, nullptr, nullptr);
    if (r < 0) {
        // avformat_open_input frees a context it could not open.
        qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_open_input, return  % 8dd\r\n", GetObjectName(),
                        __LINE__, r);
        CloseSource();
        return QMA_ERR_FAILED;
    }
    m_pFmtCtx = fmt;
    m_pFmtCtx->max_analyze_duration = 40000000;
    if (!takeProbe(key, m_pFmtCtx)) {
        ++g_fullProbes;
        r = avformat_find_stream_info(m_pFmtCtx, nullptr);
        if (r < 0) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d avformat_find_stream_info, return  % 8dd\r\n",
                            GetObjectName(), __LINE__, r);
            CloseSource();
            return QMA_ERR_FAILED;
        }
        keepProbe(key, m_pFmtCtx);
    }
    r = openStreams();
    if (r != 0)
        CloseSource();
    return r;
}

int CFFMpegSource::openStreams()
{
    AVFormatContext* fmt = m_pFmtCtx;
    const long long containerDur = fmt->duration;  // µs or AV_NOPTS_VALUE

    int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vi < 0) {
        if (m_nKind == QMA_SOURCE_VIDEO) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d av_find_best_stream video failed.\r\n", GetObjectName(),
                            __LINE__);
            return QMA_ERR_FAILED;
        }
    } else {
        m_nVideoIdx = vi;
        m_pVideo = fmt->streams[vi];
        AVStream* st = m_pVideo;
        long long dur = st->duration != AV_NOPTS_VALUE ? getBaseTime(st, st->duration) : 0;
        if (dur <= 0) {
            dur = containerDur != AV_NOPTS_VALUE ? containerDur / 1000 : 0;
            if (containerDur == AV_NOPTS_VALUE || containerDur < 1000) {
                int n = indexCount(st);
                if (n > 0)
                    dur = getBaseTime(st, avformat_index_get_entry(st, n - 1)->timestamp);
            }
        }
        if (dur < 1)
            dur = 1000000000LL;
        m_llDuration = dur;

        if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
            m_nFrameTime = static_cast<int>(std::min<long long>(
                INT_MAX, static_cast<long long>(st->avg_frame_rate.den) * 1000000 / st->avg_frame_rate.num));
        else if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
            m_nFrameTime = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(st->r_frame_rate.den) *
                                                                             1000000 / st->r_frame_rate.num));
        const AVCodecID id = st->codecpar->codec_id;
        if (m_nFrameTime < 2 || id == AV_CODEC_ID_WEBP || id == AV_CODEC_ID_GIF) {
            long long per = 0;
            if (st->nb_frames > 0)
                per = m_llDuration / st->nb_frames;
            else if (indexCount(st) > 0)
                per = m_llDuration / indexCount(st);
            m_nFrameTime = per > 0 ? static_cast<int>(static_cast<uint32_t>(per * 1000)) : 40000;
            if (m_nFrameTime < 1)
                m_nFrameTime = 40000;
        }
        // Rotation from the display matrix: av_display_rotation_get gives the
        // counter-clockwise angle; the engine counts clockwise turns.
        const uint8_t* sd = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (sd) {
            double a = av_display_rotation_get(reinterpret_cast<const int32_t*>(sd));
            if (a == a) {  // not NaN
                int deg = static_cast<int>(-a);
                deg %= 360;
                if (deg < 0)
                    deg += 360;
                m_nRotate = deg;
            }
        } else if (AVDictionaryEntry* e = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
            m_nRotate = static_cast<int>(strtod(e->value, nullptr));
        }
        m_pVideoCtx = makeCodecContext(st);
    }

    int ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (ai < 0) {
        if (m_nKind == QMA_SOURCE_AUDIO) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d av_find_best_stream audio failed.\r\n", GetObjectName(),
                            __LINE__);
            return QMA_ERR_FAILED;
        }
    } else {
        m_nAudioIdx = ai;
        m_pAudio = fmt->streams[ai];
        AVStream* st = m_pAudio;
        if (st->duration != AV_NOPTS_VALUE && st->duration >= 0) {
            long long len = getBaseTime(st, st->duration);
            if (len > m_llDuration)
                m_llDuration = len;
        } else if (containerDur != AV_NOPTS_VALUE && containerDur >= 0) {
            m_llDuration = containerDur / 1000;
        } else if (!m_pVideo) {
            m_llDuration = 0;
        }
        if (st->codecpar->codec_id == AV_CODEC_ID_MP3 && st->codecpar->sample_rate > 0)
            m_llMp3FrameTime = static_cast<long long>(st->codecpar->frame_size * 1000.0 / st->codecpar->sample_rate);
        m_pAudioCtx = makeCodecContext(st);
    }

    if (!m_pVideo && !m_pAudio)
        return QMA_ERR_FAILED;

    auto startUs = [](AVStream* st) -> long long {
        if (!st || st->start_time == AV_NOPTS_VALUE || !validTb(st->time_base))
            return 0;
        return mulDiv(st->start_time, static_cast<long long>(st->time_base.num) * 1000000, st->time_base.den);
    };
    if (m_pVideo && m_pAudio)
        m_llStartPos = std::min(startUs(m_pVideo), startUs(m_pAudio));
    else
        m_llStartPos = startUs(m_pVideo ? m_pVideo : m_pAudio);

    if (m_nKind == QMA_SOURCE_SUBTITLE || (m_nKind == QMA_SOURCE_AV && m_bSubtitle)) {
        int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        if (si < 0) {
            if (m_nKind == QMA_SOURCE_SUBTITLE) {
                qmaSetErrorText(GetBaseInst(), "Error: %s at %d av_find_best_stream subtitle failed.\r\n",
                                GetObjectName(), __LINE__);
                return QMA_ERR_FAILED;
            }
        } else {
            m_nSubIdx = si;
            m_pSub = fmt->streams[si];
            m_pSubCtx = makeCodecContext(m_pSub);
        }
    }

    // Formats whose index grows while reading: walk forward in 2 s steps so
    // the demuxer learns the key frames, then go back to the start.
    if (m_pVideo && indexCount(m_pVideo) <= 1) {
        AVStream* st = m_pVideo;
        const long long step = mulDiv(2000000, st->time_base.den, std::max(1, st->time_base.num) * 1000000LL);
        long long t = indexCount(st) > 0 ? avformat_index_get_entry(st, indexCount(st) - 1)->timestamp : 0;
        for (int i = 0; i < kMaxIndexProbeSteps; ++i) {
            if (av_seek_frame(fmt, m_nVideoIdx, clampTime(static_cast<__int128>(t) + step), 0) < 0)
                break;
            int n = indexCount(st);
            if (n == 0)
                break;
            long long last = avformat_index_get_entry(st, n - 1)->timestamp;
            if (last == t)
                break;
            t = last;
        }
        SetPos(0);
        int n = indexCount(st);
        if (n > 0) {
            long long cand = getBaseTime(st, avformat_index_get_entry(st, n - 1)->timestamp) - startMs();
            if (m_llDuration <= 0 || m_llDuration < cand)
                m_llDuration = cand;
        }
    }

    if (m_nKind != QMA_SOURCE_VIDEO && m_nKind != QMA_SOURCE_AV)
        return 0;
    if (!m_pVideo)
        return 0;
    const AVCodecID vid = m_pVideo->codecpar->codec_id;
    if (m_bFullScan && vid != AV_CODEC_ID_MJPEG && vid != AV_CODEC_ID_PNG &&
        (m_llDuration <= 0 || indexCount(m_pVideo) == 0)) {
        AVPacket* pkt = av_packet_alloc();
        while (pkt && av_read_frame(fmt, pkt) >= 0)
            av_packet_unref(pkt);
        av_packet_free(&pkt);
        SetPos(0);
    }
    const int n = indexCount(m_pVideo);
    for (int i = 0; i < n; ++i)
        if (avformat_index_get_entry(m_pVideo, i)->flags == 1)
            ++m_nKeyFrames;
    return 0;
}

AVStream* CFFMpegSource::GetStream(AVMediaType type, int flags)
{
    if (!m_pFmtCtx)
        return nullptr;
    int i = av_find_best_stream(m_pFmtCtx, type, -1, -1, nullptr, flags);
    return i >= 0 ? m_pFmtCtx->streams[i] : nullptr;
}

AVCodecContext* CFFMpegSource::GetCodecFormat(AVMediaType type, int unused)
{
    (void)unused;
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return m_pVideoCtx;
    case AVMEDIA_TYPE_AUDIO: return m_pAudioCtx;
    case AVMEDIA_TYPE_SUBTITLE: return m_pSubCtx;
    default: return nullptr;
    }
}

void CFFMpegSource::toMs(AVPacket* pkt, const AVStream* st, bool keepPos)
{
    const bool video = st == m_pVideo;
    if (video && !keepPos) {
        // Decoders that need the stream units find them here.
        pkt->pos = pkt->pts;
        pkt->duration = pkt->dts;
    } else {
        pkt->duration = pkt->duration > 0 ? getBaseTime(st, pkt->duration) : 0;
    }
    // Unset time stamps stay unset: they are never converted or shifted.
    if (pkt->pts != AV_NOPTS_VALUE)
        pkt->pts = getBaseTime(st, pkt->pts) - startMs();
    if (pkt->dts != AV_NOPTS_VALUE)
        pkt->dts = getBaseTime(st, pkt->dts) - startMs();
}

void CFFMpegSource::pushPending(AVPacket* pkt)
{
    m_pending.AddTail(pkt);
    // Packets of a stream nobody reads must not pile up without bound.
    while (m_pending.GetCount() > m_nMaxPending) {
        AVPacket* old = m_pending.RemoveHead();
        av_packet_free(&old);
        if (!m_bPendingWarned) {
            m_bPendingWarned = true;
            qmaCodecWarn(GetObjectName(), __LINE__, "pending packets over %d, dropping the oldest", m_nMaxPending);
        }
    }
}

AVPacket* CFFMpegSource::ReadPacket(AVMediaType type)
{
    if (!m_pFmtCtx)
        return nullptr;
    CObjectList<AVPacket>* ring = ringOf(type);
    if (!ring)
        return nullptr;
    const int idx = type == AVMEDIA_TYPE_VIDEO ? m_nVideoIdx : type == AVMEDIA_TYPE_AUDIO ? m_nAudioIdx : m_nSubIdx;
    if (idx < 0)
        return nullptr;

    auto pos = m_pending.GetHeadPosition();
    while (pos) {
        auto cur = pos;
        AVPacket* p = m_pending.GetNext(pos);
        if (p->stream_index == idx) {
            m_pending.Remove(cur);
            ring->AddTail(p);
            return p;
        }
    }
    if (m_bEOF)
        return nullptr;
    for (;;) {
        AVPacket* pkt = getFreePacket(type);
        if (!pkt)
            return nullptr;
        int r = av_read_frame(m_pFmtCtx, pkt);
        if (r < 0) {
            qmaSetErrorText(GetBaseInst(), "Error: %s at %d av_read_frame, return  % 8dd\r\n", GetObjectName(),
                            __LINE__, r);
            av_packet_unref(pkt);
            ring->AddTail(pkt);
            m_bEOF = true;
            return nullptr;
        }
        const int si = pkt->stream_index;
        if (si < 0 || si >= static_cast<int>(m_pFmtCtx->nb_streams)) {
            av_packet_free(&pkt);
            continue;
        }
        toMs(pkt, m_pFmtCtx->streams[si], false);
        if (si == idx) {
            ring->AddTail(pkt);
            return pkt;
        }
        if (m_nKind == QMA_SOURCE_AV && (si == m_nAudioIdx || si == m_nVideoIdx || si == m_nSubIdx))
            pushPending(pkt);
        else
            av_packet_free(&pkt);
        if (m_bEOF)
            return nullptr;
    }
}

int CFFMpegSource::SetPos(long long ms)
{
    AVStream* st = nullptr;
    if ((m_nKind == QMA_SOURCE_VIDEO || m_nKind == QMA_SOURCE_AV) && m_pVideo)
        st = m_pVideo;
    else if (m_nKind == QMA_SOURCE_AUDIO || m_nKind == QMA_SOURCE_AV)
        st = m_pAudio;
    if (!st || !m_pFmtCtx)
        return QMA_ERR_STATUS;
    if (m_nKind == QMA_SOURCE_AUDIO && st->codecpar->codec_id == AV_CODEC_ID_MP3)
        ms = std::max(0LL, ms - 2 * m_llMp3FrameTime);
    const long long target = seekUnits(st, ms);
    int r = av_seek_frame(m_pFmtCtx, st->index, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        long long us = validTb(st->time_base)
                           ? mulDiv(target, static_cast<long long>(st->time_base.num) * 1000000, st->time_base.den)
                           : target;
        r = av_seek_frame(m_pFmtCtx, -1, us, AVSEEK_FLAG_BACKWARD);
    }
    // Streams without time stamps cannot seek by time; their start can still
    // be reached by byte position.
    if (r < 0 && ms <= 0 && !(m_pFmtCtx->iformat->flags & AVFMT_NO_BYTE_SEEK))
        r = av_seek_frame(m_pFmtCtx, -1, 0, AVSEEK_FLAG_BYTE);
    releasePacket();
    m_llLastSeek = ms;
    m_bEOF = false;
    m_nKeyCursor = 0;
    return r >= 0 ? 0 : QMA_ERR_FAILED;
}

bool CFFMpegSource::KeyFrameAt(long long ms, long long* pKeyMs)
{
    AVStream* st = m_pVideo;
    if (!st || !m_pFmtCtx || indexCount(st) == 0)
        return false;
    const long long target = seekUnits(st, ms);
    int i = av_index_search_timestamp(st, target, AVSEEK_FLAG_BACKWARD);
    if (i < 0)
        i = av_index_search_timestamp(st, target, 0);
    if (i < 0)
        return false;
    if (pKeyMs)
        *pKeyMs = getBaseTime(st, avformat_index_get_entry(st, i)->timestamp) - startMs();
    return true;
}

AVPacket* CFFMpegSource::ReadKeyPacket(long long ms)
{
    if (!m_pVideo || !m_pFmtCtx)
        return nullptr;
    AVStream* st = m_pVideo;
    long long threshold = 0;
    const int n = indexCount(st);
    if (n > 0 && m_samples.GetCount() == 0) {
        if (m_nKeyCursor >= n)
            return nullptr;
        const AVIndexEntry* found = nullptr;
        int i = m_nKeyCursor;
        for (; i < n; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (e->flags != 1)
                continue;
            if (ms <= 0 || getBaseTime(st, e->timestamp) >= ms) {
                found = e;
                break;
            }
        }
        if (!found)
            return nullptr;
        m_nKeyCursor = i + 1;
        const long long ts = found->timestamp;
        if (av_seek_frame(m_pFmtCtx, m_nVideoIdx, ts, AVSEEK_FLAG_BACKWARD) != 0)
            return nullptr;
        threshold = ts - 1;
    } else {
        if (m_nKeyCursor >= m_samples.GetCount())
            return nullptr;
        const qmaSampleItem* found = nullptr;
        int keyNo = 0, foundNo = 0;
        auto pos = m_samples.GetHeadPosition();
        while (pos) {
            const qmaSampleItem* s = m_samples.GetNext(pos);
            if (s->flags != 1)
                continue;
            ++keyNo;
            if ((ms < 0 && keyNo > m_nKeyCursor) || ms == 0 || (ms > 0 && s->time >= ms)) {
                found = s;
                foundNo = keyNo;
                break;
            }
        }
        if (!found)
            return nullptr;
        m_nKeyCursor = foundNo;
        long long target = std::max(0LL, getFmpgTime(st, found->time - 10));
        if (av_seek_frame(m_pFmtCtx, m_nVideoIdx, target, AVSEEK_FLAG_BACKWARD) != 0)
            return nullptr;
        threshold = target;
    }
    releaseList(&m_pending);
    for (;;) {
        if (m_bEOF)
            return nullptr;
        AVPacket* pkt = getFreePacket(AVMEDIA_TYPE_VIDEO);
        if (!pkt)
            return nullptr;
        if (av_read_frame(m_pFmtCtx, pkt) < 0) {
            av_packet_free(&pkt);
            m_bEOF = true;
            return nullptr;
        }
        if (pkt->stream_index == m_nVideoIdx) {
            if (pkt->pts == AV_NOPTS_VALUE)
                pkt->pts = pkt->dts;
            if (pkt->pts != AV_NOPTS_VALUE && pkt->pts >= threshold && pkt->flags == AV_PKT_FLAG_KEY) {
                toMs(pkt, st, true);
                m_ringVideo.AddTail(pkt);
                return pkt;
            }
        }
        av_packet_free(&pkt);
    }
}

void CFFMpegSource::FillIndexEntries()
{
    CAutoLock guard(&m_lock);
    if (!m_pVideo || !m_pFmtCtx)
        return;
    AVStream* st = m_pVideo;
    const int n = indexCount(st);
    bool trusted = false;
    bool useIndex = false;
    const char* name = m_pFmtCtx->iformat ? m_pFmtCtx->iformat->name : "";
    bool movLike = strstr(name, "mov") || strstr(name, "mp4");
    if (!movLike && m_llFileSize > kOneGiB && n > 0) {
        trusted = true;
        long long last = getBaseTime(st, avformat_index_get_entry(st, n - 1)->timestamp) - startMs();
        if (m_llDuration <= 0 || m_llDuration < last)
            m_llDuration = last;
    }
    if (movLike || trusted) {
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (avformat_index_get_entry(st, i)->flags == 1)
                ++k;
        useIndex = k > 10 && (trusted || k < n / 4);
    }
    if (useIndex) {
        for (int i = 0; i < n; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            appendSample(e->pos, getBaseTime(st, e->timestamp) - startMs(), e->size, e->flags);
        }
        return;
    }
    if (m_samples.GetCount() != 0)
        return;

    // Read from the start, so packets that callers already read are counted.
    const long long lastSeek = m_llLastSeek;
    SetPos(0);
    AVPacket* pkt = av_packet_alloc();
    while (pkt && av_read_frame(m_pFmtCtx, pkt) >= 0) {
        if (pkt->stream_index == m_nVideoIdx) {
            long long ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            long long t = ts != AV_NOPTS_VALUE ? getBaseTime(st, ts) - startMs() : 0;
            appendSample(pkt->pos, t, pkt->size, pkt->flags);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    qmaSampleItem* last = m_samples.Get(m_samples.GetTailPosition());
    if (last) {
        if (m_llDuration == 0) {
            m_llDuration = last->time;
        } else {
            double ratio = static_cast<double>(last->time) / static_cast<double>(m_llDuration);
            if (ratio > 1.9 && ratio < 2.1) {
                // Streams whose time stamps count fields.
                auto p = m_samples.GetHeadPosition();
                while (p)
                    m_samples.GetNext(p)->time /= 2;
            }
        }
    }
    SetPos(lastSeek);
    last = m_samples.Get(m_samples.GetTailPosition());
    if (last && m_llDuration <= 0)
        m_llDuration = last->time;
    sortSampleList();
    m_bSampleBuilt = true;
}

void CFFMpegSource::CopyEntries(CBaseSource* other)
{
    if (!other || !m_pFmtCtx)
        return;
    AVStream* mine = m_nKind == QMA_SOURCE_VIDEO ? m_pVideo : m_nKind == QMA_SOURCE_AUDIO ? m_pAudio : nullptr;
    if (!mine)
        return;
    AVStream* theirs = other->GetStream(m_nKind == QMA_SOURCE_VIDEO ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, 0);
    if (!theirs || theirs == mine)
        return;
    const int n = avformat_index_get_entries_count(theirs);
    if (n <= 0 || n <= indexCount(mine))
        return;
    for (int i = 0; i < n; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(theirs, i);
        av_add_index_entry(mine, e->pos, e->timestamp, e->size, e->min_distance, e->flags == 1 ? AVINDEX_KEYFRAME : 0);
    }
}

int CFFMpegSource::FFSRead(unsigned char* buf, int len)
{
    if (len <= 0)
        return 0;
    if (!m_pFile || m_llReadPos >= m_llFileSize || m_llReadPos < 0)
        return AVERROR_EOF;
    const long long pos = m_llReadPos;
    SourceHead* head = m_head.get();
    if (head && pos + len <= head->cap) {
        std::lock_guard<std::mutex> guard(head->lock);
        const int half = head->cap / 2;
        if (pos + len > head->fill && pos + len < half && head->fill > 0) {
            const long long want = std::min<long long>(m_llFileSize, half) - head->fill;
            if (want > 0) {
                int r = m_pFile->ReadAt(head->fill, head->data + head->fill, static_cast<int>(want));
                if (r > 0)
                    head->fill += r;
            }
        }
        if (pos + len <= head->fill) {
            memcpy(buf, head->data + pos, len);
            m_llReadPos += len;
            return len;
        }
    }
    const int n = static_cast<int>(std::min<long long>(len, m_llFileSize - pos));
    int r = m_pFile->ReadAt(pos, buf, n);
    if (r == 0 || r == static_cast<int>(QMA_ERR_END))
        return AVERROR_EOF;
    if (r < 0)
        return AVERROR(EIO);
    if (head && pos + r < head->cap) {
        std::lock_guard<std::mutex> guard(head->lock);
        if (pos == head->fill) {
            memcpy(head->data + head->fill, buf, r);
            head->fill += r;
        }
    }
    m_llReadPos += r;
    return r;
}

int CFFMpegSource::FFSWrite(unsigned char* buf, int len)
{
    (void)buf;
    (void)len;
    return 0;
}

long long CFFMpegSource::FFSSeek(long long offset, int whence)
{
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return m_llFileSize;
    long long np = m_llReadPos;
    if (whence == SEEK_SET)
        np = offset;
    else if (whence == SEEK_CUR)
        np = m_llReadPos + offset;
    else if (whence == SEEK_END)
        np = m_llFileSize + offset;
    if (np < 0 || np > m_llFileSize)
        return -1;
    m_llReadPos = np;
    return 0;
}

int CFFMpegSource::QMAFF_Read(void* opaque, unsigned char* buf, int len)
{
    return static_cast<CFFMpegSource*>(opaque)->FFSRead(buf, len);
}

int CFFMpegSource::QMAFF_Write(void* opaque, unsigned char* buf, int len)
{
    return static_cast<CFFMpegSource*>(opaque)->FFSWrite(buf, len);
}

int64_t CFFMpegSource::QMAFF_Seek(void* opaque, int64_t offset, int whence)
{
    return static_cast<CFFMpegSource*>(opaque)->FFSSeek(offset, whence);
}
