// One cold start of the editor up to a painted main editing window: the
// start-up steps of main, engine registration, the main window on a draft,
// and its first paint. Prints the milliseconds from the process start
// (KIVO_BENCH_T0_NS, the caller's CLOCK_REALTIME in nanoseconds just before
// it started this process) to the end of the first paint.
//
//   kivo_coldstart_bench --prepare   writes a fixture draft, prints its id
//   kivo_coldstart_bench <draft id>  one measured start
#include "BEngineManager.h"
#include "BasicVariables.h"
#include "CKvGlobalApp.h"
#include "CKvMainEditWindow.h"
#include "KvRecords.h"
#include "KvStartup.h"
#include "SensorsDataManager.h"

#include <KivoLog.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSurfaceFormat>
#include <QTimer>
#include <QUuid>

#include <clocale>
#include <cstdio>
#include <ctime>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A draft of 4 tracks with 40 clips each, as a real project would have.
QString prepareDraft()
{
    const QString uid = BDraftManager::newDraftId();
    const QString folder = BDraftManager::draftFolderPath() + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    QJsonArray tracks;
    for (int t = 0; t < 4; ++t) {
        QJsonArray clips;
        for (int c = 0; c < 40; ++c)
            clips.append(QJsonObject{{"id", t * 100 + c}, {"start", c * 3000}, {"duration", 3000}});
        tracks.append(QJsonObject{{"type", t == 0 ? 1 : 2}, {"clips", clips}});
    }
    QFile file(folder + QStringLiteral("/10-00-00-0--{") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
               QStringLiteral("}.json"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(QJsonObject{{"tracks", tracks}}).toJson());
    return uid;
}

// Notes the end of the window's first paint.
class FirstPaint : public QObject {
public:
    long long doneNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && doneNs == 0) {
            // After this event the paint and the flush to the screen are done.
            QTimer::singleShot(0, this, [this] {
                if (doneNs == 0) {
                    doneNs = nowNs();
                    QCoreApplication::quit();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const QByteArray t0Text = qgetenv("KIVO_BENCH_T0_NS");
    const long long t0 = t0Text.isEmpty() ? nowNs() : t0Text.toLongLong();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setApplicationName(QStringLiteral("Kivo"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    CKvGlobalApp app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    kivo::InitResources();
    kivo::InitLogging();

    const QString arg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (arg == QLatin1String("--prepare")) {
        const QString uid = prepareDraft();
        std::printf("%s\n", uid.toUtf8().constData());
        return uid.isEmpty() ? 1 : 0;
    }
    if (!BDraftManager::isDraftId(arg)) {
        std::fprintf(stderr, "usage: kivo_coldstart_bench --prepare | <draft id>\n");
        return 2;
    }

    BasicVariables::Init();
    kivo::InstallTranslations(app);
    kivo::LoadStyleSheet(app);
    SensorsDataManager::GetInstance();
    RegisterKvRecordMetaTypes();
    const long long startupNs = nowNs();

    if (!BEngineManager::Register()) {
        std::fprintf(stderr, "engine registration failed: 0x%x\n", BEngineManager::m_lastError);
        return 1;
    }
    const long long registeredNs = nowNs();
    auto* window = new CKvMainEditWindow(nullptr);
    window->initEditWindowByDraft(arg, QStringLiteral("bench"), QString());
    const long long builtNs = nowNs();
    FirstPaint paint;
    window->installEventFilter(&paint);
    window->showMaximized();
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    const int rc = app.exec();
    if (rc != 0 || paint.doneNs == 0) {
        std::fprintf(stderr, "no paint\n");
        return 1;
    }
    auto ms = [t0](long long ns) { return double(ns - t0) / 1e6; };
    std::printf("startup %.1f registered %.1f window %.1f painted %.1f\n", ms(startupNs), ms(registeredNs), ms(builtNs),
                ms(paint.doneNs));
    delete window;
    return 0;
}
