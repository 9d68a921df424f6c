#include "engine/CEngnMaker.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CBaseInst.h"
#include "codec/CFFMpegAudio.h"
#include "codec/CFFMpegMuxer.h"
#include "codec/CFFMpegVideoEnc.h"
#include "codec/qmaCodecLog.h"
#include "movie/CItemBase.h"
#include "movie/CMovieCanvas.h"
#include "movie/CMovieMng.h"
#include "os/qmaOS.h"

namespace {
const int kChunkBytes = 32768;
const int kChunkFrames = 1024;
const int kStuckSeconds = 40;
const int kAudioOnlyChunks = 258;
}  // namespace

CEngnMaker::CEngnMaker(CBaseInst* inst, CMovieCanvas* canvas) : CBaseObject(inst), m_pCanvas(canvas), m_audioLock(inst)
{
    SetObjectName("CEngnMaker");
    memset(&m_frame, 0, sizeof(m_frame));
    memset(&m_audio, 0, sizeof(m_audio));
    m_audio.pBuff = calloc(1, kChunkBytes);
}

CEngnMaker::~CEngnMaker()
{
    Stop();
    free(m_audio.pBuff);
}

long long CEngnMaker::FramePos(long long k) const
{
    // Rounded to the millisecond nearest to the exact frame time, so that
    // 29.97 fps positions map back to frame k without drift.
    return m_llStart + av_rescale_q(k, av_inv_q(m_fmt.fps), AVRational{1, 1000});
}

void CEngnMaker::reset()
{
    CBaseInst* inst = GetBaseInst();
    if (inst->m_nFrameDuration <= 1)
        inst->m_nFrameDuration = 40000;
    m_strPath.clear();
    memset(&m_frame, 0, sizeof(m_frame));
    m_llLastFrame = 0;
    m_llFrameCount = 0;
    m_llMakePos = 0;
    m_llVideoEnd = m_llTotalEnd = 0;
    m_llAudioPos = 0;
    m_llSamples = 0;
    m_fmt = qmaMakeFormat();
    m_llDirect = m_llComposed = 0;
    m_llLastCheck = -1;
    m_nStuckStart = 0;
    m_nLastPercent = -1;
    m_llLastProgressPos = -1;
    m_bWriteFailed = false;
    m_bFinished = false;
}

int CEngnMaker::Make(const char* path)
{
    if (!path || !*path)
        return QMA_ERR_POINTER;
    if (m_bRunning)
        Stop();
    reset();
    CBaseInst* inst = GetBaseInst();
    const int bad = readFormat();
    if (bad != 0)
        return bad;
    m_nStartTime = qmaGetSysTime();
    m_strPath = path;
    m_llStart = inst->m_llMakeStart > 0 ? inst->m_llMakeStart : 0;
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->GetMediaDur(&m_llVideoEnd, &m_llTotalEnd);
    if (m_llTotalEnd < m_llVideoEnd)
        m_llTotalEnd = m_llVideoEnd;
    const long long end = inst->m_llMakeEnd;
    if (end > 0 && end < inst->m_llMovieDur.load()) {
        if (m_llVideoEnd > end)
            m_llVideoEnd = end;
        if (m_llTotalEnd > end)
            m_llTotalEnd = end;
    }
    // The last frame rendered is the last one that starts before the end.
    const long long e = m_llVideoEnd > m_llTotalEnd ? m_llVideoEnd : m_llTotalEnd;
    long long k = 0;
    while (FramePos(k + 1) < e)
        ++k;
    m_llLastFrame = e > m_llStart ? FramePos(k) : 0;
    if (m_llLastFrame <= 0 && e > m_llStart)
        m_llLastFrame = m_llStart > 0 ? m_llStart : 1;
    m_audio.nSampleRate = m_fmt.sampleRate;
    m_audio.nChannels = m_fmt.channels;
    inst->m_nFrameOption = 1000;
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Play(m_llStart);
    m_frame.nWidth = m_frame.nPosW = m_fmt.width;
    m_frame.nHeight = m_frame.nPosH = m_fmt.height;
    m_frame.nMode = QMA_VIDEO_MODE_EXPORT;
    int r = encInit();
    if (r != 0) {
        encFree();
        inst->m_nFrameOption = 1;
        if (inst->m_pMovieMng)
            inst->m_pMovieMng->Stop();
        return QMA_ERR_FAILED;
    }
    m_bRunning = true;
    m_llSavedPos = inst->m_llCurPos.load();
    EncVideo(m_llStart);
    return 0;
}

int CEngnMaker::readFormat()
{
    CBaseInst* inst = GetBaseInst();
    if (inst->m_nCodec == 0)
        m_fmt.codec = AV_CODEC_ID_H264;
    else if (inst->m_nCodec == 1)
        m_fmt.codec = AV_CODEC_ID_HEVC;
    else
        return QMA_ERR_POINTER;
    if (inst->m_nChannels < 1 || inst->m_nChannels > 2 || inst->m_nSampleRate <= 0) {
        qmaCodecError(GetObjectName(), __LINE__, "Export cannot take %d channels at %d Hz", inst->m_nChannels,
                      inst->m_nSampleRate);
        return QMA_ERR_FAILED;
    }
    m_fmt.width = inst->m_nMovieWidth;
    m_fmt.height = inst->m_nMovieHeight;
    m_fmt.frameDurUs = inst->m_nFrameDuration;
    m_fmt.fps = qmaFrameRateOf(m_fmt.frameDurUs);
    m_fmt.bitrateLevel = inst->m_nBitrateLevel;
    m_fmt.sampleRate = inst->m_nSampleRate;
    m_fmt.channels = inst->m_nChannels;
    return 0;
}

int CEngnMaker::encInit()
{
    if (m_pMuxer)
        return QMA_ERR_STATUS;
    CBaseInst* inst = GetBaseInst();
    m_pMuxer = new CFFMpegMuxer(inst);
    int r = m_pMuxer->Open(m_strPath.c_str());
    if (r != 0)
        return r;
    if (m_llVideoEnd > 0) {
        // No hardware encoder is available through this build: the hardware
        // switch falls back to software, which keeps the asked codec.
        if (inst->m_bHwEncode)
            qmaCodecInfo(GetObjectName(), __LINE__, "Hardware encoding unavailable: software encoder");
        m_pVideoEnc = new CFFMpegVideoEncSoft(inst, this);
        m_pVideoEnc->SetFrameRate(m_fmt.fps);
        m_pVideoEnc->SetBitrateLevel(m_fmt.bitrateLevel);
        r = m_pVideoEnc->Init(m_fmt.codec, m_fmt.width, m_fmt.height);
        if (r != 0)
            return r;
        m_fmt.width = m_frame.nWidth = m_frame.nPosW = m_pVideoEnc->GetWidth();
        m_fmt.height = m_frame.nHeight = m_frame.nPosH = m_pVideoEnc->GetHeight();
    }
    m_pAudioEnc = new CFFMpegAudioEnc(inst);
    m_pAudioEnc->SetPictureSize(m_fmt.width, m_fmt.height);
    r = m_pAudioEnc->Init(m_fmt.sampleRate, 2);
    if (r != 0)
        return r;
    return m_pMuxer->AddStreams(m_pVideoEnc ? m_pVideoEnc->GetContext() : nullptr, m_pAudioEnc->GetContext());
}

void CEngnMaker::encFree()
{
    delete m_pVideoEnc;
    m_pVideoEnc = nullptr;
    delete m_pAudioEnc;
    m_pAudioEnc = nullptr;
    delete m_pMuxer;  // a muxer not closed drops its unfinished file
    m_pMuxer = nullptr;
    av_frame_free(&m_pAudioFrame);
}

void CEngnMaker::progress()
{
    const long long pos = m_llMakePos.load();
    long long span = m_llVideoEnd > 0 ? m_llLastFrame - m_llStart : m_llTotalEnd - m_llStart;
    int percent = span > 0 ? (int)((pos - m_llStart) * 100 / span) : 100;
    if (percent > 100)
        percent = 100;
    if (percent < 0)
        percent = 0;
    // Progress only ever rises.
    if (pos <= m_llLastProgressPos)
        return;
    m_llLastProgressPos = pos;
    m_nLastPercent = percent;
    m_frame.llTime = pos;
    GetBaseInst()->NotifyEvent(QMA_EVENT_MAKE_PROGRESS, percent, pos, &m_frame, 0);
}

int CEngnMaker::EncVideo(long long pos)
{
    if (m_bFinished || !m_bRunning)
        return 0;
    if (m_llLastFrame <= 0)
        return QMA_ERR_MAKE_EMPTY;
    if (m_bWriteFailed) {
        fail(QMA_ERR_FAILED);
        return QMA_ERR_FAILED;
    }
    if (m_llVideoEnd <= 0) {
        for (int i = 0; i < kAudioOnlyChunks; ++i) {
            if (m_llStart + m_llAudioPos.load() >= m_llTotalEnd)
                return finish(100, m_llMakePos.load());
            m_llMakePos = m_llTotalEnd;  // audio may run to the end
            if (encAudio() != 1)
                break;
        }
        m_llMakePos = m_llStart + m_llAudioPos.load();
        progress();
        return m_bWriteFailed ? (fail(QMA_ERR_FAILED), QMA_ERR_FAILED) : 0;
    }
    int r = encVideo(pos);
    for (int n = 1; pos == -1 && r == 0 && n < 10; ++n)
        r = encVideo(-1);
    if (r == QMA_ERR_END)
        return finish(0, 0);
    if (m_bWriteFailed) {
        fail(QMA_ERR_FAILED);
        return QMA_ERR_FAILED;
    }
    progress();
    return checkStuck() ? QMA_ERR_MAKE_STUCK : 0;
}

int CEngnMaker::encVideo(long long pos)
{
    CBaseInst* inst = GetBaseInst();
    if (pos < 0)
        pos = FramePos(m_llFrameCount);
    if (pos > m_llLastFrame) {
        if (m_bFinished)
            return 0;
        return QMA_ERR_END;
    }
    m_llMakePos = pos;
    inst->m_llCurPos = pos;
    int r;
    qmaFrameTarget target;
    target.width = m_fmt.width;
    target.height = m_fmt.height;
    target.fpsNum = m_fmt.fps.num;
    target.fpsDen = m_fmt.fps.den;
    AVFrame* direct = inst->m_pMovieMng ? inst->m_pMovieMng->DirectFrame(pos, target) : nullptr;
    if (direct) {
        // One decoded picture, unchanged: no upload, composition or read-back.
        direct->pts = pos - m_llStart;
        while ((r = m_pVideoEnc->PushFrame(direct)) == QMA_ERR_RETRY)
            m_pVideoEnc->WaitFree(50);
        av_frame_free(&direct);
        ++m_llDirect;
    } else {
        m_frame.llTime = pos;
        m_frame.nMode = QMA_VIDEO_MODE_EXPORT;
        m_frame.nWidth = m_frame.nPosW = m_fmt.width;
        m_frame.nHeight = m_frame.nPosH = m_fmt.height;
        r = m_pCanvas ? m_pCanvas->UpdateBuffer(&m_frame) : QMA_ERR_STATUS;
        if (r != 0) {
            // Not ready: the same position is tried again on the next call.
            return r;
        }
        m_frame.llTime = pos - m_llStart;
        while ((r = m_pVideoEnc->EncodeVideo(&m_frame)) == QMA_ERR_RETRY)
            m_pVideoEnc->WaitFree(50);
        m_frame.llTime = pos;
        ++m_llComposed;
    }
    if (r != 0)
        qmaCodecWarn(GetObjectName(), __LINE__, "Encoding the frame at %lld returned %d", pos, r);
    ++m_llFrameCount;
    return 0;
}

void CEngnMaker::logFramePaths()
{
    if (m_llDirect + m_llComposed > 0)
        qmaCodecInfo(GetObjectName(), __LINE__, "Frames: %lld straight to the encoder, %lld composed", m_llDirect,
                     m_llComposed);
}

int CEngnMaker::encAudio()
{
    CAutoLock guard(&m_audioLock);
    if (!m_pAudioEnc || !m_pMuxer)
        return QMA_ERR_STATUS;
    if (!m_pAudioFrame) {
        m_pAudioFrame = av_frame_alloc();
        if (!m_pAudioFrame)
            return QMA_ERR_FAILED;
        m_pAudioFrame->format = AV_SAMPLE_FMT_FLTP;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&m_pAudioFrame->ch_layout, &stereo);
        m_pAudioFrame->sample_rate = m_fmt.sampleRate;
        m_pAudioFrame->nb_samples = kChunkFrames;
    }
    const long long audioPos = m_llSamples * 1000 / m_fmt.sampleRate;
    m_llAudioPos = audioPos;
    if (m_llStart + audioPos >= m_llMakePos.load())
        return 0;
    // The movie's sound at the export's clock: audio sample 0 is the export
    // start, as video frame 0 is.
    m_audio.llTime = m_llStart + llround(m_llSamples * 1000.0 / m_fmt.sampleRate);
    m_audio.nSize = kChunkFrames * m_fmt.channels * 4;
    memset(m_audio.pBuff, 0, kChunkBytes);
    CBaseInst* inst = GetBaseInst();
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->FillAudioData(&m_audio);
    float* planes = (float*)m_audio.pBuff;
    if (m_fmt.channels == 1)
        memcpy(planes + kChunkFrames, planes, kChunkFrames * 4);  // mono on both sides
    m_pAudioFrame->data[0] = m_pAudioFrame->extended_data[0] = (uint8_t*)planes;
    m_pAudioFrame->data[1] = m_pAudioFrame->extended_data[1] = (uint8_t*)(planes + kChunkFrames);
    m_pAudioFrame->linesize[0] = kChunkFrames * 4 * 2;
    m_pAudioFrame->nb_samples = kChunkFrames;
    m_pAudioFrame->pts = m_llSamples;
    if (m_pAudioEnc->EncodeFrame(m_pAudioFrame) == 0) {
        AVPacket* pkt = nullptr;
        while (m_pAudioEnc->GetPacket(&pkt) == 0 && pkt)
            if (m_pMuxer->WriteAudioBuff(pkt) != 0)
                m_bWriteFailed = true;
    }
    m_llSamples += kChunkFrames;
    m_llAudioPos = m_llSamples * 1000 / m_fmt.sampleRate;
    return 1;
}

int CEngnMaker::SendPktVideo(AVPacket* pkt)
{
    if (!m_pMuxer || !pkt)
        return QMA_ERR_STATUS;
    if (m_pMuxer->WriteVideoBuff(pkt) != 0)
        m_bWriteFailed = true;
    while (m_llAudioPos.load() < m_llMakePos.load() - m_llStart && !m_bWriteFailed)
        if (encAudio() != 1)
            break;
    return 0;
}

int CEngnMaker::finish(int value, long long llValue)
{
    CBaseInst* inst = GetBaseInst();
    m_bFinished = true;
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Stop();
    int r = 0;
    if (m_pVideoEnc) {
        m_pVideoEnc->EncodeVideo((qmaVideoData*)nullptr);
        if (!m_pVideoEnc->WaitFlushed(10000))
            r = QMA_ERR_FAILED;
        m_pVideoEnc->Uninit();
    }
    // The rest of the sound, up to the end of the movie, and then what the
    // AAC encoder still holds.
    {
        CAutoLock guard(&m_audioLock);
        m_llMakePos = m_llTotalEnd;
    }
    while (m_llStart + m_llAudioPos.load() < m_llTotalEnd && !m_bWriteFailed)
        if (encAudio() != 1)
            break;
    if (m_pAudioEnc && m_pAudioEnc->EncodeFrame(nullptr) == 0) {
        AVPacket* pkt = nullptr;
        while (m_pAudioEnc->GetPacket(&pkt) == 0 && pkt)
            if (m_pMuxer->WriteAudioBuff(pkt) != 0)
                m_bWriteFailed = true;
    }
    if (m_bWriteFailed)
        r = QMA_ERR_FAILED;
    // Only a whole export is closed into place; after a failure the muxer is
    // dropped unclosed, which leaves the target as it was.
    if (m_pMuxer && (r != 0 || m_pMuxer->Close() != 0))
        r = QMA_ERR_FAILED;
    encFree();
    inst->m_nFrameOption = 1;
    inst->m_llCurPos = m_llSavedPos;
    m_bRunning = false;
    qmaCodecInfo(GetObjectName(), __LINE__, "It used % 8d ms.", qmaGetSysTime() - m_nStartTime);
    logFramePaths();
    if (r != 0) {
        inst->NotifyEvent(QMA_EVENT_MAKE_FAILED, r, 0, nullptr, 0);
        return QMA_ERR_FAILED;
    }
    inst->NotifyEvent(QMA_EVENT_MAKE_FINISHED, value, llValue, nullptr, 0);
    return 0;
}

void CEngnMaker::fail(int code)
{
    CBaseInst* inst = GetBaseInst();
    if (!m_bRunning)
        return;
    m_bFinished = true;
    m_bRunning = false;
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Stop();
    encFree();
    inst->m_nFrameOption = 1;
    inst->m_llCurPos = m_llSavedPos;
    qmaCodecError(GetObjectName(), __LINE__, "Export to %s failed: %d", m_strPath.c_str(), code);
    inst->NotifyEvent(QMA_EVENT_MAKE_FAILED, code, 0, nullptr, 0);
}

int CEngnMaker::Stop()
{
    if (!m_bRunning) {
        encFree();
        return 0;
    }
    // A cancel: the unfinished file goes with the muxer, and the target stays
    // as it was.
    CBaseInst* inst = GetBaseInst();
    m_bRunning = false;
    m_bFinished = true;
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Stop();
    encFree();
    inst->m_nFrameOption = 1;
    inst->m_llCurPos = m_llSavedPos;
    qmaCodecInfo(GetObjectName(), __LINE__, "It used % 8d ms.", qmaGetSysTime() - m_nStartTime);
    logFramePaths();
    return 0;
}

bool CEngnMaker::checkStuck()
{
    const long long pos = m_llMakePos.load();
    bool stuck = false;
    if (pos == m_llLastCheck) {
        if (m_nStuckStart == 0)
            m_nStuckStart = qmaGetSysTime() | 1;
        stuck = (float)(qmaGetSysTime() - m_nStuckStart) / 1000.0f >= (float)kStuckSeconds;
    } else {
        m_nStuckStart = 0;
    }
    m_llLastCheck = pos;
    return stuck;
}
