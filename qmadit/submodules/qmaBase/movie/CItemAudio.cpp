#include "movie/CItemAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "audio/CAudioEffect.h"
#include "base/CBaseInst.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegSource.h"
#include "os/qmaOS.h"

namespace {
constexpr int kChunk = 4096;  // converted samples per channel per conversion
}

CItemAudio::CItemAudio(CMovieTrack* track, CBaseInst* inst) : CItemBase(track, inst)
{
    SetObjectName("CItemAudio");
    itemType = QMA_ITEM_AUDIO;
    std::snprintf(kindLabel, sizeof(kindLabel), "%s", "itemAudio");
    speed = 1.0;
    fileDur = 0;
    mediaEnd = 0;
    mediaDur = 0;
}

CItemAudio::~CItemAudio()
{
    closeFile();
    av_frame_free(&converted);
}

int CItemAudio::engineRate() const
{
    return m_pBaseInst && m_pBaseInst->m_nSampleRate > 0 ? m_pBaseInst->m_nSampleRate : 44100;
}

void CItemAudio::closeFile()
{
    delete resampler;
    resampler = nullptr;
    delete decoder;
    decoder = nullptr;
    if (source)
        source->CloseSource();
    delete source;
    source = nullptr;
    delete effect;
    effect = nullptr;
}

int CItemAudio::OpenFile(const char* path, int flags)
{
    int r = CItemBase::OpenFile(path, flags);
    if (r != 0)
        return r;
    return openFile();
}

int CItemAudio::openFile()
{
    closeFile();
    parked = false;
    parkedSeek = -1;
    const char* path = GetSrcFileName();
    if (!path || qmaGetFileSize(path) <= 0)
        return QMA_ERR_FAILED;
    source = new CFFMpegSource(m_pBaseInst);
    int r = source->OpenSource(path, 0, QMA_SOURCE_AUDIO, false);
    if (r != 0) {
        closeFile();
        return r;
    }
    AVCodecContext* ctx = source->GetCodecFormat(AVMEDIA_TYPE_AUDIO, 0);
    if (!ctx) {
        closeFile();
        return QMA_ERR_FAILED;
    }
    decoder = new CFFMpegAudioDec(m_pBaseInst);
    r = decoder->Init(ctx);
    if (r != 0) {
        closeFile();
        return r;
    }
    resampler = new CFFMpegResample(m_pBaseInst);
    if (fileDur.load() == 0 || fileDur.load() == 0x7fffffff) {
        AVFormatContext* fmt = source->GetFormatContext();
        fileDur = fmt && fmt->duration > 0 ? fmt->duration / 1000 : 0;
    }
    mediaDur = fileDur.load();
    if (mediaEnd.load() == 0)
        mediaEnd = fileDur.load();
    sampleRate = ctx->sample_rate;
    channels = ctx->ch_layout.nb_channels;
    if (!converted) {
        converted = av_frame_alloc();
        converted->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&converted->ch_layout, 2);
        converted->sample_rate = engineRate();
        converted->nb_samples = kChunk;
        av_frame_get_buffer(converted, 0);
    }
    fifoL.clear();
    fifoR.clear();
    fifoHead = 0;
    CAudioFormatInfo format;
    format.nSampleRate = engineRate();
    format.nChannels = 2;
    format.nSampleFormat = 1;
    effect = new CAudioEffect(format);
    effect->Init();
    effectSetup = true;
    return 0;
}

bool CItemAudio::ParkSound()
{
    if (parked || !source)
        return false;
    closeFile();
    fifoL = {};
    fifoR = {};
    fifoHead = 0;
    workBuffer = {};
    parked = true;
    parkedSeek = -1;
    return true;
}

bool CItemAudio::WakeSound() { return parked && !silenced() && unpark(); }

bool CItemAudio::silenced() const
{
    return mute > 0 || (volumeKeys.Empty() && std::fabs(volume + 60.0f) < 1e-6f);
}

bool CItemAudio::unpark()
{
    if (!parked)
        return source && decoder;
    // Unless a seek came while parked, the clip is heard from its start.
    const long long at = parkedSeek >= 0 ? parkedSeek : seekTarget(GetMoviePos());
    if (openFile() != 0)
        return false;
    seek(at);
    return true;
}

int CItemAudio::CloneData(CItemProp* other)
{
    int r = CItemBase::CloneData(other);
    if (r != 0)
        return r;
    if (auto* o = dynamic_cast<CItemAudio*>(other); o && o != this) {
        noiseLevel = o->noiseLevel;
        pitchShift = o->pitchShift;
        volumeKeys.Set(o->volumeKeys.Copy());
        effectSetup = true;
    }
    return 0;
}

int CItemAudio::SyncKeyParamPos()
{
    float vol[2] = {volume, 0};
    syncKeyPoint(&volumeKeys, vol);
    volume = vol[0];
    return 0;
}

// ---- Timing ---------------------------------------------------------------

int64_t CItemAudio::GetMediaPos()
{
    if (itemVideo)
        return itemVideo->GetMediaPos();
    return static_cast<int64_t>(mediaPos.load() / speed.load());
}

int64_t CItemAudio::GetMediaEnd()
{
    if (itemVideo)
        return itemVideo->GetMediaEnd();
    return static_cast<int64_t>(mediaEnd.load() / speed.load());
}

int CItemAudio::GetMediaDur()
{
    if (itemVideo)
        return itemVideo->GetMediaDur();
    return static_cast<int>((mediaEnd.load() - mediaPos.load()) / speed.load());
}

int64_t CItemAudio::GetMoviePos() { return itemVideo ? itemVideo->GetMoviePos() : moviePos.load(); }

int64_t CItemAudio::GetMovieEnd() { return itemVideo ? itemVideo->GetMovieEnd() : GetMoviePos() + GetMediaDur(); }

int64_t CItemAudio::GetVideoTime(int64_t t)
{
    if (itemVideo)
        return itemVideo->GetVideoTime(t);
    int64_t s = mediaPos.load() + static_cast<int64_t>((t - moviePos.load()) * speed.load());
    return s < 0 ? t : s;
}

int64_t CItemAudio::GetSpdTime(int64_t t)
{
    if (itemVideo)
        return itemVideo->GetSpdTime(t);
    return std::fabs(speed.load() - 1.0) < 1e-6 ? t : static_cast<int64_t>(t / speed.load());
}

int CItemAudio::SetMediaPos(int64_t p)
{
    int64_t x = static_cast<int64_t>(p * speed.load());
    if (x >= mediaEnd.load())
        return QMA_ERR_POINTER;
    mediaPos = x < 0 ? 0 : x;
    if (x >= 0 && !keySyncHeld())
        SyncKeyParamPos();
    return 0;
}

int CItemAudio::SetMediaEnd(int64_t e)
{
    int64_t y = static_cast<int64_t>(e * speed.load());
    if (y <= mediaPos.load())
        return QMA_ERR_POINTER;
    mediaEnd = fileDur.load() > 0 && y > fileDur.load() ? fileDur.load() : y;
    if (!keySyncHeld())
        SyncKeyParamPos();
    return 0;
}

// ---- Parameters -------------------------------------------------------------

int CItemAudio::SetParamLocked(int id, int value, int64_t time, void* data)
{
    switch (id) {
    case QMA_IPARAM_FADE_IN: fadeIn = value; return 0;
    case QMA_IPARAM_FADE_OUT: fadeOut = value; return 0;
    case QMA_IPARAM_MUTE: mute = value; return 0;
    case QMA_IPARAM_REPEAT: repeat = value; return 0;
    case QMA_IPARAM_PITCH_SHIFT: pitchShift = value != 0; return 0;
    case QMA_IPARAM_NOISE_LEVEL:
        if (value < 0 || value > 3)
            return QMA_ERR_POINTER;
        noiseLevel = value;
        return 0;
    default: return CItemBase::SetParamLocked(id, value, time, data);
    }
}

int CItemAudio::GetParamLocked(int id, int* value, int64_t* time, void* data)
{
    int v;
    switch (id) {
    case QMA_IPARAM_FADE_IN: v = fadeIn; break;
    case QMA_IPARAM_FADE_OUT: v = fadeOut; break;
    case QMA_IPARAM_MUTE: v = mute; break;
    case QMA_IPARAM_REPEAT: v = repeat; break;
    case QMA_IPARAM_PITCH_SHIFT: v = pitchShift ? 1 : 0; break;
    case QMA_IPARAM_NOISE_LEVEL: v = noiseLevel; break;
    default: return CItemBase::GetParamLocked(id, value, time, data);
    }
    if (!value)
        return QMA_ERR_POINTER;
    *value = v;
    return 0;
}

// ---- Sound --------------------------------------------------------------------

long long CItemAudio::seekTarget(long long t)
{
    if (itemVideo)
        return itemVideo->GetVideoTime(std::max<long long>(t, GetMoviePos()));
    if (t >= GetMoviePos() && t <= GetMovieEnd())
        return mediaPos.load() + static_cast<long long>((t - GetMoviePos()) * speed.load());
    return mediaPos.load();
}

void CItemAudio::seek(long long sourceMs)
{
    startPos = sourceMs;
    curvePos = sourceMs;
    curveDone = false;
    source->SetPos(sourceMs);
    decoder->Flush();
    resampler->Flush();
    fifoL.clear();
    fifoR.clear();
    fifoHead = 0;
    sourceDone = false;
    effectSetup = true;
    // What the chain still holds belongs to the old position: dropped.
    if (effect)
        effect->Flush(true);
}

bool CItemAudio::refill()
{
    // Converted samples the resampler still holds come first.
    if (resampler->HasContext() && resampler->Resample(nullptr, converted) == 0 && converted->nb_samples > 0) {
        auto* l = reinterpret_cast<float*>(converted->extended_data[0]);
        auto* r = reinterpret_cast<float*>(converted->extended_data[1]);
        fifoL.insert(fifoL.end(), l, l + converted->nb_samples);
        fifoR.insert(fifoR.end(), r, r + converted->nb_samples);
        return true;
    }
    while (!sourceDone) {
        AVPacket* pkt = source->ReadPacket(AVMEDIA_TYPE_AUDIO);
        AVFrame* f = decoder->GetFrame(pkt);
        if (!pkt && !f) {
            sourceDone = true;
            return false;
        }
        if (!f)
            continue;
        if (startPos >= 0 && f->pts != AV_NOPTS_VALUE &&
            f->pts + f->nb_samples * 1000LL / std::max(1, f->sample_rate) <= startPos)
            continue;
        if (resampler->Resample(f, converted) != 0)
            continue;
        auto* l = reinterpret_cast<float*>(converted->extended_data[0]);
        auto* r = reinterpret_cast<float*>(converted->extended_data[1]);
        // Samples of the first frame before the seek target are dropped.
        int skip = 0;
        if (startPos >= 0 && f->pts != AV_NOPTS_VALUE && f->pts < startPos)
            skip = std::min<int>(converted->nb_samples, static_cast<int>((startPos - f->pts) * engineRate() / 1000));
        fifoL.insert(fifoL.end(), l + skip, l + converted->nb_samples);
        fifoR.insert(fifoR.end(), r + skip, r + converted->nb_samples);
        startPos = -1;
        return true;
    }
    return false;
}

int CItemAudio::fillSourceData(qmaAudioData* audio, bool interleaved)
{
    if (!audio || audio->nSize <= 0 || !audio->pBuff)
        return 0;
    // A mono block takes the average of the two converted sides.
    const bool mono = !interleaved && audio->nChannels == 1;
    const int want = audio->nSize / 4 / (mono ? 1 : 2);
    auto* out = static_cast<float*>(audio->pBuff);
    int done = 0;
    while (done < want) {
        size_t avail = fifoL.size() - fifoHead;
        if (avail == 0) {
            fifoL.clear();
            fifoR.clear();
            fifoHead = 0;
            if (!refill())
                break;
            continue;
        }
        int n = static_cast<int>(std::min<size_t>(avail, want - done));
        for (int i = 0; i < n; ++i) {
            if (interleaved) {
                out[2 * (done + i)] = fifoL[fifoHead + i];
                out[2 * (done + i) + 1] = fifoR[fifoHead + i];
            } else if (mono) {
                out[done + i] += 0.5f * (fifoL[fifoHead + i] + fifoR[fifoHead + i]);
            } else {
                out[done + i] += fifoL[fifoHead + i];
                out[want + done + i] += fifoR[fifoHead + i];
            }
        }
        fifoHead += n;
        done += n;
    }
    return done * (mono ? 1 : 2) * 4;
}

int CItemAudio::fillEffectData(qmaAudioData* audio, float gainDb)
{
    const bool exporting = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
    const double play = exporting || !m_pBaseInst ? 1.0 : m_pBaseInst->m_dPlaySpeed;
    const double v = speed.load() * play;
    const int chunkSamples = std::max(1, static_cast<int>(std::ceil(128 * v)));
    if (effectSetup) {
        effect->ResetFilter();
        if (std::fabs(v - 1.0) > 1e-6) {
            if (pitchShift)
                effect->SetResampleFilter(true, v, false);
            else
                effect->SetSpeedFilter(true, v, 512);
        }
        if (noiseLevel != 0)
            effect->SetNoiseCancelingFilter(true, noiseLevel);
        effectSetup = false;
    }
    effect->SetVolumeGainFilter(true, gainDb);
    const bool mono = audio->nChannels == 1;
    const int want = audio->nSize / 4 / (mono ? 1 : 2);
    int done = 0;
    workBuffer.resize(static_cast<size_t>(std::max(chunkSamples, 256)) * 2);
    bool flushed = false;
    while (done < want) {
        if (effect->GetAvailableSize() >= 8) {
            int got = receiveEffect(audio, done, want);
            done += got;
            if (got <= 0)
                break;
            continue;
        }
        if (flushed)
            break;
        qmaAudioData work{};
        work.pBuff = workBuffer.data();
        work.nSize = chunkSamples * 2 * 4;
        int bytes = fillSourceData(&work, true);
        if (bytes <= 0) {
            // End of the source: the chain lets its tail out.
            effect->Flush(false);
            flushed = true;
            continue;
        }
        if (effect->Send(workBuffer.data(), bytes) < 0)
            break;
    }
    return done * (mono ? 4 : 8);
}

int CItemAudio::receiveEffect(qmaAudioData* audio, int done, int want)
{
    const bool mono = audio->nChannels == 1;
    auto* out = static_cast<float*>(audio->pBuff);
    int n = std::min(effect->GetAvailableSize() / 8, want - done);
    if (n <= 0)
        return 0;
    if (workBuffer.size() < static_cast<size_t>(n) * 2)
        workBuffer.resize(static_cast<size_t>(n) * 2);
    int got = effect->Receive(workBuffer.data(), n * 8) / 8;
    const float* tmp = workBuffer.data();
    for (int i = 0; i < got; ++i) {
        if (mono) {
            out[done + i] += 0.5f * (tmp[2 * i] + tmp[2 * i + 1]);
            continue;
        }
        out[done + i] += tmp[2 * i];
        out[want + done + i] += tmp[2 * i + 1];
    }
    return std::max(got, 0);
}

int CItemAudio::fillResampleData(qmaAudioData* audio, float gainDb)
{
    const bool exporting = m_pBaseInst && m_pBaseInst->m_nEngnState.load() == QMA_STATE_MAKING;
    const double play = exporting || !m_pBaseInst ? 1.0 : m_pBaseInst->m_dPlaySpeed;
    const long long minSpan = exporting ? 100 : 150;
    if (effectSetup) {
        effect->ResetFilter();
        effect->SetResampleFilter(true, 1.0, true);
        if (noiseLevel != 0)
            effect->SetNoiseCancelingFilter(true, noiseLevel);
        effectSetup = false;
    }
    effect->SetVolumeGainFilter(true, gainDb);

    auto* video = static_cast<CItemSpeed*>(itemVideo);
    const auto table = video->Table();
    const auto& segs = table->segments;
    const long long srcEnd = video->mediaEnd.load();
    // Entry i of the curve, with one more entry closing the last segment.
    auto entry = [&](size_t i) -> qmaSpdTime {
        if (i < segs.size())
            return segs[i];
        const qmaSpdTime& last = segs.back();
        long long srcStep =
            segs.size() > 1 ? last.srcTime - segs[segs.size() - 2].srcTime : video->frameTime.load() / 1000;
        return {last.spdTime + last.step, 0, last.srcTime + std::max(1LL, srcStep)};
    };
    // Samples are counted at the engine's rate: the converted samples are
    // already at that rate, whatever the source's rate was.
    const int rate = engineRate();
    auto samplesAt = [rate](long long ms) { return static_cast<long long>(std::llround(double(ms) * rate / 1000.0)); };

    const bool mono = audio->nChannels == 1;
    const int want = audio->nSize / 4 / (mono ? 1 : 2);
    int done = 0;
    while (done < want) {
        if (effect->GetAvailableSize() >= 8) {
            int got = receiveEffect(audio, done, want);
            if (got <= 0)
                break;
            done += got;
            continue;
        }
        if (curveDone || segs.empty())
            break;
        // The anchor: where the previous segment ended (or the seek landed),
        // placed on the media axis inside the table entry that holds it.
        size_t i;
        if (table->srcAscending) {
            i = static_cast<size_t>(std::upper_bound(segs.begin(), segs.end(), curvePos,
                                                     [](long long v, const qmaSpdTime& a) { return v < a.srcTime; }) -
                                    segs.begin());
        } else {
            i = static_cast<size_t>(
                std::find_if(segs.begin(), segs.end(), [this](const qmaSpdTime& a) { return a.srcTime > curvePos; }) -
                segs.begin());
        }
        if (curvePos >= srcEnd) {
            curveDone = true;
            effect->Flush(false);
            continue;
        }
        const size_t a = i == 0 ? 0 : i - 1;
        const qmaSpdTime at = entry(a), next = entry(a + 1);
        const long long srcSpan0 = std::max(1LL, static_cast<long long>(next.srcTime - at.srcTime));
        const double anchorSpd =
            at.spdTime + double(curvePos - at.srcTime) * double(next.spdTime - at.spdTime) / srcSpan0;
        // Further entries until one lies the minimum span after the anchor.
        size_t j = a + 1;
        while (j < segs.size() && entry(j).srcTime - curvePos < minSpan)
            ++j;
        qmaSpdTime p = entry(j);
        long long pSrc = std::min<long long>(p.srcTime, srcEnd);
        double pSpd = p.spdTime;
        if (pSrc < p.srcTime) {
            const qmaSpdTime q = entry(j - 1);
            pSpd = q.spdTime + double(pSrc - q.srcTime) * double(p.spdTime - q.spdTime) /
                                   std::max(1LL, static_cast<long long>(p.srcTime - q.srcTime));
        }
        const long long s = pSrc - curvePos;
        const double m = pSpd - anchorSpd;
        const long long count = samplesAt(pSrc) - samplesAt(curvePos);
        curvePos = pSrc;
        if (j >= segs.size() || pSrc >= srcEnd)
            curveDone = true;
        if (s <= 0 || m <= 0 || count <= 0)
            continue;
        effect->SetResampleFilter(true, double(s) / m * play, true);
        if (workBuffer.size() < static_cast<size_t>(count) * 2)
            workBuffer.resize(static_cast<size_t>(count) * 2);
        qmaAudioData work{};
        work.pBuff = workBuffer.data();
        work.nSize = static_cast<int>(count * 2 * 4);
        work.nChannels = 2;
        const int bytes = fillSourceData(&work, true);
        if (bytes <= 0) {
            curveDone = true;
            effect->Flush(false);
            continue;
        }
        if (effect->Send(workBuffer.data(), bytes) < 0)
            break;
        if (curveDone)
            effect->Flush(false);
    }
    return done * (mono ? 4 : 8);
}

float CItemAudio::gainAt(long long t)
{
    float gain = volume;
    if (!volumeKeys.Empty()) {
        float v[2] = {volume, 0};
        getKeyPoint(&volumeKeys, t, v);
        gain = v[0];
    }
    auto fade = [](float g, long long d, int len) {
        if (d <= 0)
            return -60.0f;
        return static_cast<float>(20.0 * std::log10(std::pow(10.0, g / 20.0) * double(d) / len));
    };
    long long d = t - GetMoviePos();
    if (fadeIn > 0 && d < fadeIn)
        gain = fade(gain, d, fadeIn);
    d = GetMovieEnd() - t;
    if (fadeOut > 0 && d < fadeOut)
        gain = fade(gain, d, fadeOut);
    return gain;
}

int CItemAudio::GetFrmAudio(qmaAudioData* audio)
{
    if (!audio)
        return 0;
    const int state = m_pBaseInst ? m_pBaseInst->m_nEngnState.load() : QMA_STATE_EDIT;
    if (state != QMA_STATE_EDIT && audio->nSize > 0 && (audio->llTime < GetMoviePos() || audio->llTime > GetMovieEnd()))
        return 0;
    if ((state == QMA_STATE_PLAYING || state == QMA_STATE_MAKING) && silenced())
        return 0;
    if (parked) {
        if (audio->nSize < 0) {
            parkedSeek = audio->llTime < 0 ? 0 : seekTarget(audio->llTime);
            return 0;
        }
        if (!unpark())
            return 0;
    }
    if (!source || !decoder)
        return 0;
    if (audio->nSize < 0) {
        seek(audio->llTime < 0 ? 0 : seekTarget(audio->llTime));
        return 0;
    }
    const float gain = gainAt(audio->llTime);
    if (itemVideo && static_cast<CItemSpeed*>(itemVideo)->speedType.load() == 2)
        return fillResampleData(audio, gain);
    const double play = state == QMA_STATE_MAKING || !m_pBaseInst ? 1.0 : m_pBaseInst->m_dPlaySpeed;
    if (std::fabs(play - 1.0) > 1e-6 || std::fabs(speed.load() - 1.0) > 1e-6 || std::fabs(gain) > 1e-6f ||
        noiseLevel != 0)
        return fillEffectData(audio, gain);
    return fillSourceData(audio, false);
}

int CItemAudio::Play(int64_t moviePosMs)
{
    if (parked) {
        parkedSeek = seekTarget(moviePosMs);
        return 0;
    }
    if (!source || !decoder)
        return 0;
    seek(seekTarget(moviePosMs));
    return 0;
}

int CItemAudio::GetSrcAudio(qmaAudioData* audio)
{
    if (parked && audio && audio->nSize < 0) {
        parkedSeek = 0;
        return 0;
    }
    if (parked && !unpark())
        return QMA_ERR_STATUS;
    if (!source || !decoder)
        return QMA_ERR_STATUS;
    if (!audio)
        return 0;
    if (audio->nSize < 0) {
        seek(0);
        return 0;
    }
    return fillSourceData(audio, false);
}
