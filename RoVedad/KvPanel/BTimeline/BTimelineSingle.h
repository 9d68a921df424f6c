// The timeline's shared resources: the icons, cursor pictures and trim
// handles its widgets paint, each rendered once from the SVG artwork of the
// timeline, and the worker pools on which clip widgets compute waveforms
// (purpose 0) and video thumbnails (purpose 1).
//
// One instance per track list: the track list creates it as its Qt child
// when instance() is null and clears instance() when it goes (see
// BTrackListWidget). Readers use instance() only while a track list exists.
// Resources are made and read on the GUI thread; the pools run their jobs
// on their own threads and report back through the jobs' signals.
#pragma once

#include <QCursor>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class QThreadPool;

class BTimelineSingle : public QObject {
    Q_OBJECT
public:
    explicit BTimelineSingle(QObject* parent);
    ~BTimelineSingle() override;

    // The process-wide pointer; null until a track list sets it.
    static BTimelineSingle*& instance();

    // The SVG at path painted over a transparent pixmap of exactly size
    // device pixels, whose device pixel ratio is then the application's.
    static QPixmap GetSvePixmap(const QString& path, const QSize& size);

    const QPixmap* DragLeft() const { return &m_dragLeft; }
    const QPixmap* DragRight() const { return &m_dragRight; }
    const QImage* EmptyMidTrackIcon() const { return &m_emptyMidTrackIcon; }
    const QPixmap* SwitchIcon() const { return &m_switchIcon; }
    const QPixmap* ClipSrcMissBig() const { return &m_clipSrcMissBig; }
    const QPixmap* NeedleBlockIcon() const { return &m_needleBlockIcon; }
    const QPixmap* NeedleBlockIconDisable() const { return &m_needleBlockIconDisable; }
    // The title icon of a clip kind (qma::QmClipType): 4 and 5 caption, 7
    // three-series, 8 filter, 9 effect, 11 adjustment, 13 missing source,
    // any other the sticker icon.
    const QPixmap* ClipIcon(int clipType) const;

    // The trim handle for a clip widget height; 24 and 58 have artwork of
    // their own, any other height is fitted from the tall artwork (with a
    // debug line the first time). Each height is made once.
    const QPixmap* ClipLeftTrimHandle(int height);
    const QPixmap* ClipRightTrimHandle(int height);

    // Mode 0: the arrow; any other mode (the split tool): the split cursor,
    // hot spot in the centre.
    QCursor ModeCursor(int mode);

    // The pool of a purpose (0 waveforms, 1 thumbnails), made on first use
    // with PoolThreadsFor(hardware threads) threads.
    QThreadPool* threadPool(int purpose);
    // c / 2 threads, c taken as 2 below 3: 1 up to 3 hardware threads, 2 for
    // 4 or 5, 4 for 8.
    static int PoolThreadsFor(int hardwareThreads);

private:
    const QPixmap* TrimHandle(QMap<int, QPixmap>& cache, int height, const char* smallFile, const char* bigFile,
                              const char* function);

    QImage m_emptyMidTrackIcon;
    QPixmap m_switchIcon;
    QPixmap m_dragLeft;
    QPixmap m_dragRight;
    QPixmap m_clipSubtt;
    QPixmap m_clipSticker;
    QPixmap m_clipThreeSeries;
    QPixmap m_clipEffect;
    QPixmap m_clipFilter;
    QPixmap m_clipAdjust;
    QPixmap m_clipSrcMissSmall;
    QPixmap m_clipSrcMissBig;
    QPixmap m_splitCursorPixmap;
    QPixmap m_needleBlockIcon;
    QPixmap m_needleBlockIconDisable;
    QMap<int, QPixmap> m_leftTrimHandles;
    QMap<int, QPixmap> m_rightTrimHandles;
    QMap<int, QThreadPool*> m_threadPools;
};

namespace kivo {
// Registers the timeline's compiled-in resources (once).
void InitTimelineResources();
}  // namespace kivo
