// The small preview pane (250 x 156) of the release dialog. It shows either
// a still picture (the export's cover while it runs, a work's cover.jpg) or
// the engine manager's main timeline played through a CQmPreviewWidget,
// with a play button, a time label and the way into full screen
// (BExportPreviewFullScreenWidget).
//
// Export mode: the cover shows until the export has finished
// (OnExportingStatusChanged(false)); then the main timeline, which is what
// was exported, plays. Start-page mode (a work opened from the works list):
// the exported file is put as one clip at 0 on track 1 of the main timeline
// (the track made when missing) and played from there; the clip is always
// removed again, the track only when the pane made it.
//
// The pane changes the main timeline's render size, speed and cursor;
// ReadyToMainEditPage brings them back, the destructor only the speed.
// GUI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "KvRecords.h"
#include "QmEngine.h"

class BClip;
class BExportPreviewFullScreenWidget;
class BTimeline;
class BTrack;
class CQmPreviewWidget;
class QLabel;
class QPushButton;

class BExportPreviewWidget : public QWidget {
    Q_OBJECT
public:
    BExportPreviewWidget(const QString& worksFolder, const QString& videoPath, const QImage& coverImage,
                         bool fromStartPage, QWidget* parent = nullptr);
    ~BExportPreviewWidget() override;

    void ReadyToCoverPage();
    void ReadyToMainEditPage();
    void SetPreviewVideoMode();
    void SetPreviewCoverMode(const QString& coverPath);

    // The description of a media file as the media bin would give it.
    static AssetItemInfo GetItemInfo(const QString& path);

    bool isVideoReady() const { return m_videoReady; }
    bool isPlaying() const { return m_playing; }
    bool isVideoShown() const { return m_videoShown; }
    bool isFullScreen() const { return m_fullScreen; }
    long long position() const { return m_position; }
    float aspect() const { return m_aspect; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* coverLabel() const { return m_coverLabel; }
    QPushButton* playButton() const { return m_playBtn; }
    QPushButton* fullScreenButton() const { return m_fullScreenBtn; }
    CQmPreviewWidget* surface() const { return m_preview; }
    BExportPreviewFullScreenWidget* fullScreenWidget() const { return m_fullScreenWidget; }
    QPointer<BClip> insertedClip() const { return m_clip; }

public slots:
    void OnExportingStatusChanged(bool exporting);
    void OnPlayBtnClicked();
    void OnNormalBtnClicked();
    void OnFullScreenBtnClicked();
    void SeekLastTime();
    void SeekNextTime();
    void OnCurrentTimeChangedByTimeline(qint64 ms);
    void OnPlayStopedByTimeline();
    void OnPlayFinishedByTimeline();
    void OnPlayingByTimeline();
    void OnTimelineStateChanged(qma::QmTimelineState state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitForm();
    void InitPreviewModeFromStartPage(const QString& videoPath, const QString& coverPath);
    void PreviewCoverImage();
    void UpdateCurrentTime();
    // Refreshes the duration and picks the label's format and geometry.
    QString timeFormat();
    // Steps one 30 fps frame back (-1) or forward (+1).
    void stepFrame(int direction);
    void showCoverPicture(const QImage& picture);
    QImage fitted(const QImage& image) const;

    QPushButton* m_fullScreenBtn = nullptr;
    QPushButton* m_playBtn = nullptr;
    QLabel* m_timeLabel = nullptr;
    CQmPreviewWidget* m_preview = nullptr;
    QLabel* m_coverLabel = nullptr;
    BExportPreviewFullScreenWidget* m_fullScreenWidget = nullptr;
    bool m_fullScreen = false;
    bool m_fromStartPage = false;
    bool m_videoReady = false;
    bool m_playing = false;
    bool m_coverPage = false;
    bool m_videoShown = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    float m_savedSpeed = 1.0f;
    QString m_coverPath;
    QString m_videoPath;
    QImage m_coverImage;
    float m_mainPreviewRatio = 1.7777778f;
    int m_mainPreviewHeight = 141;
    qint64 m_savedSeekPos = 0;
    float m_aspect = 1.6025641f;
    bool m_trackCreated = false;
    QPointer<BTimeline> m_timeline;
    QPointer<BTrack> m_track;
    QPointer<BClip> m_clip;
};
