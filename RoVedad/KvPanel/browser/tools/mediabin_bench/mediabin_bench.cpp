// mediabin_bench: how fast the media bin takes in a folder of files, against
// the ffprobe program run on each file in sequence, and how long the GUI
// thread stalls meanwhile.
//
// Media (made once with the ffmpeg program, then copied): 120 two-second
// 1080p H.264 files, 40 JPEG pictures of 4000 x 3000 and 40 WAV files. Each
// round runs ffprobe -show_format -show_streams over the 200 files, then
// imports them into a fresh media bin page with an empty media cache, and
// times both; a 10 ms timer measures the longest stall of the GUI thread
// during the import. Prints the medians of the rounds (the ratio is ffprobe's
// time over the bin's, so above 1 means the bin is faster) and the load.
// Also prints how many tiles were shown when the longest stall ended, which
// tells the per-file steps from the batch's end, and the single event
// delivery that took longest (its receiver's class and the event type), which
// names what the GUI thread was doing. Beside each of the two it prints how
// much of that time the GUI thread ran on a CPU: the rest it was waiting,
// for a core or for the X server.
// Run under Xvfb: xvfb-run -a build/tools/mediabin_bench [rounds] [noffprobe]
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "CKvPageAsset.h"
#include "KvStartup.h"

namespace {

// CPU time the calling thread has run, in microseconds.
qint64 ThreadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Times every outermost event delivery of the GUI thread.
class TimingApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = ThreadCpuUs();
        const int type = int(event->type());
        QString cls = receiver->metaObject()->className();
        if (receiver->isWindowType()) {  // name the widget of the window
            for (QWidget* w : QApplication::topLevelWidgets())
                if (static_cast<QObject*>(w->windowHandle()) == receiver)
                    cls += QString(" of %1").arg(w->metaObject()->className());
        }
        const bool r = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ms = t.elapsed();
        if (ms > longestMs) {
            longestMs = ms;
            longestCpuMs = (ThreadCpuUs() - cpu0) / 1000;
            longestWhat = QString("%1 to %2").arg(type).arg(cls).toStdString();
        }
        return r;
    }
    qint64 longestMs = 0;
    qint64 longestCpuMs = 0;  // of it, time the GUI thread ran
    std::string longestWhat;

private:
    int m_depth = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

bool Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Ffmpeg(const QStringList& args)
{
    return Run("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
}

QStringList MakeMedia(const QString& dir)
{
    const QString video = dir + "/seed.mp4", picture = dir + "/seed.jpg", audio = dir + "/seed.wav";
    if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=2", "-c:v", "libx264", "-preset",
                 "ultrafast", "-pix_fmt", "yuv420p", video}) ||
        !Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=4000x3000", "-frames:v", "1", "-q:v", "3", picture}) ||
        !Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "pcm_s16le", audio}))
        return {};
    QStringList files;
    auto copies = [&](const QString& seed, const QString& stem, const QString& ext, int n) {
        for (int i = 0; i < n; ++i) {
            const QString path = dir + QString("/%1%2.%3").arg(stem).arg(i, 3, 10, QChar('0')).arg(ext);
            QFile::copy(seed, path);
            files.append(path);
        }
    };
    copies(video, "v", "mp4", 120);
    copies(picture, "p", "jpg", 40);
    copies(audio, "a", "wav", 40);
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TimingApp app(argc, argv);
    kivo::InitResources();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A refused file would open a modal box: close it and count it.
    int boxes = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->done(0);
        }
    });
    closer.start(50);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // The bin alone (no peer run): for looking at the stall.
    const bool peer = !(argc > 2 && QByteArray(argv[2]) == "noffprobe");
    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine registration failed\n");
        return 1;
    }
    QTemporaryDir dir(QDir::homePath() + "/.cache/kivo-mediabin-bench-XXXXXX");
    const QStringList files = MakeMedia(dir.path());
    if (files.size() != 200) {
        std::fprintf(stderr, "making the media failed\n");
        return 1;
    }
    std::vector<double> ffprobeMs, binMs, ratios, stalls;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; peer && i < files.size(); ++i)
            Run("ffprobe", {"-v", "error", "-show_format", "-show_streams", files[i]});
        const double ff = t.elapsed();

        // A fresh page on an empty media cache.
        auto* cache = new BMediaSingleton(&app);
        BMediaSingleton::setInstance(cache);
        auto* page = new CKvPageAsset;
        page->resize(900, 700);
        page->show();
        // The page's first paint (window mapping, fonts) belongs to opening
        // the editor, not to the import: let it happen first.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0, lastCpu = ThreadCpuUs(), worstCpu = 0;
        int worstAt = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed(), cpu = ThreadCpuUs();
            if (now - last - 10 > worst) {
                worst = now - last - 10;
                worstCpu = (cpu - lastCpu) / 1000;
                worstAt = page->assetList().size();
            }
            last = now;
            lastCpu = cpu;
        });
        tick.start(10);
        app.longestMs = 0;
        app.longestCpuMs = 0;
        app.longestWhat.clear();
        QMetaObject::invokeMethod(page, "importFiles", Q_ARG(QStringList, files));
        // Waits for events like the editor's own loop does (the 10 ms timer
        // wakes it): a loop that polls without waiting would keep the GUI
        // thread busy in poll() and measure its own spinning.
        while (!page->importsIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double bin = clock.elapsed();
        tick.stop();
        const int tiles = page->assetList().size();
        delete page;
        delete cache;
        ffprobeMs.push_back(ff);
        binMs.push_back(bin);
        ratios.push_back(ff / std::max(1.0, bin));
        stalls.push_back(double(worst));
        std::printf("round %d: ffprobe %.0f ms, media bin %.0f ms (%d tiles, %d refused), ratio %.2f, stall %lld ms "
                    "(%lld ms on the CPU, at %d tiles); longest event %lld ms, %lld ms of it on the CPU (type %s)\n",
                    round + 1, ff, bin, tiles, boxes, ff / std::max(1.0, bin), static_cast<long long>(worst),
                    static_cast<long long>(worstCpu), worstAt, static_cast<long long>(app.longestMs),
                    static_cast<long long>(app.longestCpuMs), app.longestWhat.c_str());
        boxes = 0;
    }
    std::printf("median: ffprobe %.0f ms, media bin %.0f ms, rate ratio bin/ffprobe %.2f (target >= 0.8), "
                "longest GUI stall %.0f ms (target < 100); load %s\n",
                Median(ffprobeMs), Median(binMs), Median(ratios), Median(stalls), Load().c_str());
    BEngineManager::UnRegister();
    return 0;
}
