// Real-time playback of the engine's movie. A worker thread feeds the
// movie's mixed audio to the audio output (whose queue holds it to real
// time); the host polls the play clock (GetPlayTime) on its rendering thread
// and renders the movie at each position it returns.
#pragma once

#include <atomic>

#include "base/CBaseObject.h"
#include "qmaCoreApi.h"
#include "thread/CThreadWork.h"

class CAudioQueueRender;

class CEngnPreview : public CBaseObject, public CThreadFunc {
public:
    explicit CEngnPreview(CBaseInst* inst);
    ~CEngnPreview() override;

    // Starts or restarts playback at the instance's current position. 0, or
    // QMA_ERR_FAILED when the audio output cannot take the movie's format
    // (nothing plays then).
    virtual int Play();
    // Pauses the worker, stops the movie's tracks and flushes the output. 0;
    // QMA_ERR_STATUS before the first Play.
    virtual int Stop();
    // Moves playback to pos (ms) and keeps or starts playing; sends the
    // play-position event with value -1. 0; QMA_ERR_STATUS before Play.
    virtual int Seek(long long pos);
    // The movie position (ms) to render now, or -1 when no frame is due.
    virtual long long GetPlayTime();
    virtual bool IsPlaying();
    // 290: toggles pause; data (int*) receives 1 when playing afterwards.
    virtual int SetParam(int id, int value, long long llValue, void* data);
    // 290: *value = 1 while playing.
    virtual int GetParam(int id, int* value, long long* llValue, void* data);

    int OnWorkItem() override;

    CAudioQueueRender* GetAudioOut() const { return m_pAudio; }
    // Audio output to use on the first Play (tests use a null sink). Taken
    // over by the controller.
    void SetAudioOut(CAudioQueueRender* out);

protected:
    virtual void resetParam(long long pos);
    virtual int rendAudio();

private:
    void pauseWorker();

    CThreadWork* m_pThread = nullptr;
    CMutexLock m_lock;
    std::atomic<int> m_nStartTime{0};
    std::atomic<long long> m_llBasePos{0};
    std::atomic<long long> m_llFrameTime{0};
    CAudioQueueRender* m_pAudio = nullptr;
    qmaAudioData m_audio;
    long long m_llBytesSent = 0;
    int m_nBytesPerSec = 0;
    bool m_bPlayed = false;
};
