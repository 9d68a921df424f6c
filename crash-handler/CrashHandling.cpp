#include "CrashHandling.h"

#include "CoreAnalysis.h"
#include "CrashReportText.h"
#include "ProcessDumper.h"
#include "kivo_log_uploader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace kivo {

namespace {

constexpr uint64_t kCoreLimit = 64ull * 1024 * 1024;

QString hexAddress(uint64_t v) { return QStringLiteral("0x") + QString::number(v, 16); }

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "";
    }
}

QJsonObject stateJson(const crash::StateValues& values, bool consistent)
{
    const crashtext::ReportInfo info = crashtext::FromStateValues(values);
    QJsonObject o;
    o[QStringLiteral("consistent")] = consistent;
    o[QStringLiteral("timeline_state")] = info.timelineState;
    o[QStringLiteral("timeline_text")] = crashtext::TimelineText(info.timelineState);
    if (info.hasFileInfo) {
        o[QStringLiteral("preview_ratio")] = static_cast<double>(info.previewRatio);
        o[QStringLiteral("preview_height")] = info.previewHeight;
    }
    o[QStringLiteral("hardware_decode")] = info.hardwareDecode ? 1 : 0;
    o[QStringLiteral("hardware_encode")] = info.hardwareEncode ? 1 : 0;
    QJsonObject device;
    for (const auto& d : info.device)
        device[crashtext::DeviceInfoLabel(d.first).remove(QStringLiteral(": "))] = d.second;
    o[QStringLiteral("device")] = device;
    return o;
}

QByteArray reportJson(const QString& id, pid_t pid, const crash::CrashRecord& record, const CoreReport& core,
                      const crash::StateValues& values, bool consistent, const HandlerOptions& options,
                      const QString& coreName)
{
    QJsonObject root;
    root[QStringLiteral("id")] = id;
    root[QStringLiteral("time")] = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    root[QStringLiteral("pid")] = static_cast<qint64>(pid);
    root[QStringLiteral("crashing_thread")] = record.tid;
    root[QStringLiteral("signal")] = record.signal;
    root[QStringLiteral("signal_name")] = QLatin1String(signalName(record.signal));
    root[QStringLiteral("signal_code")] = record.info.si_code;
    root[QStringLiteral("fault_address")] = hexAddress(reinterpret_cast<uint64_t>(record.info.si_addr));
    root[QStringLiteral("core")] = coreName;
    root[QStringLiteral("upload")] = QStringLiteral("skipped: uploads disabled");
    QJsonObject annotations;
    for (const auto& a : options.annotations)
        annotations[QString::fromStdString(a.first)] = QString::fromStdString(a.second);
    root[QStringLiteral("annotations")] = annotations;
    if (!core.error.empty())
        root[QStringLiteral("analysis_error")] = QString::fromStdString(core.error);
    QJsonArray modules;
    for (const CoreModule& m : core.modules) {
        QJsonObject o;
        o[QStringLiteral("path")] = QString::fromStdString(m.path);
        o[QStringLiteral("start")] = hexAddress(m.start);
        o[QStringLiteral("end")] = hexAddress(m.end);
        o[QStringLiteral("build_id")] = QString::fromStdString(m.buildId);
        modules.append(o);
    }
    root[QStringLiteral("modules")] = modules;
    QJsonArray threads;
    for (const CoreThread& t : core.threads) {
        QJsonObject o;
        o[QStringLiteral("tid")] = t.tid;
        o[QStringLiteral("crashing")] = t.tid == record.tid;
        QJsonArray frames;
        for (const CoreFrame& f : t.frames) {
            QJsonObject fo;
            fo[QStringLiteral("pc")] = hexAddress(f.pc);
            fo[QStringLiteral("module")] = QString::fromStdString(f.module);
            fo[QStringLiteral("function")] = QString::fromStdString(f.function);
            fo[QStringLiteral("offset")] = hexAddress(f.offset);
            frames.append(fo);
        }
        o[QStringLiteral("frames")] = frames;
        if (!t.unwindError.empty())
            o[QStringLiteral("unwind_error")] = QString::fromStdString(t.unwindError);
        threads.append(o);
    }
    root[QStringLiteral("threads")] = threads;
    root[QStringLiteral("state")] = stateJson(values, consistent);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool moveInto(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool threadBelongsTo(pid_t pid, int tid)
{
    return tid > 0 && ::access(("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

}  // namespace

bool ParseHandlerOptions(int argc, char** argv, HandlerOptions* out, std::string* error)
{
    HandlerOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const size_t eq = arg.find('=');
        const bool hasValue = eq != std::string::npos;
        if (hasValue) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto needValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= argc) {
                *error = "missing value for " + arg;
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto number = [&](int* target) -> bool {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || v < 0 || v > 65535) {
                *error = "bad number for " + arg;
                return false;
            }
            *target = static_cast<int>(v);
            return true;
        };
        if (arg == "--no-rate-limit") {
            o.noRateLimit = true;
        } else if (arg == "--database") {
            if (!needValue())
                return false;
            o.database = QString::fromStdString(value);
        } else if (arg == "--metrics-dir") {
            if (!needValue())
                return false;
            o.metricsDir = QString::fromStdString(value);
        } else if (arg == "--url") {
            if (!needValue())
                return false;
            o.url = QString::fromStdString(value);
        } else if (arg == "--annotation") {
            if (!needValue())
                return false;
            const size_t sep = value.find('=');
            if (sep == std::string::npos || sep == 0) {
                *error = "an annotation is key=value";
                return false;
            }
            o.annotations[value.substr(0, sep)] = value.substr(sep + 1);
        } else if (arg == "--handshake-fd") {
            if (!needValue() || !number(&o.handshakeFd))
                return false;
        } else if (arg == "--state-fd") {
            if (!needValue() || !number(&o.stateFd))
                return false;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    if (o.database.isEmpty() || o.handshakeFd < 0) {
        *error = "--database and --handshake-fd are required";
        return false;
    }
    *out = o;
    return true;
}

QString LogFolderOf(const QString& database) { return QFileInfo(QDir::cleanPath(database)).absolutePath(); }

QString ArchiveFolderOf(const QString& database)
{
    return QFileInfo(LogFolderOf(database)).absolutePath() + QStringLiteral("/zip/");
}

CrashOutcome HandleCrashRecord(pid_t peer, const crash::CrashRecord& record, const crash::StatePage* state,
                               const HandlerOptions& options, const std::function<void(uint32_t)>& acknowledge)
{
    CrashOutcome outcome;
    outcome.reportId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();

    crash::StateValues values = crash::DefaultStateValues();
    const bool consistent = state && crash::ReadState(state, &values);

    crashdb::Database db;
    const bool haveDb = crashdb::Open(options.database, &db);
    // The record names its own thread; it must be one of the peer's.
    const bool recordOk = record.pid == peer && threadBelongsTo(peer, record.tid);
    const QString corePart = db.PendingFolder() + QLatin1Char('/') + outcome.reportId + QStringLiteral(".core.part");
    const QString jsonPart = db.PendingFolder() + QLatin1Char('/') + outcome.reportId + QStringLiteral(".json.part");

    ProcessDumper dumper(peer);
    if (haveDb && recordOk && dumper.StopAll()) {
        std::string error;
        outcome.dumped = dumper.WriteCore(QFile::encodeName(corePart).toStdString(), record, kCoreLimit, &error);
        if (!outcome.dumped)
            std::fprintf(stderr, "KIVOHandler: %s\n", error.c_str());
        outcome.threads = dumper.ThreadCount();
        outcome.coreBytes = dumper.CoreBytes();
    }
    if (haveDb) {
        const CoreReport core = outcome.dumped
                                    ? AnalyzeCore(QFile::encodeName(corePart).toStdString(), dumper.ExecutablePath())
                                    : CoreReport{{}, {}, recordOk ? "the threads could not be stopped" : "bad record"};
        const QString coreName = outcome.dumped ? outcome.reportId + QStringLiteral(".core") : QString();
        QSaveFile json(jsonPart);
        if (json.open(QIODevice::WriteOnly)) {
            json.write(reportJson(outcome.reportId, peer, record, core, values, consistent, options, coreName));
            json.commit();
        }
        const QString done = db.CompletedFolder() + QLatin1Char('/') + outcome.reportId;
        if (outcome.dumped)
            moveInto(corePart, done + QStringLiteral(".core"));
        moveInto(jsonPart, done + QStringLiteral(".json"));
        crashdb::PruneCompleted(db);
    }
    crashtext::AppendReportBlock(crashtext::DeviceInfoLogPath(LogFolderOf(options.database)),
                                 crashtext::FromStateValues(values));
    dumper.Detach();
    acknowledge(outcome.dumped ? 0u : 1u);
    return outcome;
}

void PackAndUploadAfterCrash(const HandlerOptions& options, const QString& reportId)
{
    const std::string name = GetCrashPackageDataName(reportId.toStdString());
    const LogSendOutcome sent =
        ZipLogDumpAndUploadWithGivenPath(name, ArchiveFolderOf(options.database), LogFolderOf(options.database));
    if (sent != LogSendOutcome::Sent)
        std::fprintf(stderr, "KIVOHandler: the logs were not sent (%d); they wait for the editor's next start\n",
                     static_cast<int>(sent));
}

}  // namespace kivo
