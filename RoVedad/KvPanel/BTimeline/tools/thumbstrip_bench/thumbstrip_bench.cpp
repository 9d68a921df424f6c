// thumbstrip_bench: the thumbnail strip of a 60 s 1080p clip on the
// timeline at 5 zoom levels, on the real engine. For each level, with the
// thumbnail cache emptied first:
//   - first build: from the zoom change until the visible strip is final
//     (every visible cell rendered and on disk), against its peer, a loop
//     of one ffmpeg run per cell (`ffmpeg -ss T -i clip -frames:v 1` with
//     the same crop and scale), as the ratio build / peer (target <= 1.5);
//   - the longest GUI stall while the strip was built: the longest single
//     pass of the event loop (target < 50 ms);
//   - a second open: a new renderer fills the same strip from the cache
//     (target <= 50 ms, 0 engine thumbnail calls).
// Each figure is the median of three paired runs. The clip is made with the
// ffmpeg program (testsrc2, a key frame every 18 frames). Run under Xvfb:
// xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/thumbstrip_bench
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "BThumbRender.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "KvUtils.h"
#include "NotifyManager.h"
#include "../TimelineBench.h"
#include "clipwidget/BVideoClipWidget.h"

namespace {

using namespace timelinebench;

// One pass of the event loop and the engine's notices, in ms.
double Pass()
{
    QElapsedTimer t;
    t.start();
    qma::CNotifyManager::checkEvent();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto app = timelinebench::MakeApp(argc, argv);

    QTemporaryDir dir;
    const QString clip = dir.filePath("hd60.mp4");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!Ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=60 -c:v libx264 -preset ultrafast -g 18 "
                "-pix_fmt yuv420p '" +
                clip.toStdString() + "'")) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    BDraftManager::setDraftFolderPath(dir.filePath("drafts"));
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine refused\n");
        return 1;
    }
    QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    // The engine builds thumbnails only while it has a preview size.
    timeline->SetPreviewSize(16.f / 9.f, 180);
    timeline->SetCurPixPerMSecond(0.1);
    std::printf("thumbstrip_bench  load %s\n", Load().c_str());
    const QDir thumbs(utils::GetAppDataCachePos() + QStringLiteral("/thumbs"));
    int code = 0;
    {
        BTimelineWidget widget;
        widget.resize(1680, 600);
        widget.show();
        widget.JsonHelper()->AutoSaveTimer()->stop();
        // The zoom is set by hand here, not fitted to the clip.
        QObject::disconnect(timeline, &BTimeline::sigTimelineDurationChanged, &widget, nullptr);
        widget.rulerSlider()->blockSignals(true);
        BAssetInfo asset;
        asset.type = 1;
        asset.srcPath = clip;
        asset.displayName = asset.itemName = QStringLiteral("hd60");
        asset.duration = 60000;
        asset.width = 1920;
        asset.height = 1080;
        auto* video = qobject_cast<BVideoClipWidget*>(widget.trackList()->MiddleTrackWidget()->AddClipWidget(asset, 0));
        if (!video) {
            std::fprintf(stderr, "clip refused\n");
            return 1;
        }
        widget.scrollArea()->setFixedWidth(1600);
        qma::QmMediaInfo info;
        BMediaSingleton::obtain()->GetMediaInfo(clip, info);

        std::printf("%-8s %6s %12s %12s %8s %12s %14s %10s\n", "px/ms", "cells", "build ms", "ffmpeg ms", "ratio",
                    "stall ms", "reopen ms", "decodes");
        for (double zoom : {0.02, 0.05, 0.1, 0.2, 0.5}) {
            const long long interval = qRound64(BThumbRender::kCellWidth / zoom);
            const long long visibleEnd = std::min<long long>(60000, static_cast<long long>((1600 - 80) / zoom));
            const int cells = static_cast<int>((visibleEnd + interval - 1) / interval);
            const QString pattern = QStringLiteral("*_%1_*.thumb").arg(interval);
            std::vector<double> build, peer, stall, reopen;
            int decodes = 0;
            for (int run = 0; run < 3; ++run) {
                // From a zoom outside the five (10 cells of 6 s), settled.
                timeline->SetCurPixPerMSecond(0.01);
                widget.UpdateScrollView();
                for (int i = 0; i < 200; ++i) {
                    Pass();
                }
                // The cells only: the renderer makes the folder once.
                for (const QString& name : QDir(thumbs.path()).entryList(QDir::Files)) {
                    QFile::remove(thumbs.filePath(name));
                }
                QElapsedTimer t;
                t.start();
                timeline->SetCurPixPerMSecond(zoom);
                widget.UpdateScrollView();
                widget.scrollArea()->horizontalScrollBar()->setValue(0);
                widget.slot_scrollAreaHorizontalScrollBar_valueChanged();
                double longest = 0;
                bool done = false;
                while (!done && t.elapsed() < 120000) {
                    longest = std::max(longest, Pass());
                    double z = 0;
                    long long start = -1;
                    const QImage strip = video->Strip(&start, &z);
                    done = z == zoom && start == 0 && strip.width() >= cells * BThumbRender::kCellWidth &&
                           QDir(thumbs.path()).entryList({pattern}, QDir::Files).size() >= cells;
                }
                if (!done) {
                    std::fprintf(stderr, "strip at %.2f px/ms not final after 120 s\n", zoom);
                    code = 1;
                    break;
                }
                build.push_back(t.nsecsElapsed() / 1e6);
                stall.push_back(longest);

                QElapsedTimer p;
                p.start();
                for (int k = 0; k < cells; ++k) {
                    const double at = k * interval / 1000.0;
                    if (!Ffmpeg("-ss " + std::to_string(at) + " -i '" + clip.toStdString() +
                                "' -frames:v 1 -vf crop=ih*10/7:ih,scale=60:42 '" +
                                dir.filePath("peer.png").toStdString() + "'")) {
                        code = 1;
                    }
                }
                peer.push_back(p.nsecsElapsed() / 1e6);

                BThumbRender again(nullptr, video->GetClip().data(), info);
                QImage strip;
                QElapsedTimer r;
                r.start();
                again.FillVideoThumb(0, visibleEnd, zoom, strip);
                reopen.push_back(r.nsecsElapsed() / 1e6);
                decodes = std::max(decodes, again.EngineThumbCalls());
            }
            if (build.empty()) {
                continue;
            }
            const double ratio = Median(build) / Median(peer);
            std::printf("%-8.2f %6d %12.1f %12.1f %8.2f %12.1f %14.1f %10d  %s\n", zoom, cells, Median(build),
                        Median(peer), ratio, Median(stall), Median(reopen), decodes,
                        ratio <= 1.5 && Median(stall) < 50 && Median(reopen) <= 50 && decodes == 0 ? "met" : "NOT met");
        }
        std::printf("load  %s\n", Load().c_str());
    }
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
