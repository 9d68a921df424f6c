// timeline_bench: the cost of the timeline's draft document on the real
// engine. Builds a timeline of N clips on 3 rows (main track, a general row,
// an audio row) and prints
//   - save: the snapshot serialised and stored through BDraftManager (no
//     cover), median of 50 runs at 500 clips, against the 100 ms target;
//   - undo: one snapshot restoration at 50, 200 and 500 clips (median of 5);
//   - rss: the resident size after 300 recorded steps at 500 clips.
// Media are made with the ffmpeg program in a temporary folder. Run under
// Xvfb: xvfb-run -a build/tools/timeline_bench ("--quick": 200 clips only,
// fewer runs, for profiling).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeLineRuler.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "clipwidget/BClipWidget.h"
#include "../TimelineBench.h"

namespace {

using namespace timelinebench;

long RssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Fills the three rows up to n clips in all. Rows are looked up each time:
// an undo rebuilds them.
void Fill(BTimelineWidget& widget, const QString& video, const QString& sound, int n)
{
    const double zoom = BEngineManager::Inst()->CurTimeline()->GetCurPixPerMsecond();
    BTrackListWidget* list = widget.trackList();
    BTrackWidget* main = list->MiddleTrackWidget();
    BTrackWidget* general = nullptr;
    BTrackWidget* audio = nullptr;
    for (int r = 1; r < list->count() - 1; ++r) {
        BTrackWidget* row = list->GetTrackWByIndex(r);
        if (row && !row->IsMainTrack() && row->Type() == BTrackGeneral && !general) {
            general = row;
        } else if (row && row->Type() == BTrackAudio && !audio) {
            audio = row;
        }
    }
    if (!general) {
        general = list->InsertTrack(2, BTrackGeneral);
    }
    if (!audio) {
        audio = list->InsertTrack(3, BTrackAudio);
    }
    int have = widget.trackList()->GetAllClipWidgetList().size();
    for (int i = have; i < n; ++i) {
        BTrackWidget* row = i % 3 == 0 ? main : (i % 3 == 1 ? general : audio);
        const int k = row->clipWidgets().size();
        if (row == audio) {
            row->AddClipWidget(Asset(sound, 2, 1000), k * 1100.0 * zoom);
        } else {
            row->AddClipWidget(Asset(video, 1, 1000), k * 1100.0 * zoom);
        }
    }
    Pump(50);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto app = timelinebench::MakeApp(argc, argv);

    QTemporaryDir dir;
    const QString video = dir.filePath("v1.mp4");
    const QString sound = dir.filePath("s1.wav");
    const std::string mk1 = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=1 "
                            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
                            video.toStdString() + "'";
    const std::string mk2 =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 '" + sound.toStdString() + "'";
    if (std::system(mk1.c_str()) != 0 || std::system(mk2.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    BDraftManager::setDraftFolderPath(dir.filePath("drafts"));
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine refused\n");
        return 1;
    }
    BEngineManager::Inst()->CurTimeline()->SetCurPixPerMSecond(0.1);
    BDraftManager* drafts = BEngineManager::Inst()->getDraftManager();
    drafts->initDraftPath(QString(), QStringLiteral("bench"), QStringLiteral("bench"));

    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const std::vector<int> sizes = quick ? std::vector<int>{200} : std::vector<int>{50, 200, 500};
    const int saveRuns = quick ? 10 : 50;
    int code = 0;
    {
        BTimelineWidget widget;
        widget.resize(1600, 600);
        widget.Init();
        widget.JsonHelper()->AutoSaveTimer()->stop();

        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        std::printf("timeline_bench  load %s\n", Load().c_str());
        for (int n : sizes) {
            Fill(widget, video, sound, n);
            BEngineManager::Inst()->saveOperator(QStringLiteral("fill %1").arg(n));
            widget.ruler()->AddMark(n);
            BEngineManager::Inst()->saveOperator(QStringLiteral("mark %1").arg(n));
            std::vector<double> undo;
            for (int r = 0; r < 5; ++r) {
                QElapsedTimer t;
                t.start();
                widget.JsonHelper()->undo();
                while (widget.JsonHelper()->UndoScheduled()) {
                    QCoreApplication::processEvents();
                }
                undo.push_back(t.nsecsElapsed() / 1e6);
                widget.JsonHelper()->redo();
                while (widget.JsonHelper()->RedoScheduled()) {
                    QCoreApplication::processEvents();
                }
            }
            std::printf("undo  %3d clips: median %.1f ms (5 runs)\n",
                        int(widget.trackList()->GetAllClipWidgetList().size()), Median(undo));
        }

        std::vector<double> save;
        for (int r = 0; r < saveRuns; ++r) {
            QElapsedTimer t;
            t.start();
            if (widget.JsonHelper()->saveDraft(false) != 0) {
                std::fprintf(stderr, "save failed\n");
                code = 1;
                break;
            }
            save.push_back(t.nsecsElapsed() / 1e6);
        }
        std::vector<double> serialise;
        for (int r = 0; r < 20; ++r) {
            QElapsedTimer t;
            t.start();
            const QJsonObject snapshot = widget.JsonHelper()->toJson();
            serialise.push_back(t.nsecsElapsed() / 1e6);
        }
        std::vector<double> clipJson;
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer t;
            t.start();
            for (const QPointer<BClipWidget>& w : widget.trackList()->GetAllClipWidgetList()) {
                if (w) {
                    w->toJson();
                }
            }
            clipJson.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("serialise: median %.1f ms, of which the clip records %.1f ms\n", Median(serialise),
                    Median(clipJson));
        const double saveMs = Median(save);
        std::printf("save  %3d clips: median %.1f ms (%d runs), target <= 100 ms: %s\n",
                    int(widget.trackList()->GetAllClipWidgetList().size()), saveMs, saveRuns,
                    saveMs <= 100 ? "met" : "NOT met");

        const long before = RssKb();
        for (int s = 0; s < (quick ? 0 : 300); ++s) {
            widget.ruler()->AddMark(100000 + s);
            BEngineManager::Inst()->saveOperator(QStringLiteral("step %1").arg(s));
        }
        std::printf("rss   after 300 steps at 500 clips: %ld MiB (+%ld MiB for the steps)\n", RssKb() / 1024,
                    (RssKb() - before) / 1024);
        std::printf("load  %s\n", Load().c_str());
    }
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
