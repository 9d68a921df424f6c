// General utilities of the application shell: folders, time and size texts,
// curve helpers, version comparison and the small network helpers.
#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <functional>

class QNetworkReply;
class QWidget;

namespace kivo {
// Font request: pixel size, then weight (400, 500, 700 as CSS weights).
struct FontInfo {
    int pixelSize = 12;
    int weight = 400;
};
}  // namespace kivo

// The upgrade answer record.
struct UpgradeInfo {
    bool needUpgrade = false;
    QString version;
    QString info;
    QString packageDownloadUrl;
    bool fromAppStore = false;
    bool forceUpgrade = false;
    int toastRate = 2;  // 1 always, 2 daily, 3 weekly

    UpgradeInfo() = default;
    UpgradeInfo(const UpgradeInfo&) = default;
    // Copies the first six fields and keeps toastRate.
    UpgradeInfo& operator=(const UpgradeInfo& other);
};

namespace utils {

struct VersionNumber {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool beta = false;
};

QString GetLocalDataPos();
QString GetProjectVersion();
QString GetProjectBuild();
// The operating system's product version, computed once.
QString GetSystemVersion();

// Cache folders (created when missing). GetAppDataCachePos has no trailing
// slash; the others end with "/".
QString GetAppDataCachePos();
QString LocalMaterialDir();
QString LocalCoverDir();
QString LocalAudioDataPos();
// <cache>/CloudDraft/<folder>/. A folder name that is not a single plain path
// component (empty, ".", "..", or with a separator) gives an empty text.
QString GetLocalCloudDraftDir(const QString& folderName);

// "hh:mm:ss.ff" (frame at 30 fps after "."), "hh:mm:ss:ff" and the
// microsecond form of the first.
QString FormatMsToString(long long ms);
QString FormatMsToStringRound(long long ms);
QString FormatUsToString(long long us);
// Whole seconds (halves up) as "mm:ss" below one hour, else "hh:mm:ss".
QString FormatMsToStringSimplify(long long ms);
// "mm:ss", or "hh:mm:ss" when there are hours.
QString formatTime(unsigned long long ms);
// "%1秒前" ... "%1年前" against the current time (translated).
QString formatTimeAgo(qint64 secsSinceEpoch);
QString formatTimeAgo(qint64 secsSinceEpoch, qint64 nowSecs);
// 1536 -> "1K" (or "1.50K" with the fraction); units B K M G T P.
QString readableFilesize(unsigned long long bytes, bool withFraction);
// A picture of the given size, corners cut to radius (transparent), with the
// source scaled to fit and centred on black.
QPixmap getRoundedPixmap(const QPixmap& source, const int& radius, const QSize& size);

// One cubic segment from a to b with control points (m, a.y) and (m, b.y).
QPainterPath CalBezierCurve(const QPointF& a, const QPointF& b);
// The first of 100 samples of the path whose x reaches x, as (x, sample y).
QPointF GetCurveInsertPoint(const QPainterPath& path, float x);
// Maps the x values onto 0..1 between the first and the last point.
QList<QPointF> LinearQuantForCurveSpeed(const QList<QPointF>& points);

// The pending launch message of a native event; always empty on this platform.
QString getNativeMessage();
QString getNativeMessage(const QByteArray& eventType, void* message, long* result);

void SetDefaultFontFamily(QWidget* widget, const kivo::FontInfo& info);
QString DefaultFontFamily();

bool IsNetworkConnected();

// GET with a manager of its own; the callback runs once on the calling
// thread with the finished reply (also on failure). The request gets the
// default transfer time-out when it has none.
void MakeNetworkRequest(const QNetworkRequest& request, std::function<void(QNetworkReply*)> callback);
void MakeNetworkRequest(const QString& url, std::function<void(QNetworkReply*)> callback);
// Aborts the request last sent by MakeNetworkRequest, if it still runs.
void AbortCurrentRequest();
// POSTs the file's bytes with the given content type.
void PostFileInByteArray(const QString& url, const QString& filePath, const QString& contentType,
                         std::function<void(QNetworkReply*)> callback);

VersionNumber GetVersionFromString(const QString& text);
// -1, 0 or 1 comparing (major, minor, patch).
int CompareVersion(const VersionNumber& a, const VersionNumber& b);
UpgradeInfo ParseUpgradeInfoFromServer(QNetworkReply* reply);
UpgradeInfo ParseUpgradeInfoFromServer(const QByteArray& body);
UpgradeInfo ParseUpgradeInfoFromAppStore(QNetworkReply* reply);
UpgradeInfo ParseUpgradeInfoFromAppStore(const QByteArray& body);
UpgradeInfo GetUsefulUpgradeInfo(const UpgradeInfo& server, const UpgradeInfo& appStore);
UpgradeInfo GetUsefulUpgradeInfo(const UpgradeInfo& server, const UpgradeInfo& appStore, const QString& runningVersion);

// The upgrade decision after the start-up check: keeps the upgrade service's
// answer, asks the application store (host setting "app_store_lookup")
// for its published version and passes both answers to the installed upgrade
// handler on the calling thread. Always true; the decision comes later.
bool CheckUpdate(const UpgradeInfo& server);
// The upgrade service's and the store's answers of the last CheckUpdate (the
// store's is the default until its reply has arrived).
UpgradeInfo LastServerUpgradeInfo();
UpgradeInfo LastAppStoreUpgradeInfo();
// What the decision shows (the upgrade dialog or the updated user agreement);
// without a handler the chosen answer is only logged.
using UpgradeHandler = std::function<void(const UpgradeInfo& server, const UpgradeInfo& appStore)>;
void SetUpgradeHandler(UpgradeHandler handler);

}  // namespace utils

namespace CKvPathUtils {
// <local data>/RecordFile, created when missing.
QString getAudioRecordFilePath();
}  // namespace CKvPathUtils
