// timeline_repaint_bench: how long a full repaint of the timeline view takes
// on the real engine. Builds 500 clips (video, audio and image, in turn) on
// 6 rows of a timeline view 1920 pixels wide, lets the thumbnails and
// waveforms settle, then runs 200 frames that alternately scroll and zoom;
// each frame repaints the whole view at once (QWidget::repaint, which paints
// the ruler, the rows, every visible clip and the overlay). Prints the
// median and the 90th percentile against the 16 ms target, with the load.
// Media are made with the ffmpeg program in a temporary folder. Run under
// Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/timeline_repaint_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "../TimelineBench.h"
#include "clipwidget/BClipWidget.h"

namespace {

using namespace timelinebench;

BAssetInfo Asset(const QString& path, int kind)
{
    BAssetInfo asset;
    asset.type = kind;
    asset.srcPath = path;
    asset.displayName = QStringLiteral("bench");
    asset.itemName = QStringLiteral("bench");
    asset.duration = kind == 3 ? 3000 : 2000;
    if (kind != 2) {
        asset.width = 320;
        asset.height = 180;
    }
    return asset;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto app = timelinebench::MakeApp(argc, argv);

    QTemporaryDir dir;
    const QString video = dir.filePath("v2.mp4");
    const QString sound = dir.filePath("s2.wav");
    const QString image = dir.filePath("i.png");
    if (!Ffmpeg("-f lavfi -i testsrc2=size=320x180:rate=30:duration=2 -c:v libx264 -preset ultrafast "
                "-pix_fmt yuv420p '" +
                video.toStdString() + "'") ||
        !Ffmpeg("-f lavfi -i sine=duration=2 '" + sound.toStdString() + "'") ||
        !Ffmpeg("-f lavfi -i testsrc2=size=320x180 -frames:v 1 '" + image.toStdString() + "'")) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    BDraftManager::setDraftFolderPath(dir.filePath("drafts"));
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine refused\n");
        return 1;
    }
    QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    timeline->SetCurPixPerMSecond(0.1);
    timeline->SetPreviewSize(16.f / 9.f, 180);
    BEngineManager::Inst()->getDraftManager()->initDraftPath(QString(), QStringLiteral("bench"),
                                                             QStringLiteral("bench"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("timeline_repaint_bench  load %s\n", Load().c_str());
    int code = 0;
    {
        BTimelineWidget widget;
        widget.resize(1920, 700);
        widget.show();
        widget.JsonHelper()->AutoSaveTimer()->stop();
        // Six rows: the main track, three general rows and two audio rows.
        BTrackListWidget* list = widget.trackList();
        std::vector<BTrackWidget*> rows{list->MiddleTrackWidget()};
        for (BTrackType type : {BTrackGeneral, BTrackGeneral, BTrackGeneral, BTrackAudio, BTrackAudio}) {
            rows.push_back(list->InsertTrack(1, type));
        }
        const int clips = 500;
        std::vector<int> perRow(rows.size(), 0);
        for (int i = 0; i < clips; ++i) {
            const size_t r = static_cast<size_t>(i) % rows.size();
            BTrackWidget* row = rows[r];
            const int kind = row->Type() == BTrackAudio ? 2 : (i % 2 == 0 ? 1 : 3);
            const QString& path = kind == 1 ? video : (kind == 2 ? sound : image);
            const double x = perRow[r]++ * 3100.0 * timeline->GetCurPixPerMsecond();
            if (!row->AddClipWidget(Asset(path, kind), x)) {
                std::fprintf(stderr, "clip %d refused\n", i);
                code = 1;
            }
        }
        widget.on_btn_expandAll_clicked();
        Pump(3000);
        std::printf("clips %d on %d rows, view %d px wide\n", int(list->GetAllClipWidgetList().size()),
                    int(rows.size()), widget.width());

        QScrollBar* bar = widget.scrollArea()->horizontalScrollBar();
        QSlider* zoom = widget.rulerSlider();
        std::vector<double> frames, zoomFrames, scrollFrames;
        for (int f = 0; f < 200; ++f) {
            if (f % 2 == 0) {
                // Zoom in and out across the slider's range.
                const int span = zoom->maximum() - zoom->minimum();
                const int step = (f / 2) % 20;
                zoom->setValue(zoom->minimum() + span * (step < 10 ? step : 20 - step) / 10);
            } else {
                bar->setValue((bar->maximum() * ((f / 2) % 17)) / 16);
            }
            QElapsedTimer t;
            t.start();
            widget.repaint();
            frames.push_back(t.nsecsElapsed() / 1e6);
            (f % 2 == 0 ? zoomFrames : scrollFrames).push_back(frames.back());
            QCoreApplication::processEvents();
        }
        const double median = Percentile(frames, 0.5);
        std::printf("full repaint, 200 scroll/zoom frames: median %.2f ms, p90 %.2f ms, max %.2f ms; "
                    "target median <= 16 ms: %s\n",
                    median, Percentile(frames, 0.9), Percentile(frames, 1.0), median <= 16 ? "met" : "NOT met");
        std::printf("of which zoom frames: median %.2f ms; scroll frames: median %.2f ms\n",
                    Percentile(zoomFrames, 0.5), Percentile(scrollFrames, 0.5));
        std::printf("load  %s\n", Load().c_str());
    }
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
