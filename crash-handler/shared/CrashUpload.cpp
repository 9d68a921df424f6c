#include "CrashUpload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace kivo {
namespace crashupload {

namespace {

bool isLowerHex(const QByteArray& text, int length)
{
    if (text.size() != length)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void readInto(Config& config, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return;
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("upload"));
    auto text = [&s](const char* key, QString& out) {
        if (s.contains(QLatin1String(key)))
            out = s.value(QLatin1String(key)).toString().trimmed();
    };
    auto bytes = [&s](const char* key, QByteArray& out) {
        if (s.contains(QLatin1String(key)))
            out = s.value(QLatin1String(key)).toString().trimmed().toUtf8();
    };
    auto number = [&s](const char* key, int& out, int low, int high) {
        bool ok = false;
        const int v = s.value(QLatin1String(key)).toInt(&ok);
        if (ok && v >= low && v <= high)
            out = v;
    };
    text("host", config.host);
    bytes("app_key", config.appKey);
    bytes("app_secret", config.appSecret);
    bytes("sentry_token", config.sentryToken);
    number("connect_timeout_s", config.connectTimeoutS, 1, 600);
    number("low_speed_bytes_per_s", config.lowSpeedBytesPerS, 1, 1 << 30);
    number("low_speed_time_s", config.lowSpeedTimeS, 1, 3600);
    number("inactivity_timeout_s", config.inactivityTimeoutS, 1, 3600);
}

}  // namespace

bool Config::CanUpload() const
{
    const QUrl url(host);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && isLowerHex(appKey, 16) &&
           isLowerHex(appSecret, 32);
}

QUrl Config::Endpoint() const
{
    QUrl url(host);
    url.setPath(QLatin1String(kUploadPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

Config Config::Load(const QString& localDataFolder)
{
    Config config;
    const QString bundled = ProgramFolder();
    if (!bundled.isEmpty())
        readInto(config, QDir::cleanPath(bundled + QStringLiteral("/../share/kivo/crash_upload.ini")));
    readInto(config, localDataFolder + QStringLiteral("/config/crash_upload.ini"));
    const QString network = localDataFolder + QStringLiteral("/config/network.ini");
    if (QFileInfo(network).isFile())
        config.caBundle = QSettings(network, QSettings::IniFormat).value(QStringLiteral("ca_bundle")).toString();
    return config;
}

QString ProgramFolder()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray(buf, static_cast<int>(n)))).absolutePath();
}

QString LogFolder(const QString& localDataFolder) { return localDataFolder + QStringLiteral("/log"); }

QString DumpFolder(const QString& localDataFolder) { return localDataFolder + QStringLiteral("/log/dump"); }

QString ArchiveFolder(const QString& localDataFolder) { return localDataFolder + QStringLiteral("/zip"); }

QString MarkerPath(const QString& localDataFolder) { return localDataFolder + QStringLiteral("/log/notUpload.ini"); }

QString DefaultLocalDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Kivo"));
}

QByteArray Sign(const QByteArray& appKey, qint64 ts, const QByteArray& appSecret)
{
    const QByteArray text = "appkey=" + appKey + "&ts=" + QByteArray::number(ts) + appSecret;
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QUrl SignedUrl(const Config& config, qint64 ts)
{
    QUrl url = config.Endpoint();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appkey"), QString::fromLatin1(config.appKey));
    query.addQueryItem(QStringLiteral("sign"), QString::fromLatin1(Sign(config.appKey, ts, config.appSecret)));
    query.addQueryItem(QStringLiteral("ts"), QString::number(ts));
    url.setQuery(query);
    return url;
}

ReplyCheck CheckReply(int httpStatus, const QByteArray& body)
{
    ReplyCheck check;
    check.httpStatus = httpStatus;
    if (httpStatus < 200 || httpStatus > 299) {
        check.problem = ReplyProblem::HttpStatus;
        return check;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        check.problem = ReplyProblem::NotJsonObject;
        return check;
    }
    const QJsonObject root = doc.object();
    const QJsonValue code = root.value(QStringLiteral("code"));
    // A missing code, one that is not a number, or one with a fraction
    // counts as 0, as the service has always been read.
    const double c = code.isDouble() ? code.toDouble() : 0.0;
    if (c == static_cast<double>(static_cast<long long>(c)) && c != 0.0) {
        check.problem = ReplyProblem::CodeNotZero;
        return check;
    }
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (!data.isObject()) {
        check.problem = ReplyProblem::DataNotObject;
        return check;
    }
    const QJsonValue url = data.toObject().value(QStringLiteral("download_url"));
    if (!url.isString() || url.toString().isEmpty()) {
        check.problem = ReplyProblem::UrlInvalid;
        return check;
    }
    check.downloadUrl = url.toString();
    return check;
}

bool WriteMarker(const QString& localDataFolder)
{
    const QString path = MarkerPath(localDataFolder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TakeAutomaticSendSlot(const QString& archiveFolder, qint64 nowSecs, int maxPerHour)
{
    if (!QDir().mkpath(archiveFolder))
        return false;
    const QByteArray path = QFile::encodeName(archiveFolder + QStringLiteral("/.upload-times"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return false;
        }
    }
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 64 * 1024)
        text.append(buf, static_cast<size_t>(n));
    std::vector<qint64> recent;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const qint64 t = std::strtoll(text.c_str() + pos, nullptr, 10);
        // A time in the future (clock set back) still counts until an hour
        // after it; nonsense is dropped.
        if (t > 0 && t > nowSecs - 3600)
            recent.push_back(t);
        pos = end + 1;
    }
    bool granted = static_cast<int>(recent.size()) < maxPerHour;
    if (granted) {
        recent.push_back(nowSecs);
        std::string out;
        for (qint64 t : recent)
            out += std::to_string(t) + '\n';
        granted =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size());
    }
    ::close(fd);  // also releases the lock
    return granted;
}

}  // namespace crashupload
}  // namespace kivo
