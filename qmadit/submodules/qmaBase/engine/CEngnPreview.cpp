#include "engine/CEngnPreview.h"

#include <cstdlib>
#include <cstring>

#include "base/CBaseInst.h"
#include "codec/qmaCodecLog.h"
#include "movie/CMovieMng.h"
#include "os/qmaOS.h"
#include "output/CAudioQueueRender.h"

namespace {
const int kChunkBytes = 32768;  // 1024 frames of up to eight float channels
}

CEngnPreview::CEngnPreview(CBaseInst* inst) : CBaseObject(inst), m_lock(inst)
{
    SetObjectName("CEngnPreview");
    memset(&m_audio, 0, sizeof(m_audio));
    m_audio.pBuff = calloc(1, kChunkBytes);
}

CEngnPreview::~CEngnPreview()
{
    if (m_pAudio)
        m_pAudio->Interrupt(true);
    if (m_pThread) {
        m_pThread->Stop();
        delete m_pThread;
    }
    delete m_pAudio;
    free(m_audio.pBuff);
}

void CEngnPreview::SetAudioOut(CAudioQueueRender* out)
{
    if (m_pAudio == out)
        return;
    delete m_pAudio;
    m_pAudio = out;
}

void CEngnPreview::resetParam(long long pos)
{
    CBaseInst* inst = GetBaseInst();
    m_nStartTime = qmaGetSysTime();
    m_llBasePos = pos;
    m_llFrameTime = pos;
    inst->m_nRenderedFrames = 0;
    m_llBytesSent = 0;
    m_audio.nSampleRate = inst->m_nSampleRate;
    m_audio.nChannels = inst->m_nChannels;
    m_nBytesPerSec = inst->m_nSampleRate * inst->m_nChannels * 4;
}

// Pauses the worker even while it waits inside the audio output: the output
// is interrupted first so its wait returns and the pass can end.
void CEngnPreview::pauseWorker()
{
    if (!m_pThread)
        return;
    if (m_pAudio)
        m_pAudio->Interrupt(true);
    m_pThread->Pause();
    if (m_pAudio)
        m_pAudio->Interrupt(false);
}

int CEngnPreview::Play()
{
    CBaseInst* inst = GetBaseInst();
    const int ch = inst->m_nChannels;
    if (ch < 1 || ch > 8 || inst->m_nSampleRate <= 0) {
        qmaCodecError(GetObjectName(), __LINE__, "Playback cannot take %d channels at %d Hz", ch, inst->m_nSampleRate);
        return QMA_ERR_FAILED;
    }
    if (!m_pThread) {
        m_pThread = new CThreadWork(inst);
        m_pThread->SetOwner(GetObjectName());
        m_pThread->SetWorkProc(this, &CThreadFunc::OnWork);
    } else {
        pauseWorker();
    }
    resetParam(inst->m_llCurPos.load());
    if (inst->m_nFrameDuration <= 1)
        inst->m_nFrameDuration = 40000;
    if (!m_pAudio)
        m_pAudio = new CAudioQueueRender(inst);
    m_pAudio->ResetPlaytime(m_llFrameTime.load());
    if (m_pAudio->Init(inst->m_nSampleRate, ch) != 0)
        return QMA_ERR_FAILED;
    m_pAudio->Play();
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Play(m_llFrameTime.load());
    m_bPlayed = true;
    m_pThread->Start();
    return 0;
}

int CEngnPreview::Stop()
{
    if (!m_bPlayed || !m_pThread)
        return QMA_ERR_STATUS;
    pauseWorker();
    CBaseInst* inst = GetBaseInst();
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Stop();
    if (m_pAudio)
        m_pAudio->Flush();
    return 0;
}

int CEngnPreview::Seek(long long pos)
{
    if (!m_bPlayed || !m_pThread)
        return QMA_ERR_STATUS;
    pauseWorker();
    CBaseInst* inst = GetBaseInst();
    {
        CAutoLock guard(&m_lock);
        inst->m_llCurPos = pos;
        resetParam(pos);
    }
    if (m_pAudio) {
        m_pAudio->Flush();
        m_pAudio->ResetPlaytime(pos);
        // A seek resumes a paused playback: the output plays again too.
        m_pAudio->Play();
    }
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->Play(m_llFrameTime.load());
    inst->NotifyEvent(QMA_EVENT_PLAY_POS, -1, 0, nullptr, -1);
    m_pThread->Start();
    return 0;
}

long long CEngnPreview::GetPlayTime()
{
    CBaseInst* inst = GetBaseInst();
    if (inst->m_nRenderedFrames.load() < 2)
        return m_llFrameTime.load();
    if (!IsPlaying())
        return m_llFrameTime.load();
    if (inst->m_nFrameDuration < 1000)
        inst->m_nFrameDuration = 40000;
    const long long t =
        m_llBasePos.load() + (long long)((double)(qmaGetSysTime() - m_nStartTime.load()) * inst->m_dPlaySpeed);
    long long frame = m_llFrameTime.load();
    if (t < frame)
        return -1;
    inst->m_llCurPos = t;
    const int rate = (int)inst->m_fClockRate;
    long long step = inst->m_nFrameDuration / 1000;
    if (rate > 0 && 1000 / rate < step)
        step = 1000 / rate;
    if (step < 1)
        step = 1;
    frame += ((t - frame) / step + 1) * step;
    m_llFrameTime = frame;
    return t;
}

bool CEngnPreview::IsPlaying() { return m_pThread && m_pThread->GetStatus() == CThreadWork::kRunning; }

int CEngnPreview::SetParam(int id, int value, long long llValue, void* data)
{
    (void)value;
    (void)llValue;
    if (id != QMA_MPARAM_PAUSE || !m_pThread)
        return 0;
    if (IsPlaying()) {
        pauseWorker();
        if (m_pAudio)
            m_pAudio->Pause();
    } else {
        m_pThread->Start();
        if (m_pAudio)
            m_pAudio->Play();
    }
    if (data)
        *static_cast<int*>(data) = IsPlaying() ? 1 : 0;
    return 0;
}

int CEngnPreview::GetParam(int id, int* value, long long* llValue, void* data)
{
    (void)llValue;
    (void)data;
    if (id == QMA_MPARAM_PAUSE && value)
        *value = IsPlaying() ? 1 : 0;
    return 0;
}

int CEngnPreview::OnWorkItem()
{
    CBaseInst* inst = GetBaseInst();
    if (inst->m_nRenderedFrames.load() < 2) {
        qmaSleep(2000);
        return 0;
    }
    rendAudio();
    if (m_llFrameTime.load() >= inst->m_llMovieDur.load()) {
        inst->NotifyEvent(QMA_EVENT_PLAY_POS, 0, -1, nullptr, 0);
        qmaSleep(2000);
    }
    return 0;
}

int CEngnPreview::rendAudio()
{
    if (!m_pAudio || m_nBytesPerSec <= 0)
        return 0;
    CBaseInst* inst = GetBaseInst();
    m_audio.llTime =
        m_llBasePos.load() + (long long)((double)m_llBytesSent * inst->m_dPlaySpeed * 1000.0 / m_nBytesPerSec);
    const int size = m_audio.nChannels * 4096;
    m_audio.nSize = size;
    memset(m_audio.pBuff, 0, (size_t)size);
    if (inst->m_pMovieMng)
        inst->m_pMovieMng->FillAudioData(&m_audio);
    m_llBytesSent += size;
    return m_pAudio->Render((unsigned char*)m_audio.pBuff, size, m_audio.llTime);
}
