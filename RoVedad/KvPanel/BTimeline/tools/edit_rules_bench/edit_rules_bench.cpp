// edit_rules_bench: the cost of the timeline's edit rules on the real engine.
// Builds 300 one-second clips on 6 rows and prints
//   - drag: a replayed 300-event drag of one clip (the rules' preview pass
//     per event, the commit at the end), p50 and p99 per event;
//   - trim: a replayed 300-event right-edge trim through the trim delegate,
//     p50 and p99 per event;
//   - idle: the process's CPU use over 5 s with 200 transition blocks on a
//     row, in % of one core.
// Media are made with the ffmpeg program in a temporary folder. Run under
// Xvfb: xvfb-run -a build/tools/edit_rules_bench (--idle: the idle figure
// only; --no-idle: drag and trim only). The zoom is held at 0.1 px per ms.
#include <QAbstractSlider>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "CanvasWorker.h"
#include "NotifyManager.h"
#include "clipwidget/BClipWidget.h"
#include "clipwidget/BTransitionClipWidget.h"
#include "trackrules/BTrackListWidgetTrimDelegate.h"
#include "trackrules/BTrackRulesDelegate.h"

#include "../TimelineBench.h"

namespace {

using namespace timelinebench;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-6s %zu events: p50 %.2f ms  p99 %.2f ms (targets 8 / 16)\n", what, ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.99));
}

}  // namespace

// Keeps the zoom at 0.1 px per ms: the widget otherwise fits the view to
// the content whenever the timeline's length changes.
static void HoldZoom(BTimelineWidget& widget)
{
    BTimeline* timeline = BEngineManager::Inst()->CurTimeline();
    QObject::disconnect(timeline, &BTimeline::sigTimelineDurationChanged, &widget, nullptr);
    if (auto* slider = widget.findChild<QAbstractSlider*>(QStringLiteral("rulerSlider"))) {
        slider->blockSignals(true);
    }
    timeline->SetCurPixPerMSecond(0.1);
}

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    kivo::InitTimelineResources();
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    QTemporaryDir dir;
    const QString video = dir.filePath("v1.mp4");
    const std::string mk = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=2 "
                           "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
                           video.toStdString() + "'";
    if (std::system(mk.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    BDraftManager::setDraftFolderPath(dir.filePath("drafts"));
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine refused\n");
        return 1;
    }
    BEngineManager::Inst()->CurTimeline()->SetCurPixPerMSecond(0.1);
    BEngineManager::Inst()->getDraftManager()->initDraftPath(QString(), QStringLiteral("bench"),
                                                            QStringLiteral("bench"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("edit_rules_bench  load %s\n", Load().c_str());
    const bool idleOnly = argc > 1 && std::string(argv[1]) == "--idle";
    const bool noIdle = argc > 1 && std::string(argv[1]) == "--no-idle";
    if (!idleOnly) {
        BTimelineWidget widget;
        widget.resize(1600, 700);
        widget.Init();
        widget.show();
        HoldZoom(widget);
        widget.JsonHelper()->AutoSaveTimer()->stop();
        BTrackListWidget* list = widget.trackList();
        const double zoom = 0.1;
        std::vector<BTrackWidget*> rows;
        for (int i = 0; i < 5; ++i) {
            rows.push_back(list->InsertTrack(1, BTrackGeneral));
        }
        rows.push_back(list->MiddleTrackWidget());
        for (int i = 0; i < 300; ++i) {
            BTrackWidget* row = rows[i % rows.size()];
            row->AddClipWidget(Asset(video, 1, 2000), (i / rows.size()) * 1100.0 * zoom, 0, 1000);
        }
        Pump(200);
        std::printf("clips  %d on %zu rows\n", int(list->GetAllClipWidgetList().size()), rows.size());

        // Drag: the first clip of the top row wanders over the rows.
        BTrackRulesDelegate* rules = list->RulesDelegate();
        QPointer<BClipWidget> dragged = rows[0]->clipWidgets().first();
        std::vector<double> drag;
        for (int e = 0; e < 300; ++e) {
            BTrackWidget* over = rows[(e / 50) % rows.size()];
            QPointF point(200 + (e % 50) * 7.0, list->trackWidgetPos(over).y() + over->height() / 2.0);
            QElapsedTimer t;
            t.start();
            rules->moveClipWidgetByMoveEvent({dragged}, point);
            drag.push_back(t.nsecsElapsed() / 1e6);
        }
        QPointF drop(6000 * zoom, list->trackWidgetPos(rows[0]).y() + rows[0]->height() / 2.0);
        QElapsedTimer commit;
        commit.start();
        rules->moveClipWidget({dragged}, drop);
        Report("drag", drag);
        std::printf("drag   commit %.2f ms\n", commit.nsecsElapsed() / 1e6);
        Pump(100);

        // Trim: the right edge of a clip of the second row moves back and forth.
        auto* trim = list->findChild<BTrackListWidgetTrimDelegate*>();
        QPointer<BClipWidget> w = rows[1]->clipWidgets().first();
        auto at = [&](int x) {
            const QPoint global = rows[1]->mapToGlobal(QPoint(x, w->y() + w->height() / 2));
            QCursor::setPos(global);
            QElapsedTimer wait;
            wait.start();
            while (QCursor::pos() != global && wait.elapsed() < 1000) {
                QCoreApplication::processEvents();
            }
            return list->mapFromGlobal(global);
        };
        const QPoint press = at(w->x() + w->width() - 2);
        QMouseEvent down(QEvent::MouseButtonPress, press, list->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        std::vector<double> trimMs;
        if (trim && trim->pressEvent(&down, {w, nullptr})) {
            for (int e = 0; e < 300; ++e) {
                const QPoint p = at(w->x() + 40 + (e % 40));
                QMouseEvent move(QEvent::MouseMove, p, list->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QElapsedTimer t;
                t.start();
                trim->moveEvent({}, &move);
                trimMs.push_back(t.nsecsElapsed() / 1e6);
            }
            trim->endTrim();
        }
        Report("trim", trimMs);
        std::printf("engine round trips per event: not counted (no call counter in the engine wrapper)\n");
    }
    if (!noIdle) {
        // Idle with 200 transition blocks on one row.
        BTimelineWidget widget;
        widget.resize(1600, 700);
        widget.Init();
        widget.show();
        HoldZoom(widget);
        widget.JsonHelper()->AutoSaveTimer()->stop();
        BTrackWidget* row = widget.trackList()->InsertTrack(1, BTrackGeneral);
        // The view fits the zoom to the content: positions use the zoom of
        // the moment.
        const QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
        for (int i = 0; i < 201; ++i) {
            row->AddClipWidget(Asset(video, 1, 2000), i * 1000.0 * timeline->GetCurPixPerMsecond(), 0, 1000);
        }
        Pump(500);
        // The same row without its blocks first: the clips' own idle cost.
        const auto idleCpu = [] {
            const double cpu0 = CpuSeconds();
            QElapsedTimer wall;
            wall.start();
            QEventLoop idle;
            QTimer::singleShot(5000, &idle, &QEventLoop::quit);
            idle.exec();
            return 100.0 * (CpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        };
        Pump(3000);
        std::printf("idle   201 clips, no blocks: %.2f %% of a core\n", idleCpu());
        for (int i = 1; i < 201; ++i) {
            row->AddClipWidget(Asset(QString(), qma::ClipTransition, 0),
                               (i * 1000.0 - 100) * timeline->GetCurPixPerMsecond());
        }
        Pump(500);
        int blocks = 0;
        for (const QPointer<BClipWidget>& c : row->clipWidgets()) {
            blocks += qobject_cast<BTransitionClipWidget*>(c.data()) ? 1 : 0;
        }
        Pump(3000);
        std::printf("idle   201 clips, %d transition blocks: %.2f %% of a core (target < 2 %% for the blocks)\n",
                    blocks, idleCpu());
    }
    std::printf("load   %s\n", Load().c_str());
    BEngineManager::UnRegister();
    return 0;
}
