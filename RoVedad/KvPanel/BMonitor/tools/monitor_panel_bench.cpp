// The monitor panel's figures, on the real engine in a shown panel:
//
//  1. canvas refresh: 10 clips selected while a 30 fps timeline plays; the
//     GUI time of one refresh of the selected clips' on-canvas items per
//     drawn frame (p50, p99) and the heap allocations per refresh, first
//     half against second half of the run (a flat count does not grow);
//  2. colour picker opening: median time to open the picker (still rendered
//     with the clip neutralised and restored), paired with the ffmpeg
//     program decoding one frame at the same position (ratio);
//  3. material preview of a 60-minute 1080p file: the longest gap of a 5 ms
//     GUI timer from the preview request until the strip has its picture,
//     paired with the ffprobe program probing the file (ratio).
//
//   monitor_panel_bench [--runs N] [--long file.mp4]
//
// Media is made with the ffmpeg program in a temporary folder (the 60-minute
// file is a one-minute segment repeated; pass --long to use another). Run under Xvfb
// (xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX").
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "BClip.h"
#include "BEngineManager.h"
#include "BPlayerPanel.h"
#include "BPlayerPanelAssetPreviewWidget.h"
#include "BPlayerPanelMattingStraw.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BTrack.h"
#include "CanvasWorker.h"
#include "KvStartup.h"
#include "MonitorBenchUtil.h"

// Heap allocations of the whole program (the counter is read around one
// refresh on the GUI thread; other threads add noise that the median of the
// halves irons out).
static std::atomic<long long> g_allocations{0};

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using monitorbench::LoadAverage;
using monitorbench::Median;
using monitorbench::Percentile;

bool Ffmpeg(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args) == 0;
}

double TimeProgram(const QString& program, const QStringList& args)
{
    QElapsedTimer t;
    t.start();
    QProcess::execute(program, args);
    return t.nsecsElapsed() / 1e6;
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void ClearTimeline(BTimeline* timeline)
{
    timeline->Stop(false);
    qDeleteAll(timeline->Tracks());
    timeline->SetCurPos(0, true);
    Pump(300);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    QString longFile;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (a == QLatin1String("--long") && i + 1 < argc)
            longFile = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir home;
    monitorbench::PrepareEnvironment(home);
    QApplication app(argc, argv);
    kivo::InitResources();
    kivo::InitLogging();

    const QString clip = home.path() + QStringLiteral("/clip1080p30.mp4");
    const QString green = home.path() + QStringLiteral("/green.mp4");
    if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=12", "-c:v", "libx264", "-preset",
                 "ultrafast", "-pix_fmt", "yuv420p", clip}) ||
        !Ffmpeg({"-f", "lavfi", "-i", "color=c=0x00FF00:size=1920x1080:rate=30:duration=4", "-c:v", "libx264",
                 "-preset", "ultrafast", "-pix_fmt", "yuv420p", green})) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "the engine did not start (%d)\n", BEngineManager::m_lastError);
        return 1;
    }
    QPointer<BTimeline> timeline = BEngineManager::Inst()->MainTimeline();
    BPlayerPanel panel;
    panel.resize(1000, 640);
    panel.show();
    BPlayerPanelPreviewWidget* body = panel.PreviewWidget();
    Pump(1500);

    // ---- 1. canvas refresh with 10 selected clips
    QList<QPointer<BClip>> clips;
    for (int i = 0; i < 10; ++i) {
        BTrack* track = timeline->InsertTrack(timeline->trackCount() + 1);
        BAssetInfo asset;
        asset.type = qma::ClipVideo;
        asset.srcPath = clip;
        clips << track->InsertClip(asset, 0);
    }
    const long long duration = timeline->GetDuration();
    std::vector<double> p50Runs, p99Runs, allocFirstRuns, allocSecondRuns, framesRuns;
    for (int run = 0; run < runs; ++run) {
        timeline->SetCurPos(0, true);
        body->SetCurrentClip(clips);
        Pump(800);
        std::vector<double> refreshMs;
        std::vector<double> allocations;
        QMetaObject::Connection frames =
            QObject::connect(body->Preview(), &CQmPreviewWidget::signalEngineUpdate, body, [&] {
                const long long before = g_allocations.load();
                QElapsedTimer t;
                t.start();
                QMetaObject::invokeMethod(body, "OnPreviewWidgetUpdated", Qt::DirectConnection);
                refreshMs.push_back(t.nsecsElapsed() / 1e6);
                allocations.push_back(static_cast<double>(g_allocations.load() - before));
            });
        body->OnPlayFrameBtnClicked();
        QElapsedTimer wall;
        wall.start();
        while (body->IsPlaying() && wall.elapsed() < duration * 3)
            app.processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(frames);
        const size_t half = allocations.size() / 2;
        p50Runs.push_back(Percentile(refreshMs, 0.5));
        p99Runs.push_back(Percentile(refreshMs, 0.99));
        allocFirstRuns.push_back(Median(std::vector<double>(allocations.begin(), allocations.begin() + half)));
        allocSecondRuns.push_back(Median(std::vector<double>(allocations.begin() + half, allocations.end())));
        framesRuns.push_back(static_cast<double>(refreshMs.size()));
        std::printf("refresh run %d: %zu frames, p50 %.3f ms, p99 %.3f ms, allocations/refresh %.0f then %.0f "
                    "(load %s)\n",
                    run + 1, refreshMs.size(), p50Runs.back(), p99Runs.back(), allocFirstRuns.back(),
                    allocSecondRuns.back(), qPrintable(LoadAverage()));
        std::fflush(stdout);
    }
    std::printf("canvas refresh, 10 selected clips at 30 fps: median p99 %.3f ms (budget 4 ms, ratio %.2f), p50 "
                "%.3f ms, allocations per refresh %.0f -> %.0f (load %s)\n",
                Median(p99Runs), Median(p99Runs) / 4.0, Median(p50Runs), Median(allocFirstRuns),
                Median(allocSecondRuns), qPrintable(LoadAverage()));
    body->SetCurrentClip({});
    ClearTimeline(timeline);

    // ---- 2. colour picker opening
    {
        BTrack* track = timeline->InsertTrack(1);
        BAssetInfo asset;
        asset.type = qma::ClipVideo;
        asset.srcPath = green;
        QPointer<BClip> keyed = track->InsertClip(asset, 0);
        const long long seek = 1000;
        timeline->SetCurPos(seek, true);
        keyed->SetMediaParam(0x10043, 50, seek, nullptr);
        keyed->SetMediaParam(0x10700, 1, 0, nullptr);
        keyed->SetPropMattingColor(0x00FF00);
        body->SetCurrentClip({keyed});
        Pump(500);
        QWidget requester;
        std::vector<double> openMs, peerMs;
        for (int run = 0; run < std::max(5, runs); ++run) {
            QElapsedTimer t;
            t.start();
            panel.OnMattingStrawStatusChanged(true, &requester);
            openMs.push_back(t.nsecsElapsed() / 1e6);
            const bool ok = body->Eyedropper()->IsOn() && !body->Eyedropper()->Frame().isNull();
            panel.OnMattingStrawStatusChanged(false, &requester);
            if (!ok)
                std::printf("picker run %d: no still\n", run + 1);
            peerMs.push_back(TimeProgram(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-ss", "1", "-i",
                                                                    green, "-frames:v", "1", "-f", "null", "-"}));
            Pump(100);
        }
        std::printf("colour picker opening: median %.1f ms (limit 300 ms), ffmpeg one frame %.1f ms, ratio %.2f "
                    "(load %s)\n",
                    Median(openMs), Median(peerMs), Median(openMs) / Median(peerMs), qPrintable(LoadAverage()));
        body->SetCurrentClip({});
        ClearTimeline(timeline);
    }

    // ---- 3. previewing a 60-minute 1080p file
    if (longFile.isEmpty()) {
        longFile = home.path() + QStringLiteral("/long1080p.mp4");
        std::printf("making a 60-minute 1080p file ...\n");
        std::fflush(stdout);
        // A one-minute segment repeated sixty times (stream copy).
        const QString segment = home.path() + QStringLiteral("/segment1080p.mp4");
        if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v", "libx264", "-preset",
                     "ultrafast", "-g", "300", "-pix_fmt", "yuv420p", segment}) ||
            !Ffmpeg({"-stream_loop", "59", "-i", segment, "-c", "copy", longFile})) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }
    {
        // One material on the timeline so the preview has a canvas.
        BTrack* track = timeline->InsertTrack(1);
        BAssetInfo asset;
        asset.type = qma::ClipVideo;
        asset.srcPath = clip;
        track->InsertClip(asset, 0);
        Pump(500);
        std::vector<double> stallMs, readyMs, peerMs;
        for (int run = 0; run < runs; ++run) {
            AssetItemInfo item;
            item.itemType = assetItemTypeLocalVideo;
            item.srcPath = longFile;
            item.displayName = QStringLiteral("long%1.mp4").arg(run);
            item.itemName = item.displayName;
            item.duration = 3600000;
            QElapsedTimer gap;
            double longest = 0;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                longest = std::max(longest, gap.nsecsElapsed() / 1e6);
                gap.restart();
            });
            preview::BAssetPreviewWidget* picture = body->AssetPreviewPanel()->Picture();
            bool ready = false;
            QMetaObject::Connection done = QObject::connect(picture, &preview::BAssetPreviewWidget::SignalPictureUpdated,
                                                            [&] { ready = true; });
            ticker.start();
            gap.start();
            QElapsedTimer total;
            total.start();
            QTimer::singleShot(0, [&] { timeline->OnAssetPreview(&item); });
            while (!ready && total.elapsed() < 120000)
                app.processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            ticker.stop();
            QObject::disconnect(done);
            readyMs.push_back(total.nsecsElapsed() / 1e6);
            stallMs.push_back(longest);
            timeline->ExitPreview();
            Pump(300);
            peerMs.push_back(TimeProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", longFile}));
            std::printf("preview run %d: longest GUI stall %.1f ms, strip after %.0f ms, ffprobe %.1f ms (load %s)\n",
                        run + 1, stallMs.back(), readyMs.back(), peerMs.back(), qPrintable(LoadAverage()));
            std::fflush(stdout);
        }
        std::printf("60-min 1080p preview: median longest GUI stall %.1f ms (limit 100 ms), ffprobe %.1f ms, ratio "
                    "%.2f (load %s)\n",
                    Median(stallMs), Median(peerMs), Median(stallMs) / Median(peerMs), qPrintable(LoadAverage()));
    }
    ClearTimeline(timeline);
    BEngineManager::UnRegister();
    return 0;
}
