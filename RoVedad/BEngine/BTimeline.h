#pragma once
// The editor's timeline: a Qt object that is also the engine timeline. It
// keeps the playback cursor (on the 30 fps grid), the duration last reported
// and the preview size, and relays the engine's reports as Qt signals on the
// main thread.

#include <QImage>
#include <QObject>

#include "timelineObject/QmTimeline.h"

class BTimeline : public QObject, public qma::QmTimeline {
    Q_OBJECT
    Q_PROPERTY(int trackCount READ trackCount)
public:
    using QObject::QObject;
    ~BTimeline() override;

    // Creates the engine side and registers the engine callbacks. On failure
    // the object's signals stay blocked and the result is false.
    bool Init();

    // Moves the cursor to position (raised to 0, snapped to the frame grid
    // when snap is set), seeks the engine and emits sigCurPos. A move of less
    // than 1 ms does nothing.
    void SetCurPos(double position, bool snap);
    double GetCurPos() const { return m_curPos; }
    // The engine seek; changes neither the cursor nor emits anything.
    virtual bool Seek(long long pos);
    long long GetCurSeekPos() { return CurSeekPos(); }

    void Stop(bool pause);
    void StopMake();

    // Reads the engine duration and emits the duration signals when it changed.
    long long GetDuration();
    void UpdateTimelineWidth() { GetDuration(); }

    // The frame at time, fitted into width x height (0 = the frame's own),
    // as a BGR888 image. False, image untouched, when the engine gives none.
    bool GetImage(long long time, int width, int height, QImage& image);

    virtual void SetPreviewSize(float ratio, int height);

    // Number of tracks (the engine list less its reserved first slot).
    int trackCount() { return TrackCount() > 0 ? TrackCount() - 1 : 0; }

signals:
    void sigEnginePlayTime(long long pos);
    void sigEnginePlayStopped();
    void sigEnginePlayEOF();
    void sigEnginePreviewEOF();

    void sigCurPos(long long pos);
    void sigCurPlayPos(long long pos);
    void sigPlayStoped();
    void sigPlayEOF();
    void sigStateChanged(qma::QmTimelineState state);
    void sigCurMakePos(long long llPos, int nProgress);
    void sigMakeDone();
    void sigMakeStop();
    void sigClipThumb(void* item);
    void sigUpendProgress(int percent);
    void sigUpendFail();
    void sigTexureUpdate();
    void sigDurationChanged(long long duration);
    void sigTimelineDurationChanged(long long duration);

private slots:
    void OnEnginePlayTime(long long pos);
    void OnEnginePlayStopped();
    void OnEnginePlayEOF();
    void OnEnginePlayCanceled() { emit sigPlayStoped(); }
    void OnEngineMakeProgress(long long llPos, int nProgress) { emit sigCurMakePos(llPos, nProgress); }
    void OnStateChange(qma::QmTimelineState state) { emit sigStateChanged(state); }
    void OnEngineMakeDone() { emit sigMakeDone(); }
    void OnClipThumb(void* item) { emit sigClipThumb(item); }

private:
    double m_curPos = 0;
    long long m_lastDuration = 0;
    float m_previewRatio = 0;
    int m_previewHeight = 0;
};
