#include "KvUtils.h"

#include "BFrameGrid.h"
#include "BasicVariables.h"
#include "KvHttp.h"
#include "PosUtil.h"
#include "ProjectInfo.h"

#include <KivoLog.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QSysInfo>
#include <QWidget>

#include <cmath>

UpgradeInfo& UpgradeInfo::operator=(const UpgradeInfo& other)
{
    if (this == &other)
        return *this;
    needUpgrade = other.needUpgrade;
    version = other.version;
    info = other.info;
    packageDownloadUrl = other.packageDownloadUrl;
    fromAppStore = other.fromAppStore;
    forceUpgrade = other.forceUpgrade;
    return *this;
}

namespace utils {

namespace {
QString ensureDir(const QString& dir)
{
    QDir().mkpath(dir);
    return dir;
}

QString two(long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Frame within the second on the timeline's 30 fps grid (0..30).
long frameOf(long long ms) { return BFrameGrid::FrameNum(static_cast<double>(ms % 1000)); }

QString hms(long long ms)
{
    return QStringLiteral("%1:%2:%3").arg(two(ms / 3600000), two((ms % 3600000) / 60000), two((ms % 60000) / 1000));
}

QPointer<QNetworkReply> g_currentRequest;

void watchReply(QNetworkAccessManager* manager, QNetworkReply* reply, std::function<void(QNetworkReply*)> callback)
{
    g_currentRequest = reply;
    QObject::connect(manager, &QNetworkAccessManager::finished, manager,
                     [manager, cb = std::move(callback)](QNetworkReply* r) {
                         if (cb)
                             cb(r);
                         r->deleteLater();
                         manager->deleteLater();
                     });
}
}  // namespace

QString GetLocalDataPos() { return PosUtil::GetLocalDataPos(); }
QString GetProjectVersion() { return ProjectInfo::GetProjectVersion(); }
QString GetProjectBuild() { return ProjectInfo::GetProjectBuild(); }

QString GetSystemVersion()
{
    static const QString version = QSysInfo::productVersion();
    return version;
}

QString GetAppDataCachePos() { return ensureDir(PosUtil::GetCachePos()); }

QString LocalMaterialDir()
{
    static const QString dir = GetAppDataCachePos() + QStringLiteral("/Material/");
    return ensureDir(dir);
}

QString LocalCoverDir()
{
    static const QString dir = GetAppDataCachePos() + QStringLiteral("/Cover/");
    return ensureDir(dir);
}

QString LocalAudioDataPos() { return ensureDir(GetAppDataCachePos() + QStringLiteral("/AudioData/")); }

QString GetLocalCloudDraftDir(const QString& folderName)
{
    if (folderName.isEmpty() || folderName == QLatin1String(".") || folderName == QLatin1String("..") ||
        folderName.contains(QLatin1Char('/')) || folderName.contains(QLatin1Char('\\')) ||
        folderName.contains(QChar(0))) {
        KLOG_WARN("refused cloud draft folder name {}", folderName.toStdString());
        return QString();
    }
    return ensureDir(GetAppDataCachePos() + QStringLiteral("/CloudDraft/") + folderName + QLatin1Char('/'));
}

QString FormatMsToString(long long ms)
{
    const long f = frameOf(ms);
    return hms(ms) + (f < 10 ? QStringLiteral(".0") : QStringLiteral(".")) + QString::number(f);
}

QString FormatMsToStringRound(long long ms)
{
    const long f = frameOf(ms);
    return hms(ms) + (f < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(f);
}

QString FormatUsToString(long long us) { return FormatMsToString(us / 1000); }

QString FormatMsToStringSimplify(long long ms)
{
    // The hour test is made on the rounded seconds, so 3599.6 s reads "01:00:00"
    // and not a wrapped "00:00".
    const long long secs = ms >= 0 ? (ms + 500) / 1000 : -((-ms + 499) / 1000);
    const long long s = secs < 0 ? 0 : secs;
    if (s < 3600)
        return two(s / 60) + QLatin1Char(':') + two(s % 60);
    return two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
}

QString formatTime(unsigned long long ms)
{
    const unsigned long long s = ms / 1000;
    const unsigned long long h = s / 3600;
    const QString ms_ =
        two(static_cast<long long>((s % 3600) / 60)) + QLatin1Char(':') + two(static_cast<long long>(s % 60));
    return h ? two(static_cast<long long>(h)) + QLatin1Char(':') + ms_ : ms_;
}

QString formatTimeAgo(qint64 secsSinceEpoch)
{
    return formatTimeAgo(secsSinceEpoch, QDateTime::currentSecsSinceEpoch());
}

QString formatTimeAgo(qint64 secsSinceEpoch, qint64 nowSecs)
{
    const qint64 d = qMax<qint64>(0, nowSecs - secsSinceEpoch);
    const char* ctx = "utils";
    if (d < 60)
        return QCoreApplication::translate(ctx, "%1秒前").arg(d);
    if (d < 3600)
        return QCoreApplication::translate(ctx, "%1分钟前").arg(d / 60);
    if (d < 86400)
        return QCoreApplication::translate(ctx, "%1小时前").arg(d / 3600);
    if (d < 30 * 86400)
        return QCoreApplication::translate(ctx, "%1天前").arg(d / 86400);
    if (d < 365 * 86400)
        return QCoreApplication::translate(ctx, "%1个月前").arg(d / (30 * 86400));
    return QCoreApplication::translate(ctx, "%1年前").arg(d / (365 * 86400));
}

QString readableFilesize(unsigned long long bytes, bool withFraction)
{
    static const char* units[] = {"B", "K", "M", "G", "T", "P"};
    const int last = 5;
    int unit = 0;
    unsigned long long whole = bytes;
    unsigned long long rem = 0;
    while (whole >= 1024 && unit < last) {
        rem = whole % 1024;
        whole /= 1024;
        ++unit;
    }
    QString text = QString::number(whole);
    if (withFraction && rem != 0) {
        // Two decimal digits of the remainder as a fraction of the unit.
        const unsigned long long hundredths = rem * 100 / 1024;
        text += QLatin1Char('.') + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
    }
    return text + QLatin1String(units[unit]);
}

QPixmap getRoundedPixmap(const QPixmap& source, const int& radius, const QSize& size)
{
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    p.setClipPath(clip);
    p.fillRect(out.rect(), Qt::black);
    if (!source.isNull()) {
        const QPixmap scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    return out;
}

QPainterPath CalBezierCurve(const QPointF& a, const QPointF& b)
{
    const qreal m = (a.x() + b.x()) / 2;
    QPainterPath path(a);
    path.cubicTo(QPointF(m, a.y()), QPointF(m, b.y()), b);
    return path;
}

QPointF GetCurveInsertPoint(const QPainterPath& path, float x)
{
    for (int i = 0; i < 100; ++i) {
        const QPointF p = path.pointAtPercent(i / 100.0);
        if (p.x() >= x)
            return QPointF(x, p.y());
    }
    return QPointF(0, 0);
}

QList<QPointF> LinearQuantForCurveSpeed(const QList<QPointF>& points)
{
    QList<QPointF> out;
    if (points.size() < 2)
        return out;
    const qreal first = points.first().x();
    float range = static_cast<float>(points.last().x() - first);
    if (range < 1e-8f)
        range = 1e-8f;
    out << QPointF(0, points.first().y());
    for (int i = 1; i < points.size() - 1; ++i)
        out << QPointF(static_cast<float>((points[i].x() - first) / range), points[i].y());
    out << QPointF(1, points.last().y());
    return out;
}

QString getNativeMessage() { return QString(); }

QString getNativeMessage(const QByteArray&, void*, long*) { return QString(); }

QString DefaultFontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase().families();
        for (const char* want : {"Noto Sans CJK SC", "Noto Sans SC", "Noto Sans", "DejaVu Sans"}) {
            if (families.contains(QLatin1String(want)))
                return QString::fromLatin1(want);
        }
        return QFont().defaultFamily();
    }();
    return family;
}

void SetDefaultFontFamily(QWidget* widget, const kivo::FontInfo& info)
{
    if (!widget)
        return;
    QFont font(DefaultFontFamily());
    font.setPixelSize(qMax(1, info.pixelSize));
    // CSS weights 100..900 map onto Qt's 0..99 scale.
    font.setWeight(qBound(0, (info.weight - 100) * 99 / 800, 99));
    widget->setFont(font);
}

bool IsNetworkConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& itf : interfaces) {
        const auto flags = itf.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (!itf.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void MakeNetworkRequest(const QNetworkRequest& request, std::function<void(QNetworkReply*)> callback)
{
    QNetworkRequest req(request);
    if (req.transferTimeout() == 0)
        req.setTransferTimeout(kivo::Http::kDefaultTimeoutMs);
    // The same trust as the shared client's requests.
    if (req.url().scheme() == QLatin1String("https"))
        req.setSslConfiguration(kivo::Http::SslConfiguration());
    auto* manager = new QNetworkAccessManager();
    QNetworkReply* reply = manager->get(req);
    watchReply(manager, reply, std::move(callback));
}

void MakeNetworkRequest(const QString& url, std::function<void(QNetworkReply*)> callback)
{
    MakeNetworkRequest(QNetworkRequest(QUrl(url)), std::move(callback));
}

void AbortCurrentRequest()
{
    if (g_currentRequest && g_currentRequest->isRunning())
        g_currentRequest->abort();
}

void PostFileInByteArray(const QString& url, const QString& filePath, const QString& contentType,
                         std::function<void(QNetworkReply*)> callback)
{
    QByteArray body;
    QFile file(filePath);
    if (file.open(QIODevice::ReadOnly))
        body = file.readAll();
    else
        KLOG_WARN("cannot read {} for upload: {}", filePath.toStdString(), file.errorString().toStdString());
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    req.setTransferTimeout(kivo::Http::kDefaultTimeoutMs);
    auto* manager = new QNetworkAccessManager();
    QNetworkReply* reply = manager->post(req, body);
    watchReply(manager, reply, std::move(callback));
}

VersionNumber GetVersionFromString(const QString& text)
{
    VersionNumber v;
    QString t = text;
    if (t.endsWith(QLatin1String("beta"))) {
        v.beta = true;
        const QStringList parts = t.split(QLatin1Char('-'));
        if (parts.size() != 2)
            return v;
        t = parts.first();
    }
    const QStringList nums = t.split(QLatin1Char('.'));
    if (nums.size() != 3)
        return v;
    v.major = nums[0].toInt();
    v.minor = nums[1].toInt();
    v.patch = nums[2].toInt();
    return v;
}

int CompareVersion(const VersionNumber& a, const VersionNumber& b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return 0;
}

UpgradeInfo ParseUpgradeInfoFromServer(const QByteArray& body)
{
    UpgradeInfo info;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return info;
    const QJsonValue dataV = doc.object().value(QStringLiteral("data"));
    if (!dataV.isObject())
        return info;
    const QJsonObject data = dataV.toObject();
    for (const char* key : {"need_upgrade", "version", "info", "package_download_url"}) {
        const QJsonValue v = data.value(QLatin1String(key));
        if (v.isNull() || v.isUndefined())
            return info;
    }
    info.needUpgrade = data.value(QStringLiteral("need_upgrade")).toBool(false);
    info.version = data.value(QStringLiteral("version")).toString();
    info.info = data.value(QStringLiteral("info")).toString();
    info.packageDownloadUrl = data.value(QStringLiteral("package_download_url")).toString();
    info.forceUpgrade = data.value(QStringLiteral("force_upgrade")).toBool(false);
    const QJsonValue rate = data.value(QStringLiteral("toast_rate"));
    info.toastRate = (rate.isNull() || rate.isUndefined()) ? 2 : rate.toInt(2);
    return info;
}

UpgradeInfo ParseUpgradeInfoFromServer(QNetworkReply* reply)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return UpgradeInfo();
    return ParseUpgradeInfoFromServer(reply->readAll());
}

UpgradeInfo ParseUpgradeInfoFromAppStore(const QByteArray& body)
{
    UpgradeInfo info;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return info;
    const QJsonValue results = doc.object().value(QStringLiteral("results"));
    if (!results.isArray())
        return info;
    for (const QJsonValue& el : results.toArray()) {
        if (!el.isObject())
            continue;
        const QJsonObject o = el.toObject();
        if (o.value(QStringLiteral("version")).isString())
            info.version = o.value(QStringLiteral("version")).toString();
        if (o.value(QStringLiteral("releaseNotes")).isString()) {
            QString html;
            for (const QString& line : o.value(QStringLiteral("releaseNotes")).toString().split(QLatin1Char('\n')))
                html += QStringLiteral("<p>") + line + QStringLiteral("</p>");
            info.info = html;
        }
    }
    return info;
}

UpgradeInfo ParseUpgradeInfoFromAppStore(QNetworkReply* reply)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return UpgradeInfo();
    return ParseUpgradeInfoFromAppStore(reply->readAll());
}

UpgradeInfo GetUsefulUpgradeInfo(const UpgradeInfo& server, const UpgradeInfo& appStore)
{
    return GetUsefulUpgradeInfo(server, appStore, ProjectInfo::GetProjectVersion());
}

UpgradeInfo GetUsefulUpgradeInfo(const UpgradeInfo& server, const UpgradeInfo& appStore, const QString& runningVersion)
{
    UpgradeInfo result;  // toastRate stays 2: assignment keeps it
    const VersionNumber sv = GetVersionFromString(server.version);
    const VersionNumber av = GetVersionFromString(appStore.version);
    if (CompareVersion(sv, av) > 0) {
        result = server;
    } else {
        result = appStore;
        result.fromAppStore = true;
    }
    if (result.needUpgrade && result.forceUpgrade && !result.fromAppStore)
        return result;
    result.forceUpgrade = false;
    const VersionNumber running = GetVersionFromString(runningVersion);
    const VersionNumber chosen = GetVersionFromString(result.version);
    if (running.beta && !chosen.beta)
        result.needUpgrade = true;
    else
        result.needUpgrade = CompareVersion(chosen, running) > 0;
    return result;
}

namespace {
UpgradeInfo g_serverAnswer;
UpgradeInfo g_storeAnswer;
UpgradeHandler g_upgradeHandler;

void handleUpgradeInfo(const UpgradeInfo& server, const UpgradeInfo& appStore)
{
    if (g_upgradeHandler) {
        g_upgradeHandler(server, appStore);
        return;
    }
    const UpgradeInfo chosen = GetUsefulUpgradeInfo(server, appStore);
    if (chosen.needUpgrade)
        KLOG_INFO("version {} is offered (forced: {})", chosen.version.toStdString(), chosen.forceUpgrade);
    else
        KLOG_INFO("no newer version is offered");
}
}  // namespace

bool CheckUpdate(const UpgradeInfo& server)
{
    g_serverAnswer = server;
    g_storeAnswer = UpgradeInfo();
    MakeNetworkRequest(BasicVariables::Host(QStringLiteral("app_store_lookup")), [](QNetworkReply* reply) {
        g_storeAnswer = ParseUpgradeInfoFromAppStore(reply);
        handleUpgradeInfo(g_serverAnswer, g_storeAnswer);
    });
    return true;
}

UpgradeInfo LastServerUpgradeInfo() { return g_serverAnswer; }
UpgradeInfo LastAppStoreUpgradeInfo() { return g_storeAnswer; }
void SetUpgradeHandler(UpgradeHandler handler) { g_upgradeHandler = std::move(handler); }

}  // namespace utils

QString CKvPathUtils::getAudioRecordFilePath()
{
    const QString dir = PosUtil::GetLocalDataPos() + QStringLiteral("/RecordFile");
    QDir().mkpath(dir);
    return dir;
}
