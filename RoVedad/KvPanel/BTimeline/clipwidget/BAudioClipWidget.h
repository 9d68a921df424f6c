// The clip widget of audio clips, and the base of the video clip widget: a
// waveform drawn as bars from the bottom edge, one sample per pixel of the
// whole source at the current zoom, scaled by the clip's volume (constant
// or key-framed), shaped by its fades, coloured by loudness band and
// mirrored for reversed clips.
//
// The samples come from the clip's BThumbRender on the waveform pool
// (purpose 0 of BTimelineSingle). The GUI thread hands each job its inputs
// (zoom, source duration) and the renderer by shared ownership, so a job
// never reads the model clip. A widget whose clip lies outside the visible
// range queues nothing. Destroying the widget, or its clip going away
// (OnClear), cancels the renderer and waits for the running job, which
// returns as soon as the decoder sees the stop flag.
#pragma once

#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

#include "BClipWidget.h"
#include "QmMediaUtil.h"

class BThumbRender;
class BAudioClipWidgetRunnable;

class BAudioClipWidget : public BClipWidget {
    Q_OBJECT
public:
    BAudioClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);
    ~BAudioClipWidget() override;

    void StartThread();
    bool GetAudioThumbQuit() const { return m_quit.load(); }
    std::shared_ptr<BThumbRender> ThumbRender() const { return m_thumbRender; }
    // A copy of the samples shown and the zoom they were made at (tests).
    std::vector<double> WaveData(double* pixPerMs = nullptr, double* peak = nullptr);
    int WaveHeight() const { return m_waveHeight; }

public slots:
    void RefreshClipThumb() override;
    void OnRefreshClipThumb() override;
    virtual void OnTimeRangeChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void CancelJobs() override;
    // The background and the waveform inside the update region.
    void paintAudioThumb(QPaintEvent* event, QPainter* painter);
    // Whether the clip meets the visible time range of the main timeline.
    bool IsInVisibleRange() const;
    // The source's length in ms.
    long long SourceDuration() const;
    void InitAudioConnects();
    void DisAudioConnects();

    qma::QmMediaInfo m_mediaInfo;
    std::shared_ptr<BThumbRender> m_thumbRender;

private:
    void InitThumbnail();
    void GetAudioWavePixData();

    double m_peakValue = 0;
    int m_waveHeight = 24;
    int m_warnHeight = 15;
    int m_clipHeight = 21;
    std::atomic<bool> m_waveValid{false};
    std::atomic<bool> m_quit{false};
    std::atomic<double> m_dataPixPerMs{0};
    std::atomic<long long> m_duration{0};
    std::atomic<long long> m_dataDuration{0};
    // Inputs of the next job, set on the GUI thread.
    std::atomic<double> m_inputPixPerMs{0};
    std::vector<double> m_waveData;
    std::vector<double> m_workData;
    QMutex m_mutex;
    BAudioClipWidgetRunnable* m_runnable = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
