// track_list_bench: the cost of the track list's pointer handling on the real
// engine with 1000 clip widgets on 10 rows. Prints, per event (the handler
// and the repaint it causes), the median and p99 of
//   - hover: 1000 pointer moves without a button over the rows;
//   - drag: the move events of a drag of 50 selected clips (press on one of
//     them, moves with the left button held); the drop's commit apart.
// Targets: median < 2 ms, p99 < 8 ms per event. Media are made with the
// ffmpeg program in a temporary folder. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" build/tools/track_list_bench
#include <QCursor>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "clipwidget/BClipWidget.h"

#include "../TimelineBench.h"

namespace {

using namespace timelinebench;

constexpr double kZoom = 0.1;  // px per ms
constexpr int kRows = 10;
constexpr int kPerRow = 100;
constexpr long long kClipMs = 1000;
constexpr long long kPitchMs = 1100;

// The handler's share of the last Timed event, in ms.
double g_handlerMs = 0;

// Counts the paint events clip widgets receive (the repaint a pointer event
// causes is mostly the clip widgets under the overlay's dirty region).
class ClipPaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<BClipWidget*>(watched)) {
            ++count;
        }
        return false;
    }
    long long count = 0;
};

// Sends one pointer event to the list's viewport and runs what it queued
// (repaints included); answers the milliseconds taken.
double Timed(QWidget* port, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QElapsedTimer t;
    t.start();
    QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &event);
    g_handlerMs = t.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

void ReportPaints(const char* what, long long paints, size_t events)
{
    std::printf("%-14s %.1f clip widgets painted per event\n", what, events ? double(paints) / double(events) : 0.0);
}

void Report(const char* what, const std::vector<double>& ms)
{
    const double p50 = Percentile(ms, 0.5);
    const double p99 = Percentile(ms, 0.99);
    std::printf("%-14s %zu events: median %.3f ms  p99 %.3f ms  (targets < 2 / < 8: %s)\n", what, ms.size(), p50, p99,
                p50 < 2 && p99 < 8 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    auto app = MakeApp(argc, argv);
    QTemporaryDir dir;
    const QString video = dir.filePath("v1.mp4");
    if (!MakeVideoAndRegister(video, dir.filePath("drafts"))) {
        return 1;
    }
    BEngineManager::Inst()->getDraftManager()->initDraftPath(QString(), QStringLiteral("bench"),
                                                            QStringLiteral("bench"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("track_list_bench  load %s\n", Load().c_str());
    {
        const QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
        BTimelineWidget widget;
        widget.resize(1600, 800);
        widget.Init();
        widget.show();
        widget.JsonHelper()->AutoSaveTimer()->stop();
        Pump(200);
        // The view refits its zoom whenever the timeline's length changes:
        // hold it, so positions stay where they were computed.
        QObject::disconnect(timeline, &BTimeline::sigTimelineDurationChanged, &widget, nullptr);
        timeline->SetCurPixPerMSecond(kZoom);
        widget.Config()->setMagnet(false);

        BTrackListWidget* list = widget.trackList();
        std::vector<BTrackWidget*> rows;
        for (int i = 0; i < kRows - 1; ++i) {
            rows.push_back(list->InsertTrack(1, BTrackGeneral));
        }
        rows.push_back(list->MiddleTrackWidget());
        QElapsedTimer build;
        build.start();
        for (int i = 0; i < kRows * kPerRow; ++i) {
            rows[i % kRows]->AddClipWidget(Asset(video, 1, 2000), (i / kRows) * kPitchMs * kZoom, 0, kClipMs);
        }
        const double buildMs = build.nsecsElapsed() / 1e6;
        Pump(1500);
        std::printf("clips  %d on %zu rows (made in %.0f ms)\n", int(list->GetAllClipWidgetList().size()),
                    rows.size(), buildMs);

        QWidget* port = list->viewport();
        // The overlay draws the hover line only while the pointer is over
        // the rows: park it there (the events below carry their own
        // positions).
        const QPoint park = port->mapToGlobal(QPoint(800, port->height() / 2));
        QCursor::setPos(park);
        for (int i = 0; i < 200 && QCursor::pos() != park; ++i) {
            Pump(5);
        }
        const auto y = [&](BTrackWidget* row) { return list->trackWidgetPos(row).y() + row->height() / 2; };

        ClipPaintCounter paints;
        qApp->installEventFilter(&paints);
        // Hover: the pointer sweeps over clips, gaps, edges and rows.
        std::vector<double> hover, hoverHandler;
        for (int e = 0; e < 1000; ++e) {
            const QPoint at(20 + (e * 37) % 1500, y(rows[(e / 25) % (rows.size() - 1)]));
            hover.push_back(Timed(port, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton));
            hoverHandler.push_back(g_handlerMs);
        }
        Report("hover", hover);
        Report("  handler only", hoverHandler);
        ReportPaints("  repaint", paints.count, hover.size());

        // Drag: 50 clips (clips 2..11 of the five top rows), grabbed by one
        // of them and carried 150 px right and back.
        QList<QPointer<BClipWidget>> chosen;
        for (int r = 0; r < 5; ++r) {
            const QList<QPointer<BClipWidget>> clips = rows[r]->clipWidgets();
            for (int c = 2; c < 12 && c < clips.size(); ++c) {
                chosen.append(clips[c]);
            }
        }
        widget.Config()->setClipWidgetListSelected(chosen);
        Pump(100);
        const int selected = list->GetSelectClipWidgets().size();
        const QPoint grab(int((2 * kPitchMs + kClipMs / 2) * kZoom), y(rows[0]));
        Timed(port, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        std::vector<double> drag, dragHandler;
        paints.count = 0;
        for (int e = 1; e <= 300; ++e) {
            const int dx = e <= 150 ? e : 300 - e;
            drag.push_back(Timed(port, QEvent::MouseMove, grab + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton));
            dragHandler.push_back(g_handlerMs);
        }
        const long long dragPaints = paints.count;
        const bool moving = widget.Config()->movingClipWidget();
        const double commit = Timed(port, QEvent::MouseButtonRelease, grab + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
        std::printf("drag   %d clips selected, move stage %s\n", int(list->GetSelectClipWidgets().size()),
                    moving ? "entered" : "NOT entered");
        Report("drag", drag);
        Report("  handler only", dragHandler);
        ReportPaints("  repaint", dragPaints, drag.size());
        std::printf("drop   commit %.2f ms\n", commit);
        Pump(200);
    }
    std::printf("load   %s\n", Load().c_str());
    BEngineManager::UnRegister();
    return 0;
}
