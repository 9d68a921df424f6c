// Wall time of a 60 s 1080p30 export made through the release dialog's
// progress panel (BExportProgressWidget) against the same make started from
// a bare program (BEngineManager::MakeTimeline), in paired runs of
// alternating order; and how late a 10 ms timer of the GUI thread gets
// meanwhile, while abandoned exports stop, and during a 4K first-frame grab.
//
// usage: kivo_export_bench [pairs]   (default 3; needs an X display)
#include "BAssetInfo.h"
#include "BClip.h"
#include "BEngineManager.h"
#include "BExportProgressWidget.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CKvGlobalApp.h"
#include "ExportOptions.h"
#include "KvStartup.h"
#include "SuerMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

// The largest lateness of a 10 ms timer while it runs.
struct LatenessProbe {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    // Ticks more than 100 ms late: (when the tick came, how late), ms.
    std::vector<std::pair<qint64, qint64>> stalls;
    LatenessProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            const qint64 late = now - last - 10;
            worst = std::max(worst, late);
            if (late > 100)
                stalls.emplace_back(now, late);
            last = now;
        });
        clock.start();
        timer.start(10);
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString loadAverage()
{
    QFile file("/proc/loadavg");
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).section(' ', 0, 2);
}

SReleaseTexportParams job(const QString& path)
{
    SReleaseTexportParams params;
    params.resolutionIndex = 2;
    params.resolution = "1080P";
    params.frameRateIndex = 2;
    params.frameRate = "30fps";
    params.bitRateIndex = 1;
    params.bitRate = "middle";
    params.encodeIndex = 0;
    params.encode = "H.264";
    params.format = "mp4";
    params.duration = 60000;
    params.exportPath = path;
    params.workName = QFileInfo(path).fileName();
    return params;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    CKvGlobalApp app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    kivo::InitResources();
    kivo::InitLogging();
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString source = dir.path() + "/src.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=30:duration=60", "-f", "lavfi", "-i",
                            "sine=frequency=440:duration=60", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                            "yuv420p", "-c:a", "aac", "-shortest", source});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine registration failed: 0x%x\n", BEngineManager::m_lastError);
        return 1;
    }
    BTimeline* timeline = BEngineManager::Inst()->MainTimeline();
    BAssetInfo asset;
    asset.type = 1;
    asset.srcPath = source;
    asset.displayName = asset.itemName = "src";
    if (!timeline->InsertTrack(timeline->trackCount() + 1)->InsertClip(asset, 0)) {
        std::fprintf(stderr, "the source could not be placed\n");
        return 1;
    }
    timeline->SetPreviewSize(16.0f / 9.0f, 1080);

    // The same timer during the bare makes: what the machine's load alone
    // does to it.
    qint64 bareLateness = 0;
    auto bare = [&](const QString& path) {
        QEventLoop loop;
        const auto done = QObject::connect(timeline, &BTimeline::sigMakeDone, &loop, &QEventLoop::quit);
        LatenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        BEngineManager::Inst()->MakeTimeline(path, exportoptions::MakeConfigFor(job(path), timeline->AspectRatio()),
                                            timeline);
        loop.exec();
        QObject::disconnect(done);
        bareLateness = std::max(bareLateness, probe.worst);
        return timeline->LastExportRes() == qma::MakeSucceeded ? clock.elapsed() / 1000.0 : -1.0;
    };
    qint64 worstLateness = 0;
    auto throughDialog = [&](const QString& path) {
        BExportProgressWidget panel(job(path), false, nullptr);
        QEventLoop loop;
        int result = 0;
        QObject::connect(&panel, &BExportProgressWidget::sigEngineExportFinished, &loop, [&](int code) {
            result = code;
            loop.quit();
        });
        LatenessProbe probe;
        // When the make started and ended, to place the stalls.
        qint64 firstProgress = -1, makeDone = -1, full = -1;
        const auto progress = QObject::connect(timeline, &BTimeline::sigCurMakePos, &loop, [&](long long, int p) {
            if (firstProgress < 0)
                firstProgress = probe.clock.elapsed();
            if (p >= 100 && full < 0)
                full = probe.clock.elapsed();
        });
        const auto doneAt = QObject::connect(timeline, &BTimeline::sigMakeDone, &loop,
                                             [&] { makeDone = probe.clock.elapsed(); });
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, &panel, &BExportProgressWidget::OnStartExportFileByTimeline);
        loop.exec();
        const qint64 finished = probe.clock.elapsed();
        QObject::disconnect(progress);
        QObject::disconnect(doneAt);
        worstLateness = std::max(worstLateness, probe.worst);
        std::printf("  dialog export: 100%% at %lld ms, make done at %lld ms, finished at %lld ms\n",
                    static_cast<long long>(full), static_cast<long long>(makeDone),
                    static_cast<long long>(finished));
        for (const auto& [at, late] : probe.stalls)
            std::printf("  stall of %lld ms ending at %lld ms (first progress at %lld ms, make done at %lld ms, "
                        "finished at %lld ms)\n",
                        static_cast<long long>(late), static_cast<long long>(at),
                        static_cast<long long>(firstProgress), static_cast<long long>(makeDone),
                        static_cast<long long>(probe.clock.elapsed()));
        return result == 1 ? clock.elapsed() / 1000.0 : -1.0;
    };

    std::vector<double> bareTimes, dialogTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        const QString a = dir.path() + QStringLiteral("/bare%1.mp4").arg(i);
        const QString b = dir.path() + QStringLiteral("/dialog%1.mp4").arg(i);
        double tb = 0, td = 0;
        if (i % 2 == 0) {
            tb = bare(a);
            td = throughDialog(b);
        } else {
            td = throughDialog(b);
            tb = bare(a);
        }
        if (tb <= 0 || td <= 0) {
            std::fprintf(stderr, "export %d failed\n", i);
            return 1;
        }
        bareTimes.push_back(tb);
        dialogTimes.push_back(td);
        ratios.push_back(td / tb);
        QFile::remove(a);
        QFile::remove(b);
        std::printf("pair %d: bare %.2f s, dialog %.2f s, ratio %.3f (load %s)\n", i, tb, td, td / tb,
                    loadAverage().toUtf8().constData());
        std::fflush(stdout);
    }

    // Abandoned dialog exports: "yes" to the question a few seconds in, then
    // how late the timer gets until the panel reports the abandon.
    qint64 abandonLateness = 0;
    std::vector<double> abandonTimes;
    for (int i = 0; i < pairs; ++i) {
        const QString path = dir.path() + QStringLiteral("/abandoned%1.mp4").arg(i);
        BExportProgressWidget panel(job(path), false, nullptr);
        QEventLoop loop;
        QObject::connect(&panel, &BExportProgressWidget::sigEngineExportingCancle, &loop, &QEventLoop::quit);
        QObject::connect(&panel, &BExportProgressWidget::sigEngineExportFinished, &loop, &QEventLoop::quit);
        std::unique_ptr<LatenessProbe> probe;
        QElapsedTimer answered;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<SuerMessageBox*>(w); box && box->isVisible()) {
                    answer.stop();
                    probe = std::make_unique<LatenessProbe>();
                    answered.start();
                    box->done(1);
                    return;
                }
            }
        });
        QTimer::singleShot(0, &panel, &BExportProgressWidget::OnStartExportFileByTimeline);
        QTimer::singleShot(4000, &panel, [&] {
            answer.start(20);
            panel.IsCancelExporting(0);
        });
        loop.exec();
        if (!probe || QFile::exists(path) || QFile::exists(exportoptions::PartPathOf(path))) {
            std::fprintf(stderr, "abandon %d did not leave the folder clean\n", i);
            return 1;
        }
        abandonLateness = std::max(abandonLateness, probe->worst);
        abandonTimes.push_back(answered.elapsed() / 1000.0);
        std::printf("abandon %d: reported %.3f s after the answer, worst lateness %lld ms (load %s)\n", i,
                    answered.elapsed() / 1000.0, static_cast<long long>(probe->worst),
                    loadAverage().toUtf8().constData());
        std::fflush(stdout);
    }

    qint64 grabLateness = 0;
    bool grabbed = false;
    {
        LatenessProbe probe;
        QEventLoop wait;
        QTimer::singleShot(50, [&] {
            // As the export dialogs ask for it: made on the engine's thread.
            BEngineManager::Inst()->RequestTimelineImage(
                0, 3840, 2160, &wait,
                [&](const QImage& image) {
                    grabbed = !image.isNull();
                    QTimer::singleShot(100, &wait, &QEventLoop::quit);
                },
                timeline);
        });
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        wait.exec();
        grabLateness = probe.worst;
    }
    std::printf("median bare %.2f s, median dialog %.2f s, median ratio dialog/bare %.3f\n", median(bareTimes),
                median(dialogTimes), median(ratios));
    std::printf("10 ms timer: worst lateness %lld ms during the dialog exports (%lld ms during the bare ones), %lld ms "
                "around a 4K grab (%s)\n",
                static_cast<long long>(worstLateness), static_cast<long long>(bareLateness),
                static_cast<long long>(grabLateness),
                grabbed ? "image made" : "no image");
    std::printf("abandon: worst lateness %lld ms, median %.3f s from the answer to the report\n",
                static_cast<long long>(abandonLateness), median(abandonTimes));
    std::printf("load average %s\n", loadAverage().toUtf8().constData());
    BEngineManager::UnRegister();
    return 0;
}
