// The state one timeline widget's parts share: the toolbar switches, the
// flags of gestures in progress, the hover needle, the snapping engine, the
// engine item keys carried across a rebuild, and the clip selection, which
// it announces to the model once per change (BTimeline::sigSelectClipChange).
//
// The timeline widget owns it (no Qt parent) and reaches it through Config();
// the widgets below it ask for it with sigGetConfigPointer, which the
// timeline widget answers synchronously. GUI thread only; the selection
// batch flag is the only guard.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>

class BAutomaticAdsorption;
class BClip;
class BClipWidget;
class BTimelineWidget;

class BTimelineWidgetConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool splitMode READ splitMode WRITE setSplitMode NOTIFY splitModeChanged)
    Q_PROPERTY(bool magnet READ magnet WRITE setMagnet NOTIFY magnetChanged)
    Q_PROPERTY(bool mainTrackMute READ mainTrackMute WRITE setMainTrackMute NOTIFY mainTrackMuteChanged)
    Q_PROPERTY(bool adsorb READ adsorb WRITE setAdsorb NOTIFY adsorbChanged)
    Q_PROPERTY(bool movingClipWidget READ movingClipWidget WRITE setMovingClipWidget NOTIFY movingClipWidgetChanged)
    Q_PROPERTY(bool dragMaterial READ dragMaterial WRITE setDragMaterial NOTIFY dragMaterialChanged)
    Q_PROPERTY(int trimingClipWidget READ trimingClipWidget WRITE setTrimingClipWidget NOTIFY trimingClipWidgetChanged)
    Q_PROPERTY(bool hoverNeedleSwitch READ hoverNeedleSwitch WRITE sethoverNeedleSwitch NOTIFY hoverNeedleSwitchChanged)
    Q_PROPERTY(bool hoverNeedleVisiable READ hoverNeedleVisiable WRITE setHoverNeedleVisiable NOTIFY
                   hoverNeedleVisiableChanged)
    Q_PROPERTY(int64_t hoverNeedlePoint READ hoverNeedlePoint WRITE setHoverNeedlePoint NOTIFY hoverNeedlePointChanged)
    Q_PROPERTY(bool playWidgetTailor READ playWidgetTailor WRITE setPlayWidgetTailor)
    Q_PROPERTY(bool paintingMovingAdsorbLine READ paintingMovingAdsorbLine WRITE setPaintingMovingAdsorbLine)
    Q_PROPERTY(bool multiSelectRect READ multiSelectRect WRITE setMultiSelectRect)
    Q_PROPERTY(bool undoing READ undoing WRITE setUndoing NOTIFY undoingChanged)
    Q_PROPERTY(bool redoing READ redoing WRITE setRedoing NOTIFY redoingChanged)
    Q_PROPERTY(int scrollAreaHeight READ scrollAreaHeight WRITE setScrollAreaHeight NOTIFY scrollAreaHeightChanged)
    Q_PROPERTY(bool menuShowing READ menuShowing WRITE setMenuShowing NOTIFY menuShowingChanged)
    Q_PROPERTY(bool maticadSorption READ maticadSorption WRITE setMaticadSorption NOTIFY maticadSorptionChanged)
    Q_PROPERTY(int recordState READ recordState WRITE setRecordState NOTIFY recordStateChanged)

public:
    // The argument is not a Qt parent: the owner deletes the object.
    explicit BTimelineWidgetConfig(QObject* owner);

    // The engine's item key of each clip (by clip id), recorded at the start
    // of an undo or redo and read when the clips are re-created.
    QMap<long long, int> m_engineItemKeys;

    void registerTimeLienWidget(BTimelineWidget* widget) { m_timelineWidget = widget; }
    BTimelineWidget* timelineWidget() const { return m_timelineWidget; }
    void setBAutomaticAdsorption(BAutomaticAdsorption* adsorption) { m_adsorption = adsorption; }
    BAutomaticAdsorption* automaticAdsorption() const { return m_adsorption; }
    // The marks of the owner's ruler; empty without an owner.
    QSet<int64_t> GetTimeLineMarkSet() const;
    void setSelectBegin(bool begin) { m_selectBatch = begin; }

    // ---- properties
    bool splitMode() const { return m_splitMode; }
    void setSplitMode(bool on);
    // The owner's magnet button when there is an owner, else the stored flag.
    bool magnet() const;
    void setMagnet(bool on);
    bool mainTrackMute() const { return m_mainTrackMute; }
    // Also copies the flag to the current timeline.
    void setMainTrackMute(bool mute);
    bool adsorb() const { return m_adsorb; }
    // Writes the setting "TimeLine"/"settingAdsorbSwitch" every time.
    void setAdsorb(bool on);
    bool movingClipWidget() const { return m_movingClipWidget; }
    void setMovingClipWidget(bool moving);
    bool dragMaterial() const { return m_dragMaterial; }
    void setDragMaterial(bool dragging);
    // 0 none, -1 the left edge, 1 the right edge.
    int trimingClipWidget() const { return m_trimingClipWidget; }
    // On a change: emits, spreads the shot subtitles and announces.
    void setTrimingClipWidget(int edge);
    bool hoverNeedleSwitch() const { return m_hoverNeedleSwitch; }
    void sethoverNeedleSwitch(bool on);
    bool hoverNeedleVisiable() const { return m_hoverNeedleVisiable; }
    void setHoverNeedleVisiable(bool visible);
    int64_t hoverNeedlePoint() const { return m_hoverNeedlePoint; }
    void setHoverNeedlePoint(int64_t time);
    bool playWidgetTailor() const { return m_playWidgetTailor; }
    void setPlayWidgetTailor(bool on) { m_playWidgetTailor = on; }
    bool paintingMovingAdsorbLine() const { return m_paintingMovingAdsorbLine; }
    void setPaintingMovingAdsorbLine(bool on) { m_paintingMovingAdsorbLine = on; }
    bool multiSelectRect() const { return m_multiSelectRect; }
    void setMultiSelectRect(bool on) { m_multiSelectRect = on; }
    bool undoing() const { return m_undoing; }
    void setUndoing(bool on);
    bool redoing() const { return m_redoing; }
    void setRedoing(bool on);
    int scrollAreaHeight() const { return m_scrollAreaHeight; }
    void setScrollAreaHeight(int height);
    bool menuShowing() const { return m_menuShowing; }
    void setMenuShowing(bool on);
    bool maticadSorption() const { return m_maticadSorption; }
    void setMaticadSorption(bool on);
    // 3 recording, 0 paused, 1 finishing, 2 idle.
    int recordState() const { return m_recordState; }
    void setRecordState(int state);

    bool replacingClipWidget() const { return m_replacingClipWidget; }
    void setReplacingClipWidget(bool on) { m_replacingClipWidget = on; }
    bool previewingClipWidget() const { return m_previewingClipWidget; }
    void setPreviewingClipWidget(bool on) { m_previewingClipWidget = on; }

    // ---- selection
    void setAllClipWidgetSelect(bool select);
    // One clip widget toggled by the pointer; a subtitle of a shot takes its
    // shot's subtitles with it.
    void setClipWidgetSelected(BClipWidget* widget, bool select);
    void setClipWidgetListSelectedByShotIndex(const QList<long long>& shots, bool select);
    // Exactly this set selected.
    void setClipWidgetListSelected(QList<QPointer<BClipWidget>> widgets);
    QList<long long> getSelectedShotIndexList();
    void setClipSelect(BClip* clip, bool select, bool exclusive);
    void setClipsSelect(QList<QPointer<BClip>> clips, bool exclusive);

public slots:
    // The selection announcement: emits the current timeline's
    // sigSelectClipChange when the set of selected clip ids changed.
    void slot_clipWidget_sigSelectedChange(bool);

signals:
    void magnetChanged();
    void mainTrackMuteChanged();
    void adsorbChanged();
    void trimingClipWidgetChanged();
    void splitModeChanged();
    void dragMaterialChanged();
    void hoverNeedleVisiableChanged();
    void movingClipWidgetChanged();
    void undoingChanged();
    void redoingChanged();
    void scrollAreaHeightChanged();
    void hoverNeedleSwitchChanged();
    void menuShowingChanged();
    void maticadSorptionChanged();
    void hoverNeedlePointChanged();
    void recordStateChanged();
    void sigShotClipSelected(const QString& clipId);

private:
    // Every live clip widget of the owner's track list, row by row.
    QList<QPointer<BClipWidget>> AllClipWidgets() const;
    void Spread();

    BTimelineWidget* m_timelineWidget = nullptr;
    BAutomaticAdsorption* m_adsorption = nullptr;
    bool m_magnet = true;
    bool m_mainTrackMute = false;
    bool m_adsorb = false;
    bool m_movingClipWidget = false;
    bool m_replacingClipWidget = false;
    bool m_previewingClipWidget = false;
    bool m_selectBatch = false;
    QSet<long long> m_selectedIds;
    int m_trimingClipWidget = 0;
    bool m_splitMode = false;
    bool m_playWidgetTailor = false;
    bool m_dragMaterial = false;
    bool m_paintingMovingAdsorbLine = false;
    bool m_multiSelectRect = false;
    bool m_hoverNeedleVisiable = false;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_scrollAreaHeight = 0;
    bool m_hoverNeedleSwitch = false;
    bool m_menuShowing = false;
    bool m_maticadSorption = false;
    int64_t m_hoverNeedlePoint = -1;
    int m_recordState = 2;
};
