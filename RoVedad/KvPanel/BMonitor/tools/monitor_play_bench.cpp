// Playback in the monitor: plays a 1080p30 clip through the real engine in a
// monitor panel whose preview is 640 x 360 (the engine canvas follows it)
// and reports, per run and as medians, the frames the canvas worker produced,
// the frames the preview drew (of the clip's frame count), the paint time
// (p50/p95 of paintGL) and the worker's wait for the frame lock.
//
//   monitor_play_bench [clip.mp4] [--runs N]
//
// Without a clip a 25 s testsrc2 1920x1080 30 fps H.264 file is made with
// the ffmpeg program. Run under Xvfb (xvfb-run -a -s "-screen 0 1920x1080x24
// +extension GLX"). Settings and logs go to a temporary folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include "BClip.h"
#include "BEngineManager.h"
#include "BPlayerPanel.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BTrack.h"
#include "CQmPreviewWidget.h"
#include "CanvasWorker.h"
#include "KvStartup.h"
#include "MonitorBenchUtil.h"
#include "QmEngine.h"

namespace {

using monitorbench::LoadAverage;
using monitorbench::Median;
using monitorbench::Percentile;
using monitorbench::ThreadCpuMs;

// Measures paintGL of the preview, from its paint event to the frame signal:
// the wall time and the GUI thread's processor time.
class PaintClock : public QObject {
public:
    explicit PaintClock(CQmPreviewWidget* preview) : m_preview(preview)
    {
        preview->installEventFilter(this);
        connect(preview, &CQmPreviewWidget::signalEngineUpdate, this, [this] {
            if (m_started >= 0) {
                m_paintsMs.push_back((m_clock.nsecsElapsed() - m_started) / 1e6);
                m_paintsCpuMs.push_back(ThreadCpuMs() - m_startedCpu);
                m_started = -1;
            }
            ++m_drawn;
        });
        m_clock.start();
    }
    void Reset()
    {
        m_paintsMs.clear();
        m_paintsCpuMs.clear();
        m_drawn = 0;
    }
    int drawn() const { return m_drawn; }
    const std::vector<double>& paintsMs() const { return m_paintsMs; }
    const std::vector<double>& paintsCpuMs() const { return m_paintsCpuMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_preview && event->type() == QEvent::Paint) {
            m_started = m_clock.nsecsElapsed();
            m_startedCpu = ThreadCpuMs();
        }
        return false;
    }

private:
    CQmPreviewWidget* m_preview;
    QElapsedTimer m_clock;
    qint64 m_started = -1;
    double m_startedCpu = 0;
    std::vector<double> m_paintsMs;
    std::vector<double> m_paintsCpuMs;
    int m_drawn = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QString clip;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            clip = a;
    }

    QTemporaryDir home;
    monitorbench::PrepareEnvironment(home);
    QApplication app(argc, argv);
    kivo::InitResources();
    kivo::InitLogging();

    if (clip.isEmpty()) {
        clip = home.path() + QStringLiteral("/play1080p30.mp4");
        std::printf("making %s ...\n", qPrintable(clip));
        std::fflush(stdout);
        const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
                                         {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc2=size=1920x1080:rate=30:duration=25", "-c:v", "libx264", "-preset",
                                          "veryfast", "-pix_fmt", "yuv420p", clip});
        if (rc != 0) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }

    qma::CCanvasWorker::SetBindTimeoutMs(20000);
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "the engine did not start (%d)\n", BEngineManager::m_lastError);
        return 1;
    }
    QPointer<BTimeline> timeline = BEngineManager::Inst()->MainTimeline();
    BTrack* track = timeline->InsertTrack(1);
    BAssetInfo asset;
    asset.type = qma::ClipVideo;
    asset.srcPath = clip;
    if (!track->InsertClip(asset, 0)) {
        std::fprintf(stderr, "the engine refused %s\n", qPrintable(clip));
        return 1;
    }
    const long long duration = timeline->GetDuration();
    const int clipFrames = static_cast<int>(duration * 30 / 1000);

    // A 16:9 canvas of 640 x 360: the body's area is the panel less 8 px
    // margins and the 40 px control bar; 641 px wide, as 640 / 1.7777778f
    // falls a hair short of 360 lines.
    BPlayerPanel panel;
    panel.resize(657, 416);
    panel.show();
    BPlayerPanelPreviewWidget* body = panel.PreviewWidget();
    CQmPreviewWidget* preview = body->Preview();
    PaintClock paints(preview);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        app.processEvents(QEventLoop::AllEvents, 20);
    float ratio = 0;
    int canvasHeight = 0;
    timeline->GetPreviewSize(ratio, canvasHeight);

    qma::CCanvasWorker* worker = timeline->Engine()->Proxy()->Worker();
    std::atomic<int> produced{0};
    QObject::connect(
        timeline.data(), &BTimeline::sigTexureUpdate, preview, [&produced] { ++produced; }, Qt::DirectConnection);

    std::printf("monitor_play_bench: %s, %lld ms (%d frames), preview %dx%d, canvas %dx%d, engine %s\n",
                qPrintable(clip), duration, clipFrames, preview->width(), preview->height(),
                static_cast<int>(canvasHeight * ratio), canvasHeight, qma::EX::SDKVersion());
    std::vector<double> drawnRuns, producedRuns, p50Runs, p95Runs, cpu50Runs, cpu95Runs, waitMeanRuns, waitMaxRuns;
    for (int run = 0; run < runs; ++run) {
        timeline->SetCurPos(0, true);
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1000)
            app.processEvents(QEventLoop::AllEvents, 20);
        paints.Reset();
        produced = 0;
        const qma::CCanvasWorker::TextureWaitStats before = worker->TextureWait();
        const QString load = LoadAverage();
        QElapsedTimer wall;
        wall.start();
        body->OnPlayFrameBtnClicked();
        while (body->IsPlaying() && wall.elapsed() < duration * 3)
            app.processEvents(QEventLoop::AllEvents, 5);
        const qint64 playedMs = wall.elapsed();
        app.processEvents();
        const qma::CCanvasWorker::TextureWaitStats after = worker->TextureWait();
        const uint64_t waits = after.count - before.count;
        const double waitMean = waits ? (after.totalNs - before.totalNs) / 1e6 / waits : 0;
        const double waitMax = after.maxNs / 1e6;
        const double p50 = Percentile(paints.paintsMs(), 0.5);
        const double p95 = Percentile(paints.paintsMs(), 0.95);
        const double cpu50 = Percentile(paints.paintsCpuMs(), 0.5);
        const double cpu95 = Percentile(paints.paintsCpuMs(), 0.95);
        std::printf("run %d: played %lld ms, worker frames %d, drawn %d of %d, paint p50 %.2f ms p95 %.2f ms "
                    "(GUI thread processor time p50 %.2f ms p95 %.2f ms), frame-lock wait mean %.3f ms max %.3f ms "
                    "(%llu waits), load %s\n",
                    run + 1, static_cast<long long>(playedMs), produced.load(), paints.drawn(), clipFrames, p50, p95,
                    cpu50, cpu95, waitMean, waitMax, static_cast<unsigned long long>(waits), qPrintable(load));
        std::fflush(stdout);
        drawnRuns.push_back(paints.drawn());
        producedRuns.push_back(produced.load());
        p50Runs.push_back(p50);
        p95Runs.push_back(p95);
        cpu50Runs.push_back(cpu50);
        cpu95Runs.push_back(cpu95);
        waitMeanRuns.push_back(waitMean);
        waitMaxRuns.push_back(waitMax);
    }
    std::printf("median of %d runs: worker frames %.0f, drawn %.0f of %d (target >= %d), paint p50 %.2f ms p95 %.2f "
                "ms (processor p50 %.2f ms p95 %.2f ms), frame-lock wait mean %.3f ms max %.3f ms, load %s\n",
                runs, Median(producedRuns), Median(drawnRuns), clipFrames, clipFrames * 740 / 750, Median(p50Runs),
                Median(p95Runs), Median(cpu50Runs), Median(cpu95Runs), Median(waitMeanRuns), Median(waitMaxRuns),
                qPrintable(LoadAverage()));
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
