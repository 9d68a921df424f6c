#include "engine/CEngnUpend.h"

#include "movie/CMovieMng.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "base/CBaseInst.h"
#include "base/CMD5Func.h"
#include "log/qmaLog.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegMuxer.h"
#include "codec/CFFMpegVideoEnc.h"
#include "codec/qmaCodecLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieTrack.h"

namespace {
const int kChunk = 1024;
}

CEngnUpend::CEngnUpend(CBaseInst* inst) : CBaseObject(inst) { SetObjectName("CEngnUpend"); }

CEngnUpend::~CEngnUpend() { StopUpend(); }

std::string CEngnUpend::OutputPathFor(const char* path) const
{
    struct stat st;
    if (!path || stat(path, &st) != 0)
        return std::string();
    char key[2048];
    snprintf(key, sizeof(key), "%s|%lld|%lld.%09ld", path, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
             st.st_mtim.tv_nsec);
    std::string folder = GetBaseInst() ? GetBaseInst()->m_szDraftFolder : "";
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + CMD5Func::HashText(key) + ".mp4";
}

int CEngnUpend::UpendFile(CItemBase* item)
{
    if (!item || item->itemType != QMA_ITEM_VIDEO || !item->filePath)
        return QMA_ERR_POINTER;
    return start(item->filePath, item);
}

int CEngnUpend::UpendPath(const char* path) { return start(path, nullptr); }

int CEngnUpend::start(const char* path, CItemBase* item)
{
    if (!path)
        return QMA_ERR_POINTER;
    if (m_bRunning)
        return QMA_ERR_STATUS;
    if (m_thread.joinable())
        m_thread.join();
    // Only remembered here: the item may be deleted while the job runs, so
    // the job finds it again by id when it is done.
    m_pItem = item;
    m_nItemId = item ? item->itemID : 0;
    m_src = path;
    m_out = OutputPathFor(path);
    m_tmpOut = m_out + ".part.mp4";
    m_vdo = m_out + ".vdo";
    m_a0 = m_out + ".a00";
    m_a1 = m_out + ".a01";
    m_bStop = false;
    m_bRunning = true;
    m_thread = std::thread(&CEngnUpend::run, this);
    return 0;
}

int CEngnUpend::StopUpend()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    return 0;
}

bool CEngnUpend::Wait(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m_bRunning && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !m_bRunning;
}

void CEngnUpend::run()
{
    CBaseInst* inst = GetBaseInst();
    bool done = false;
    struct stat st;
    if (m_out.empty()) {
        qmaCodecError(GetObjectName(), __LINE__, "Source missing: %s", m_src.c_str());
    } else if (stat(m_out.c_str(), &st) == 0 && st.st_size > 0) {
        done = true;  // made earlier from the same source
    } else {
        int r = openSource();
        if (r == 0)
            r = passDemux();
        if (r == 0)
            r = passReverse();
        if (r != 0)
            qmaCodecError(GetObjectName(), __LINE__, "Reversing %s failed: 0x%x", m_src.c_str(), (unsigned)r);
        closeAll();
        if (r == 0 && rename(m_tmpOut.c_str(), m_out.c_str()) == 0)
            done = true;
    }
    closeAll();
    remove(m_vdo.c_str());
    remove(m_a0.c_str());
    remove(m_a1.c_str());
    remove(m_tmpOut.c_str());
    if (done) {
        CMovieMng* movie = inst ? inst->m_pMovieMng : nullptr;
        if (m_pItem && movie) {
            // Deleting an item takes the movie's lock too, so the item found
            // here stays alive until it has taken the reversed file.
            CAutoLock lock(movie->GetLock());
            CItemBase* item = movie->FindItemByID(static_cast<int>(m_nItemId));
            if (item == m_pItem) {
                item->SetParam(QMA_IPARAM_UPEND, 1, 0, (void*)m_out.c_str());
                if (item->ownerTrack)
                    item->ownerTrack->OnItemChanged(item);
            } else {
                QMA_LOGW("CEngnUpend", "the reversed clip's item was deleted while it was reversed");
            }
        }
        if (inst)
            inst->NotifyEvent(QMA_EVENT_UPEND_PROGRESS, 100, 0, nullptr, 0);
    } else if (inst) {
        inst->NotifyEvent(QMA_EVENT_UPEND_FAILED, QMA_ERR_UPEND, 0, nullptr, 0);
    }
    m_bRunning = false;
}

int CEngnUpend::openSource()
{
    if (avformat_open_input(&m_pFmt, m_src.c_str(), nullptr, nullptr) < 0)
        return QMA_ERR_FAILED;
    if (avformat_find_stream_info(m_pFmt, nullptr) < 0)
        return QMA_ERR_FAILED;
    m_nVStream = av_find_best_stream(m_pFmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_nAStream = av_find_best_stream(m_pFmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_nVStream < 0)
        return QMA_ERR_STATUS;
    auto open = [](AVStream* s, AVCodecContext** ctx) {
        const AVCodec* c = avcodec_find_decoder(s->codecpar->codec_id);
        if (!c)
            return QMA_ERR_FAILED;
        *ctx = avcodec_alloc_context3(c);
        if (!*ctx || avcodec_parameters_to_context(*ctx, s->codecpar) < 0)
            return QMA_ERR_FAILED;
        (*ctx)->pkt_timebase = s->time_base;
        return avcodec_open2(*ctx, c, nullptr) < 0 ? QMA_ERR_FAILED : 0;
    };
    AVStream* vs = m_pFmt->streams[m_nVStream];
    if (open(vs, &m_pVDec) != 0)
        return QMA_ERR_FAILED;
    m_vtb = vs->time_base;
    m_fps = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate
                                       : (vs->r_frame_rate.num > 0 ? vs->r_frame_rate : AVRational{25, 1});
    m_nWidth = m_pVDec->width;
    m_nHeight = m_pVDec->height;
    if (m_nAStream >= 0) {
        if (open(m_pFmt->streams[m_nAStream], &m_pADec) != 0) {
            m_nAStream = -1;
        } else {
            m_nRate = m_pADec->sample_rate;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&m_pSwr, &stereo, AV_SAMPLE_FMT_FLTP, m_nRate, &m_pADec->ch_layout,
                                    m_pADec->sample_fmt, m_nRate, 0, nullptr) < 0 ||
                swr_init(m_pSwr) < 0)
                return QMA_ERR_FAILED;
        }
    }
    return 0;
}

int CEngnUpend::passDemux()
{
    m_fVdo = fopen(m_vdo.c_str(), "wb");
    if (!m_fVdo)
        return QMA_ERR_FAILED;
    if (m_nAStream >= 0) {
        m_fA[0] = fopen(m_a0.c_str(), "wb");
        m_fA[1] = fopen(m_a1.c_str(), "wb");
        if (!m_fA[0] || !m_fA[1])
            return QMA_ERR_FAILED;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    AVFrame* out = av_frame_alloc();
    int r = 0;
    int64_t offset = 0;
    auto drainAudio = [&]() {
        while (avcodec_receive_frame(m_pADec, f) == 0) {
            const int cap = swr_get_out_samples(m_pSwr, f->nb_samples);
            av_frame_unref(out);
            out->format = AV_SAMPLE_FMT_FLTP;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            av_channel_layout_copy(&out->ch_layout, &stereo);
            out->sample_rate = m_nRate;
            out->nb_samples = cap;
            if (av_frame_get_buffer(out, 0) < 0)
                return QMA_ERR_FAILED;
            int n = swr_convert(m_pSwr, out->data, cap, (const uint8_t**)f->extended_data, f->nb_samples);
            av_frame_unref(f);
            if (n < 0)
                return QMA_ERR_FAILED;
            for (int c = 0; c < 2; ++c)
                if (fwrite(out->data[c], 4, (size_t)n, m_fA[c]) != (size_t)n)
                    return QMA_ERR_FAILED;
            m_llAudioSamples += n;
        }
        return 0;
    };
    while (r == 0 && av_read_frame(m_pFmt, pkt) >= 0) {
        if (pkt->stream_index == m_nVStream) {
            PacketRec rec{pkt->pts, pkt->dts, offset, pkt->size, pkt->flags};
            if (fwrite(pkt->data, 1, (size_t)pkt->size, m_fVdo) != (size_t)pkt->size)
                r = QMA_ERR_FAILED;
            offset += pkt->size;
            m_index.push_back(rec);
        } else if (pkt->stream_index == m_nAStream) {
            if (avcodec_send_packet(m_pADec, pkt) == 0)
                r = drainAudio();
        }
        av_packet_unref(pkt);
        if (stopping())
            r = QMA_ERR_STATUS;
    }
    if (r == 0 && m_pADec) {
        avcodec_send_packet(m_pADec, nullptr);
        r = drainAudio();
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    av_frame_free(&out);
    if (fclose(m_fVdo) != 0 && r == 0)
        r = QMA_ERR_FAILED;
    m_fVdo = nullptr;
    for (FILE*& a : m_fA) {
        if (a && fclose(a) != 0 && r == 0)
            r = QMA_ERR_FAILED;
        a = nullptr;
    }
    if (r == 0 && m_index.empty())
        r = QMA_ERR_FAILED;
    if (r != 0)
        return r;
    // The first and last frame times (presentation order) define the clip.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const PacketRec& p : m_index) {
        if (p.pts == AV_NOPTS_VALUE)
            continue;
        lo = std::min(lo, p.pts);
        hi = std::max(hi, p.pts);
    }
    if (lo == INT64_MAX)
        return QMA_ERR_FAILED;
    m_llFirstPts = lo;
    m_llLastPts = hi;
    m_llTotalFrames = (long long)m_index.size();
    return 0;
}

int CEngnUpend::decodeGroup(size_t first, size_t end, std::vector<AVFrame*>* frames)
{
    FILE* fv = fopen(m_vdo.c_str(), "rb");
    if (!fv)
        return QMA_ERR_FAILED;
    AVPacket* pkt = av_packet_alloc();
    int r = 0;
    auto receive = [&]() {
        for (;;) {
            AVFrame* f = av_frame_alloc();
            if (avcodec_receive_frame(m_pVDec, f) != 0) {
                av_frame_free(&f);
                break;
            }
            frames->push_back(f);
        }
    };
    for (size_t i = first; i < end && r == 0; ++i) {
        const PacketRec& rec = m_index[i];
        if (av_new_packet(pkt, rec.size) < 0 || fseeko(fv, rec.offset, SEEK_SET) != 0 ||
            fread(pkt->data, 1, (size_t)rec.size, fv) != (size_t)rec.size) {
            r = QMA_ERR_FAILED;
            break;
        }
        pkt->pts = rec.pts;
        pkt->dts = rec.dts;
        pkt->flags = rec.flags;
        if (avcodec_send_packet(m_pVDec, pkt) == 0)
            receive();
        av_packet_unref(pkt);
        if (stopping())
            r = QMA_ERR_STATUS;
    }
    avcodec_send_packet(m_pVDec, nullptr);
    receive();
    avcodec_flush_buffers(m_pVDec);
    av_packet_free(&pkt);
    fclose(fv);
    return r;
}

int CEngnUpend::passReverse()
{
    // Group starts: key frames in file order.
    std::vector<size_t> starts;
    for (size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i].flags & AV_PKT_FLAG_KEY)
            starts.push_back(i);
    if (starts.empty() || starts[0] != 0)
        starts.insert(starts.begin(), 0);
    int64_t below = INT64_MAX;  // frames at or past this source time are encoded
    for (size_t g = starts.size(); g-- > 0;) {
        const size_t end = g + 1 < starts.size() ? starts[g + 1] : m_index.size();
        std::vector<AVFrame*> frames;
        int r = decodeGroup(starts[g], end, &frames);
        // Latest first; each source frame once.
        std::sort(frames.begin(), frames.end(),
                  [](AVFrame* a, AVFrame* b) { return a->best_effort_timestamp > b->best_effort_timestamp; });
        for (AVFrame* f : frames) {
            const int64_t t = f->best_effort_timestamp;
            if (r == 0 && t != AV_NOPTS_VALUE && t < below) {
                below = t;
                const long long ms = av_rescale_q(m_llLastPts - t, m_vtb, AVRational{1, 1000});
                if (!m_pVEnc) {
                    m_pVEnc = new CFFMpegVideoEncSoft(GetBaseInst(), this);
                    m_pVEnc->SetFrameRate(m_fps);
                    if (m_pVEnc->Init(AV_CODEC_ID_H264, m_nWidth, m_nHeight) != 0)
                        r = QMA_ERR_FAILED;
                }
                if (r == 0) {
                    f->pts = ms;
                    if (m_pVEnc->EncodeFrame(f) != 0 || m_bMuxFailed)
                        r = QMA_ERR_FAILED;
                    ++m_llFrames;
                }
            }
            av_frame_free(&f);
        }
        if (r != 0)
            return r;
        int percent = (int)std::min<long long>(m_llFrames * 100 / std::max<long long>(m_llTotalFrames, 1), 99);
        if (percent > m_nLastPercent && GetBaseInst()) {
            m_nLastPercent = percent;
            GetBaseInst()->NotifyEvent(QMA_EVENT_UPEND_PROGRESS, percent, 0, nullptr, 0);
        }
        if (stopping())
            return QMA_ERR_STATUS;
    }
    if (!m_pVEnc)
        return QMA_ERR_FAILED;
    m_pVEnc->EncodeFrame(nullptr);
    // The rest of the sound, then what the AAC encoder still holds.
    if (encodeAudioUpTo(INT64_MAX / 2) != 0 || m_bMuxFailed)
        return QMA_ERR_FAILED;
    if (m_pAEnc && writeAudioFrame(nullptr) != 0)
        return QMA_ERR_FAILED;
    if (!m_pMux)
        return QMA_ERR_FAILED;
    int r = m_pMux->Close();
    return r != 0 || m_bMuxFailed ? QMA_ERR_FAILED : 0;
}

int CEngnUpend::SendPktVideo(AVPacket* pkt)
{
    if (!m_pMux) {
        m_pMux = new CFFMpegMuxer(GetBaseInst());
        if (m_pMux->Open(m_tmpOut.c_str()) != 0) {
            m_bMuxFailed = true;
            return QMA_ERR_FAILED;
        }
        if (m_nAStream >= 0) {
            m_pAEnc = new CFFMpegAudioEnc(GetBaseInst());
            if (m_pAEnc->Init(m_nRate, 2) != 0) {
                m_bMuxFailed = true;
                return QMA_ERR_FAILED;
            }
        }
        if (m_pMux->AddStreams(m_pVEnc->GetContext(), m_pAEnc ? m_pAEnc->GetContext() : nullptr) != 0) {
            m_bMuxFailed = true;
            return QMA_ERR_FAILED;
        }
    }
    if (m_bMuxFailed)
        return QMA_ERR_FAILED;
    encodeAudioUpTo(pkt->pts);
    if (m_pMux->WriteVideoBuff(pkt) != 0)
        m_bMuxFailed = true;
    return m_bMuxFailed ? QMA_ERR_FAILED : 0;
}

int CEngnUpend::writeAudioFrame(AVFrame* f)
{
    if (m_pAEnc->EncodeFrame(f) != 0)
        return QMA_ERR_FAILED;
    AVPacket* p = nullptr;
    while (m_pAEnc->GetPacket(&p) == 0 && p)
        if (m_pMux->WriteAudioBuff(p) != 0)
            m_bMuxFailed = true;
    return m_bMuxFailed ? QMA_ERR_FAILED : 0;
}

// Reads the channel files from their end, 1024 samples at a time, reversed;
// the chunk at the very start of the sound is padded with silence.
int CEngnUpend::encodeAudioUpTo(long long ms)
{
    if (!m_pAEnc || !m_pMux)
        return 0;
    if (!m_fA[0]) {
        m_fA[0] = fopen(m_a0.c_str(), "rb");
        m_fA[1] = fopen(m_a1.c_str(), "rb");
        if (!m_fA[0] || !m_fA[1])
            return QMA_ERR_FAILED;
        m_pAFrame = av_frame_alloc();
        m_pAFrame->format = AV_SAMPLE_FMT_FLTP;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&m_pAFrame->ch_layout, &stereo);
        m_pAFrame->sample_rate = m_nRate;
        m_pAFrame->nb_samples = kChunk;
        if (av_frame_get_buffer(m_pAFrame, 0) < 0)
            return QMA_ERR_FAILED;
    }
    std::vector<float> buf(kChunk);
    while (m_llAudioDone < m_llAudioSamples && m_llAudioDone * 1000 / m_nRate < ms) {
        const long long endAt = m_llAudioSamples - m_llAudioDone;  // exclusive, in samples
        const long long startAt = std::max(0LL, endAt - kChunk);
        const int n = (int)(endAt - startAt);
        if (av_frame_make_writable(m_pAFrame) < 0)
            return QMA_ERR_FAILED;
        for (int c = 0; c < 2; ++c) {
            if (fseeko(m_fA[c], startAt * 4, SEEK_SET) != 0 || fread(buf.data(), 4, (size_t)n, m_fA[c]) != (size_t)n)
                return QMA_ERR_FAILED;
            float* dst = (float*)m_pAFrame->data[c];
            for (int i = 0; i < n; ++i)
                dst[i] = buf[n - 1 - i];
            for (int i = n; i < kChunk; ++i)
                dst[i] = 0.0f;
        }
        m_pAFrame->pts = m_llAudioDone;
        if (writeAudioFrame(m_pAFrame) != 0)
            return QMA_ERR_FAILED;
        m_llAudioDone += n;
    }
    return 0;
}

void CEngnUpend::closeAll()
{
    delete m_pVEnc;
    m_pVEnc = nullptr;
    delete m_pAEnc;
    m_pAEnc = nullptr;
    delete m_pMux;  // a muxer not closed yet removes its unfinished file
    m_pMux = nullptr;
    av_frame_free(&m_pAFrame);
    avcodec_free_context(&m_pVDec);
    avcodec_free_context(&m_pADec);
    swr_free(&m_pSwr);
    avformat_close_input(&m_pFmt);
    if (m_fVdo)
        fclose(m_fVdo);
    m_fVdo = nullptr;
    for (FILE*& a : m_fA) {
        if (a)
            fclose(a);
        a = nullptr;
    }
    m_index.clear();
    m_llAudioSamples = m_llAudioDone = m_llFrames = m_llTotalFrames = 0;
    m_nLastPercent = -1;
    m_bMuxFailed = false;
}
