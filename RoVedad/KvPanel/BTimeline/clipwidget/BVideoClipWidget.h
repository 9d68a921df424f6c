// The clip widget of video clips: the audio widget's waveform as a 14-pixel
// strip along the bottom and a strip of 60 x 42 thumbnails along the top,
// one per 60 pixels of timeline at the current zoom, for the visible part
// of the clip only. The strip is built on the thumbnail pool (purpose 1 of
// BTimelineSingle) from inputs the GUI thread hands over (zoom, visible
// range, in/out points and trim-in), so a job never reads the model clip.
// The painter never waits for a job: while one holds the strip it draws the
// last strip it drew.
#pragma once

#include <QImage>
#include <QRectF>

#include "BAudioClipWidget.h"

class BVideoClipWidgetRunnable;

class BVideoClipWidget : public BAudioClipWidget {
    Q_OBJECT
public:
    BVideoClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);
    ~BVideoClipWidget() override;

    void StartThread();
    bool GetVideoThumbQuit() const { return m_videoQuit.load(); }
    // A copy of the strip and the source range it starts at (tests).
    QImage Strip(long long* start = nullptr, double* pixPerMs = nullptr);

signals:
    void sigRepaintThumb();

public slots:
    void OnRefreshClipThumb() override;
    void OnTimeRangeChange() override;
    void OnVideoThumbReady(void* media);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void CancelJobs() override;

private:
    struct Inputs {
        double pixPerMs = 0;
        long long visibleStart = 0, visibleEnd = 0;
        long long inPoint = 0, outPoint = 0, trimIn = 0;
    };
    void InitVideoConnects();
    void DisVideoConnects();
    void UpdateThumb();

    std::atomic<bool> m_videoQuit{false};
    std::atomic<double> m_stripPixPerMs{0};
    long long m_stripStart = 0;
    long long m_stripEnd = 0;
    long long m_visibleStart = 0;
    long long m_visibleEnd = 0;
    QImage m_strip;
    QMutex m_videoMutex;
    std::atomic<bool> m_forceRefresh{false};
    BVideoClipWidgetRunnable* m_videoRunnable = nullptr;
    QRectF m_lastTarget;
    QRectF m_lastSource;
    QImage m_lastStrip;
    QMutex m_inputMutex;
    Inputs m_inputs;
    QList<QMetaObject::Connection> m_videoConnections;
};
