// The placement rules of the track list. Every placement of a clip on the
// timeline passes through here: a drag of clip widgets (preview while the
// pointer moves, commit on release), a paste, and the main track's gap
// closing. The rules work on value records (ClipInfo) rather than on the
// widgets, so that a move can compare against where the clips were when it
// began.
//
// Terms: a row is a BTrackWidget::Index of the track list (row 0 and the
// last row are spacers); times are ms of the timeline; positions are pixels
// (ms x the current timeline's pixels per ms). GUI thread only.
#pragma once

#include <QDebug>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <limits>

#include "BAssetInfo.h"
#include "BTrackWidget.h"
#include "KvRecords.h"

class QDragMoveEvent;
class QMimeData;

class BClipBoardInfo;
class BClipWidget;
class BMiddleTrackWidget;
class BTrackListWidget;

// One clip taking part in a move or paste: a clip widget, or a clipboard
// entry. The cached values are those when the record was made.
struct ClipInfo {
    ClipInfo() = default;
    explicit ClipInfo(const QPointer<BClipWidget>& widget);
    explicit ClipInfo(BClipBoardInfo* info);

    // Live values: the widget's model clip, else the clipboard entry, else -1.
    long long inPoint() const;
    long long outPoint() const;
    int trackIndex() const;
    bool operator==(const ClipInfo& other) const;

    bool fromClipboard = false;
    int clipType = 0;
    long long cachedIn = -1;
    long long cachedOut = -1;
    int cachedTrack = -1;
    QString displayName;
    QPointer<BClipWidget> clipWidget;
    BClipBoardInfo* clipboardInfo = nullptr;
};
QDebug operator<<(QDebug debug, const ClipInfo& info);

// The records of one row of a multi-clip move.
struct MultiMoveInfo {
    QList<ClipInfo> clips;
    int row = 0;
    // 1 for visual clips; 2, 4, 5 or 7 when the group holds an audio, text,
    // subtitle or three-series record (the last such record decides).
    int kind = 0;
};

// A request for one placement.
struct FindTrackInfo {
    static constexpr long long kBelowAll = std::numeric_limits<long long>::max();
    // The row asked for; kBelowAll stands for a point below every row.
    long long trackIndex = 0;
    // -1 insert a track above the row, 0 place on it, 1 insert below it.
    long long side = 0;
    // -1: the row itself, a new track when it is occupied; n > 0: try up to
    // n neighbouring rows first.
    long long searchSpan = 0;
    double startMs = 0;
    long long durationMs = 0;
    int clipType = 0;
    QPointer<BClipWidget> clipWidget;
};

Q_DECLARE_METATYPE(BAssetInfo)

// Drag formats of materials. Each carries a drag token (KvDragPayload.h)
// whose payload is a BAssetInfo ("clipsinglemimedata", "clipdragdata"), an
// AssetItemInfo ("clipvideomimedata") or a QList<AssetItemInfo>
// ("clipmultimimedata").
namespace BMaterialMime {
constexpr const char* kSingle = "clipsinglemimedata";
constexpr const char* kDrag = "clipdragdata";
constexpr const char* kVideo = "clipvideomimedata";
constexpr const char* kMulti = "clipmultimimedata";
// Extra values of a BAssetInfo (its properties map).
constexpr int kTtsTextClipId = 1000;
constexpr int kTrimIn = 1001;
constexpr int kTrimOut = 1002;
constexpr int kDragSource = 1003;
}  // namespace BMaterialMime

class BTrackRulesDelegate : public QObject {
    Q_OBJECT
public:
    // Codes of the insert line shown in preview mode.
    static constexpr int kInsertBefore = -21;
    static constexpr int kInsertAfter = -22;

    explicit BTrackRulesDelegate(QObject* parent);
    void init();

    void setPreviewMode(bool on) { previewMode = on; }
    bool PreviewMode() const { return previewMode; }
    int LastErrorRet() const { return lastErrorRet; }
    int InsertLineCode() const { return insertLineCode; }
    QList<ClipInfo> MainTrackSnapshot() const { return mainTrackSnapshot; }

    // ---- single placements
    // The target track of a request, or null when none is to be used now (in
    // preview mode a needed new track is only shown). May change the
    // request's trackIndex and side.
    BTrackWidget* findSuitTrackWidget(FindTrackInfo& info);
    // Inserts a track at row, or in preview mode (or while a material is
    // dragged in) only shows where it would go and returns null.
    BTrackWidget* probablyInsertTrack(int row, BTrackType type);
    // Commit mode: moves the request's clip when its target row is free.
    // Preview mode: shows the target area. True when the clip moved.
    bool probablyMoveClip(FindTrackInfo info);
    // Moves the clip in the model and its widget between rows; false when
    // the model refused (nothing changes then).
    bool moveClip(FindTrackInfo info);
    void showReminder_middleWidgetCanthaveSub(int clipType);
    void ClearAllDrawLine();

    // ---- groups
    static void getClipWidgetListLeftRightBorder(const QList<ClipInfo>& list, long long& left, long long& right);
    static void sortForMultiDrag(const QList<ClipInfo>& list, const ClipInfo& primary, QList<MultiMoveInfo>& groups);
    // Places the list the ordinary way with the primary under point; null
    // when some group found no track (then nothing has moved).
    BTrackWidget* moveClipWidgetNormal(QPointF& point, QList<ClipInfo>& list, ClipInfo primary,
                                       BTrackWidget* forcedTrack);

    // ---- drag and paste entry points
    void moveClipWidgetByMoveEvent(const QList<QPointer<BClipWidget>>& widgets, QPointF& point);
    BTrackWidget* moveClipWidget(const QList<QPointer<BClipWidget>>& widgets, QPointF& point);
    QList<ClipInfo> transformClipInfo(const QList<QPointer<BClipWidget>>& widgets, bool useSnapshot) const;
    static int placeholderSwitchClipCount(const QList<QPointer<BClipWidget>>& widgets);
    // Packs main-track clips from startMs: the first clip goes to startMs,
    // each later one 1 ms after the previous one's out point shifted alike.
    // Returns the shift (first in point - startMs); 0 while pasting.
    long long alignLeft(const QList<QPointer<BClipWidget>>& widgets, long long startMs);
    void lastOperatorWhenMultiMoveEnd();
    // Pastes the clipboard so that its earliest entry starts at point.x.
    void pasteTo(QPointF point);
    // Pastes the clipboard at the needle.
    void pasteTo();
    // Shifts the main-track clips that are not being moved to close the
    // hole the moved ones leave (magnet on only). Returns the new out point
    // of the last clip placed within count.
    long long moveClipOnMiddleTrackWidget(int offsetMs, int count);

    // ---- main-track rules (magnet)
    // Applies the main track's rules to a dragged selection: inserts it into
    // the main track and pushes the clips behind back, lifts main-track clips
    // that a drop from below covers onto a new track above the main track, or
    // lets the main track close up behind clips dragged off it. Returns the
    // main track when it placed the list, null when the caller is to place it
    // the ordinary way.
    BTrackWidget* detectMainRailAdsorption(QList<ClipInfo> list, QPointF point);
    // Places the list with its lowest-row records forced onto the main track.
    BTrackWidget* moveClipWidgetMainRailAdsorption_top(QList<ClipInfo> list, QList<ClipInfo> lowestRowRecords,
                                                       QPointF& point);
    // Places the lowest-row records into the hole opened in the main track,
    // then the other rows after them.
    BTrackWidget* moveClipWidgetMainRailAdsorption_pushBack(QList<ClipInfo> others,
                                                            QList<ClipInfo> lowestRowRecords, QPointF& point,
                                                            double holeStartMs, double holeEndMs);

    // ---- materials from outside
    // The y of a point that means "at the needle".
    static constexpr double kNeedleMarker = -2147483648.0;
    // Places the materials in order (several follow one another 5 ms apart)
    // and returns the created widgets; while a material is dragged over the
    // list only paints where it would land and returns nothing.
    QList<QPointer<BClipWidget>> addClipToTimelineByAssetOrPaint(const QList<BAssetInfo>& assets, QPointF point);
    // Whether the material may be added; when not, message says why (left
    // alone when a dialog already told the user).
    bool checkAssetToAdd(const BAssetInfo& asset, QString& message);
    // The track's clips under the pixel range, widened through transitions
    // to the clips they join; a start of exactly 0 on the main track counts
    // as the first clip.
    QList<ClipInfo> getOverlappedClipWidgtAndSwitch(BTrackWidget* track, double fromPx, double toPx,
                                                    bool useSnapshot);
    FindTrackInfo addClipToTimelineByAssetOrPaintForMagnet(FindTrackInfo info);
    qint64 moveClipWidgetBackWhenInsertClipToMiddleTrackWidget(const QList<ClipInfo>& overlapped, qint64 startMs,
                                                              qint64 endMs);
    // The one door for dropped material: decodes the payload and queues its
    // placement (or passes local files on with signalDropFilesIn). False
    // when nothing was taken.
    bool addClipToTimeline(const QMimeData* mime, QPointF point);
    // The record of a material dropped while it hovered over a clip it may
    // replace: true when the drop was used up by the replacement attempt.
    bool processReplaceClip(BAssetInfo info, QPoint point);
    void setDragIntoClip(bool on) { dragIntoClip = on; }
    // Every drag move over the track list: selects the clip the material
    // would replace, or paints where it would land.
    void dragMoveEvent(QDragMoveEvent* event);
    // Whether pos lies on a video or picture clip that the material (a video
    // or picture) may replace; selects that clip and deselects the others.
    bool isDragIntoVideoClipWidget(BAssetInfo asset, QPoint pos);
    // A video or audio material gets the duration its file really has.
    static void correctionFileDuration(BAssetInfo& asset);

    // ---- record lists
    static void sortList(QList<ClipInfo>& list);
    static QMap<int, QList<ClipInfo>> GetTrackIndexMap(const QList<ClipInfo>& list);
    // The records of the rows other than row: the rows below it nearest
    // first, then the rows above it nearest first.
    static QList<ClipInfo> sortForMultiDragMainRailAdsorption(const QList<ClipInfo>& list, int row);
    // The records (not moving) whose cached range overlaps the pixel range.
    static QList<ClipInfo> getOverlappedClipWidgt(const QList<ClipInfo>& list, double left, double right);

public slots:
    void slot_timelineConfig_movingClipWidgetChanged_dragMaterialChanged();

private:
    BMiddleTrackWidget* mainTrack() const;
    int mainRow() const;
    bool flag(const char* name) const { return property(name).toBool(); }
    // Whether the row's track holds nothing but transitions in the range.
    bool isFree(BTrackWidget* track, double startMs, long long durationMs) const;
    BTrackWidget* newTrack(int code, int row, BTrackType type);
    BTrackWidget* findAudioTrack(FindTrackInfo& info);
    BTrackWidget* findVideoTrack(FindTrackInfo& info);
    // The topmost track of a type and the lowest three-series track.
    BTrackWidget* topmostOfType(BTrackType type) const;
    int belowThreeSeriesRow() const;
    void markMoving();
    // The end of an add: packs the main track, tidies rows and selects the
    // new widgets.
    void finishAdding(const QList<QPointer<BClipWidget>>& result);
    BClipWidget* pasteEntry(BTrackWidget* track, BClipBoardInfo* info, double timeMs);

    BTrackListWidget* trackList = nullptr;
    QList<ClipInfo> moveList;
    bool previewMode = false;
    bool pasting = false;
    int insertLineCode = -1;
    int lastErrorRet = 0;
    QList<ClipInfo> mainTrackSnapshot;
    bool dragIntoClip = false;
};
