// A compact player for one media file in which the user previews the file
// and picks a time range of it. It plays through the engine on a temporary
// timeline of its own (made current while the player lives) with the whole
// file as one clip from time 0; the chosen range steers seeks, the playback
// start and the stop at the out point. Under the picture: the times, the play
// button, a speed menu (material window only) and the trim strip.
//
// Times are microseconds; engine calls take milliseconds (value / 1000).
// Calling order of an opener: construct; write the public members;
// LoadPreviewTimeLine; when true, setDataInit and show; read mTrimIn and
// mTrimOut on confirmation; SetTimeLineStop when the window closes; destroy.
// GUI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "KvPreviewClipWidget.h"
#include "KvRecords.h"

class BClip;
class BTimeline;
class BTrack;
class CQmPreviewWidget;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

enum BPreviewBizType {
    previewBizTypeMaterial = 0,  // storyline material preview window
    previewBizTypeShot = 1,      // storyline shot edit dialog
    previewBizTypeReplace = 2,   // replace-material dialog
};

class BPreviewPlayerWidget : public QWidget {
    Q_OBJECT
public:
    BPreviewPlayerWidget(BPreviewBizType type, QWidget* parent = nullptr);
    // Stops, removes the clip and the track, makes the main timeline current
    // again and deletes the temporary timeline.
    ~BPreviewPlayerWidget() override;

    bool LoadPreviewTimeLine();
    void setDataInit();
    void SetTimeLineStop();
    AssetItemInfo GetItemInfo(const QString& path, AssetItemType type);

    // Written by the opener before loading.
    QString mSrcPath;
    QString mCoverPath;
    AssetItemType mAssetItemType = assetItemTypeLocalVideo;
    BPreviewMaterialSource mMaterialSource = previewMaterialSourceNone;
    QString mDisplayName;
    bool mDurationLock = false;
    int64_t mTrimIn = 0;
    int64_t mTrimOut = 0;
    // Read by the opener.
    int64_t mDuration = 0;
    int64_t mClipSelectedDuration = 0;

    // For the opener's layout and the tests.
    QPointer<BTimeline> PreviewTimeline() const { return mTimeline; }
    CQmPreviewWidget* PreviewWidget() const { return mPlayerPreviewWidget; }
    KvPreviewClipWidget* ClipWidget() const { return mClipWidget; }
    BPreviewNeedleWidget* Needle() const { return mNeedle; }
    QPushButton* PlayButton() const { return mPlayBtn; }
    QLabel* CurrentTimeLabel() const { return mCurTimeLabel; }
    QMenu* SpeedMenu() const { return mSpeedMenu; }
    bool IsPlaying() const { return mIsPlaying; }
    int64_t CurrentPos() const { return mCurrentPos; }

signals:
    void PreviewClipTimeChanged();

public slots:
    void OnPlayBtn();
    void onSpeedActionClicked();
    void OnSelectRangeChanged(int needleX, int startX, int endX, int totalWidth, const BPreviewOperation& operation);
    void OnNeedlePositionChanged(int needleX, int startX, int endX, const BPreviewOperation& operation);
    void OnImgThumbnailChanged(const int& posx);
    void NotifyPlaybackTimelinePosition(long long position);
    void NotifyPlaybackStopped();
    void NotifyPlaybackEOF();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitUi();
    void InitShortcut();
    void OnPlayButtonClicked();
    void OnNeedleReleased();
    void UpdateNeedlePosByTime(int64_t time, bool show);
    void SetPlayingLook(bool playing);
    // Seeks to a strip time (a hair before the end when it is the end).
    void SeekToUs(int64_t time);
    void PlayFromCurrent();
    const char* OpenFrom(bool playEvent) const;

    BPreviewBizType mBizType;
    int mWidth = 448;
    int mPreviewHeight = 230;
    bool mIsPlaying = false;
    int64_t mCurrentPos = 0;
    QPointer<BTimeline> mTimeline;
    QPointer<BTrack> mPreviewTrack;
    QPointer<BClip> mPreviewClip;
    CQmPreviewWidget* mPlayerPreviewWidget = nullptr;
    QLabel* mCurTimeLabel = nullptr;
    QLabel* mTotalTimeLabel = nullptr;
    QPushButton* mPlayBtn = nullptr;
    QStackedWidget* mSpeedStack = nullptr;
    QWidget* mSpeedPage1 = nullptr;
    QWidget* mSpeedPage2 = nullptr;
    QMenu* mSpeedMenu = nullptr;
    QPushButton* mSpeedBtn = nullptr;
    QPushButton* mSpeedLabel = nullptr;
    QWidget* mTimelineWidget = nullptr;
    BPreviewTrackWidget* mTrackWidget = nullptr;
    KvPreviewClipWidget* mClipWidget = nullptr;
    BPreviewNeedleWidget* mNeedle = nullptr;
};
