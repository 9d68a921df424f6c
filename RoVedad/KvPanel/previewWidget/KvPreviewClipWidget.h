// The trim strip under the trim-preview player: the clip widget stacks the
// thumbnail row and, above it, the handle widget with the in and out handles;
// the needle (play-head) is a child of the clip widget drawn above both; the
// clip widget sits in a track widget.
//
// Free handles (lock off): the whole source lies over the strip width, the
// 4 px handles mark the in and out points, a click between them seeks, and
// dragging the selection out of the strip drags the chosen segment. Fixed
// length (lock on): a window over the middle half of the strip, 0 px handles,
// and the thumbnail row scrolls beneath it. Strip positions are axis pixels:
// time t lies at t x pixPerMsec (BPreviewManager), its column at that + 4.
#pragma once

#include <QFrame>
#include <QImage>
#include <QMetaType>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "KvRecords.h"

class BPreviewThumbListWidget;
class QMimeData;

enum BPreviewOperation {
    previewOperationSeek = 0,
    previewOperationInMoving = 1,
    previewOperationOutMoving = 2,
    previewOperationInReleased = 3,
    previewOperationOutReleased = 4,
    previewOperationNeedleMoving = 5,
    previewOperationRangeChanged = 7,
};

// Where the player's material came from; carried in the drag payload.
enum BPreviewMaterialSource {
    previewMaterialSourceNone = 0,
    previewMaterialSource1 = 1,
    previewMaterialSource2 = 2,
    previewMaterialSource3 = 3,
    previewMaterialSourceShot = 4,
    previewMaterialSourceReplace = 5,
};

// The chosen segment, as a drop receives it.
struct BPreviewSegment {
    QString filePath;
    int64_t trimIn = 0;   // microseconds
    int64_t trimOut = 0;  // microseconds
    QString displayName;
    BPreviewMaterialSource materialSource = previewMaterialSourceNone;
};
Q_DECLARE_METATYPE(BPreviewSegment)
Q_DECLARE_METATYPE(BPreviewOperation)

class BPreviewHandWidget : public QWidget {
    Q_OBJECT
public:
    // The MIME format of a dragged segment.
    static const char* const kMimeFormat;

    explicit BPreviewHandWidget(QWidget* parent = nullptr);

    void setWidgetWidth(const int& width);
    void setAssetItemType(AssetItemType type) { mAssetItemType = type; }
    void setDurationLock(const bool& lock) { mDurationLock = lock; }
    void setMaterialSource(BPreviewMaterialSource source) { mSegment.materialSource = source; }
    void setFilePath(const QString& path) { mSegment.filePath = path; }
    void setDuration(const int64_t& duration) { mDuration = duration; }
    void setTrimInAndTrimOut(const int64_t& trimIn, const int64_t& trimOut);
    void setDisplayName(const QString& name) { mSegment.displayName = name; }
    void setCurThumbnail(const QImage& image) { mCurThumbnail = image; }
    void setInit();

    // The segment of a drop: true only for a payload this process made and
    // whose drag is still running; anything else is refused.
    static bool SegmentFromMime(const QMimeData* mime, BPreviewSegment* segment);

    int curInX() const { return mCurInX; }
    int curOutX() const { return mCurOutX; }
    int handleWidth() const { return mHandleWidth; }
    const BPreviewSegment& segment() const { return mSegment; }
    const QImage& curThumbnail() const { return mCurThumbnail; }

signals:
    void sigNeedlePositionChanged(int needlePositionX, int startTime, int endTime, const BPreviewOperation& operation);
    void sigImgThumbnailChanged(const int& posx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Target { TargetNone, TargetLeft, TargetRight, TargetElsewhere };
    QRect LeftHandleRect() const { return QRect(mCurInX, 11, mHandleWidth, mHandleHeight); }
    QRect RightHandleRect() const { return QRect(mCurOutX, 11, mHandleWidth, mHandleHeight); }
    bool IsStill() const { return mAssetItemType == assetItemTypeLocalImage; }
    void StartDrag();

    int mWidgetWidth = 0;
    AssetItemType mAssetItemType = assetItemTypeLocalVideo;
    bool mDurationLock = false;
    int64_t mDuration = 0;
    int64_t mTrimIn = 0;
    int64_t mTrimOut = 0;
    int mCurInX = 0;
    int mCurOutX = 0;
    int mHandleWidth = 4;
    int mHandleHeight = 28;
    Target mTarget = TargetNone;
    bool mPressed = false;
    QPoint mPressPoint;
    int mPressGlobalX = 0;
    int mPressInX = 0;
    int mPressOutX = 0;
    QImage mCurThumbnail;
    QPixmap mLeftImage;
    QPixmap mRightImage;
    BPreviewSegment mSegment;
};

class BPreviewNeedleWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPreviewNeedleWidget(QWidget* parent = nullptr);

    // Both move the needle and show it.
    virtual void move(int x, int y);
    virtual void move(const QPoint& point);

signals:
    void sigNeedlePositionChanged(int position, int startTime, int endTime, const BPreviewOperation& operation);
    void sigPlayStateRecover();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int mPressX = 0;
    int mPressGlobalX = 0;
};

class BPreviewTrackWidget : public QFrame {
    Q_OBJECT
public:
    explicit BPreviewTrackWidget(QWidget* parent = nullptr) : QFrame(parent) {}
    // Makes the track the widget's parent.
    void addClipWidget(QWidget* widget, const bool& unused);
};

class KvPreviewClipWidget : public QWidget {
    Q_OBJECT
public:
    explicit KvPreviewClipWidget(QWidget* parent = nullptr);

    // Computes the scale and initialises the handles and the thumbnails.
    void setInit();

    int mWidgetWidth = 0;
    AssetItemType mAssetItemType = assetItemTypeLocalVideo;
    QString mFilePath;
    int64_t mDuration = 1;
    int64_t mTrimIn = 0;
    int64_t mTrimOut = 0;
    bool mDurationLock = false;

    BPreviewHandWidget* handWidget() const { return mHandWidget; }
    BPreviewThumbListWidget* thumbList() const { return mThumbList; }
    int totalWidth() const { return mTotalWidth; }

signals:
    void sigSelectRangeChanged(int needleX, int startX, int endX, int totalWidth, const BPreviewOperation& operation);
    void sigImgThumbnailChanged(const int& posx);

public slots:
    void OnNeedlePositionChanged(int needleX, int startX, int endX, const BPreviewOperation& operation);
    void OnSelectRangeChanged(int needleX, int startX, int endX, int unused);

private:
    BPreviewThumbListWidget* mThumbList = nullptr;
    BPreviewHandWidget* mHandWidget = nullptr;
    int mTotalWidth = 0;
    bool mConnected = false;
};
