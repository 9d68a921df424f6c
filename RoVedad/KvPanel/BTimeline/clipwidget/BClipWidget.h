// The on-screen body of one model clip on a track row. It owns its clip:
// deleting the widget deletes the clip (and its engine item), and a clip
// destroyed elsewhere makes the widget schedule its own deletion. It places
// itself from the clip's in and out points and the current timeline's zoom,
// keeps the hover, moving and selection state (the selection is the clip's
// "selected" datum), paints the layers every kind shares (label, key frames,
// marks, trim handles, veil, frame) and answers the hit tests the track list
// uses. Its draft JSON is the clip's own record (BDraftClip), with the keys
// of converted old drafts read here.
//
// The kinds (video, audio, caption ...) derive from it; a kind without a
// class of its own uses this one. GUI thread only.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <cstdint>

#include "BAssetInfo.h"

class BClip;
class BTimelineWidgetConfig;
class QPainter;

class BClipWidget : public QFrame {
    Q_OBJECT
public:
    // parent: the track row; clip: alive at construction.
    BClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);
    ~BClipWidget() override;

    // ---- identity
    QPointer<BClip> GetClip() const { return m_clip; }
    long long GetClipId() const;
    BAssetInfo& AssetInfo() { return m_assetInfo; }
    // The kind read from the clip at construction.
    int Type() const { return m_clipType; }
    int GetTrackIndex() const;
    // The asset's display name, or its item name when that is empty.
    virtual QString displayName() const;
    // The shared timeline state, asked for through sigGetConfigPointer; null
    // when nobody answers.
    BTimelineWidgetConfig* Config();

    // ---- state flags
    void SetHovered(bool hovered) { m_hovered = hovered; }
    bool GetHovered() const { return m_hovered; }
    void SetIsMoving(bool moving) { m_isMoving = moving; }
    bool GetIsMoving() const { return m_isMoving; }
    void SetSelectUIFlag(bool on) { m_selectUIFlag = on; }
    bool GetSelectUIFlag() const { return m_selectUIFlag; }
    // The clip's "selected" datum; false without a clip.
    bool GetSelected() const;

    // ---- selection
    virtual void SetSelected(bool select);
    // Selects the widget when its clip's id (the full 64 bits) is in ids;
    // never deselects.
    void SetSelected(const QSet<long long>* ids);

    // ---- geometry
    // x = qRound64(in x zoom), right edge qRound64(out x zoom) included,
    // y = 4, height = the row's "trackHeight" - 8.
    virtual void UpdateGeo();
    double GetLeftPoint() const;
    double GetRightPoint() const;
    // One frame (1000/30 ms) in pixels, rounded up.
    int GetMinimumWidth() const;
    // 10 from 11 pixels wide on, else 2.
    int GetProperHandleWidth() const;

    // ---- neighbours and order
    // The engine neighbours of the clip on its track (null at the ends).
    QPointer<BClip> preClip() const;
    QPointer<BClip> nextClip() const;
    // Raises the widget unless a neighbour is a transition.
    virtual void raise();
    // w with every clip joined to it through transitions, from the row's
    // widgets in timeline order; sorted like SortList.
    static QList<QPointer<BClipWidget>> GetConnectClipWidgt(QList<QPointer<BClipWidget>> list, QPointer<BClipWidget> w);
    // Track index descending, then in point; a transition after the clip it
    // follows. Entries without a live clip are dropped first.
    static void SortList(QList<QPointer<BClipWidget>>& list);
    // Track index ascending, then in point; dead entries dropped first.
    static void SortList2(QList<QPointer<BClipWidget>>& list);
    // SortList's order, then each transition one place later.
    static void SortListSwitchBack(QList<QPointer<BClipWidget>>& list);
    bool operator==(const BClipWidget& other) const;

    // ---- clip properties
    bool IsSpeeded() const;
    bool HasKeyFrame() const;
    bool IsRotated() const;
    void SetDenoiseLevel(int level);
    int GetDenosieLevel() const;
    bool ResumeAudio();
    QString OriginSrcFile() const;

    // ---- marks (times in the clip's source, ms)
    QSet<long long> GetMarkSet() const;
    void DeleteMarkPoint(long long time);
    void ClearMarkPoint();

    // ---- draft JSON
    // The clip's draft record; empty without a clip.
    virtual QJsonObject toJson();
    // Restores the clip from obj; 0 when nothing was recorded in errors.
    virtual int fromJson(QJsonObject& obj, QJsonObject& errors);
    static void AddDBVolumeTag(QJsonObject& obj);
    // The record a missing-source clip keeps for when its file comes back
    // (a pasted copy takes the copied clip's).
    void SetLastJson(const QJsonObject& obj) { m_lastJson = obj; }

    // ---- painting and hit zones
    void setPaintRadius(QPainter* painter);
    void paintEventBackGround(QPainter* painter);
    virtual QColor BackgroundColor() const;
    QCursor getCursor();
    bool IsCurSorInLeftTrimHand();
    bool IsCurSorInRightTrimHand();
    bool IsMouseInKeyFrameRect(const QPoint& point, long long& time);
    long long mouseUnderMarkPoint();

    // ---- deletion and parenting
    // Announces a deselection when selected, then schedules the deletion.
    virtual void deleteLater();
    virtual void setParent(QWidget* parent);

public slots:
    virtual void RefreshClipThumb() {}
    virtual void OnRefreshClipThumb() {}
    void slot_timelineConfig_movingClipWidgetChanged();
    void slot_timeline_seekTimeChange(double);
    void OnClear();

signals:
    // Emitted at the end of the clip widget's destructor.
    void sigClipWidgetDying(BClipWidget* widget);
    void sigSelectedChange(bool select);
    void sigUpdateViewBound();
    void sigUpendVideo(bool bUpend);
    void sigUpdateTrackWidgets();
    void sigGetBortherClipWidget(QList<QPointer<BClipWidget>>& list);
    void sigKeyFrameDeleteActionTriggered(BClip* clip, int64_t timeStamp);
    void sigKeyFrameDeleteAllActionTriggered(BClip* clip);
    void sigSeekTimeline(int64_t time);
    void sigExitPreview();
    void sigTryGetMultiSelectCount(int& count);
    void sigShowPreviewLine(bool bShow);
    void sigGetConfigPointer(BTimelineWidgetConfig** v);

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Stops and waits for the widget's background jobs; called when the clip
    // goes away before the widget (OnClear) and by the kinds' destructors.
    virtual void CancelJobs() {}
    void resizeEvent(QResizeEvent* event) override;

    void paintTitle(QPainter* painter);
    void paintKeyFrame(QPainter* painter);
    void paintMarkPoint(QPainter* painter);
    void paintTrimHandle(QPainter* painter);
    void paintTranslucent(QPainter* painter);
    void paintBorder(QPainter* painter);
    void drawKeyFrame(QPainter* painter, QObject* marker);

    QPointer<BClip> m_clip;
    BAssetInfo m_assetInfo;
    int m_clipType = 0;
    bool m_hovered = false;
    bool m_isMoving = false;
    bool m_selectUIFlag = false;
    QMap<long long, QObject*> m_keyFrameItems;
    // The object a missing-file clip was read from (kind 13 only).
    QJsonObject m_lastJson;

private:
    void InitConnects();
    void DisConnects();
    // Stores "rect", "width", "height", "pos", "x" and "y" on the clip, with
    // the position mapped into ancestor.
    void StorePosition(QWidget* ancestor);
    // The mark's pin x, tip y and hit rectangle.
    QRectF MarkRect(long long mark, double& x, double& tipY) const;

    QMetaObject::Connection m_zoomConnection;
    QMetaObject::Connection m_clipDestroyedConnection;
};

// Equal widgets have equal x and track index.
uint qHash(const BClipWidget& widget);
uint qHash(const QPointer<BClipWidget>& widget);
