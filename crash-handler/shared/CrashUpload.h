// The crash and log upload request, shared by the editor, the crash handler
// and the exit sentry: where it goes, how it is signed, what a good answer
// is, and the folders and files the three programs share below the local
// data folder:
//
//   log/                 packed whole into every archive
//   log/dump/            crash dumps ("completed/" keeps the newest reports)
//   log/notUpload.ini    marker: a crash is waiting to be sent
//   zip/                 the archive folder; ".upload-times" in it counts
//                        the automatic sends of the last hour
//
// The host, app key, signing secret and the exit sentry's launch token are
// configuration, never source: the group "upload" of
// "<program folder>/../share/kivo/crash_upload.ini" (written when the bundle
// is made), overridden key by key by "<local data>/config/crash_upload.ini".
// The CA bundle is the editor's network setting "ca_bundle"
// ("<local data>/config/network.ini"). None of these values is ever logged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kivo {
namespace crashupload {

constexpr const char* kUploadPath = "/x/kivo/pc/upload";
constexpr const char* kExpire = "604800";
constexpr int kMaxAutomaticSendsPerHour = 3;
// Logged instead of sending in a development build.
constexpr const char* kDevBuildNotice = "Development build: crash reports and logs are not sent";

struct Config {
    QString host;                  // "https://host[:port]", no path
    QByteArray appKey;             // 16 lowercase hexadecimal characters
    QByteArray appSecret;          // 32 lowercase hexadecimal characters
    QByteArray sentryToken;        // the exit sentry's launch token (40 printable characters)
    QString caBundle;              // extra trusted certificates (PEM), may be empty
    int connectTimeoutS = 10;      // the programs' connect time-out
    int lowSpeedBytesPerS = 1024;  // the programs abort below this rate ...
    int lowSpeedTimeS = 30;        // ... kept up for this long
    int inactivityTimeoutS = 30;   // the editor aborts after this long without progress

    // Host, key and secret present and well formed (an https host).
    bool CanUpload() const;
    // The endpoint address without query.
    QUrl Endpoint() const;

    // Reads the bundle's and the user's files (see above).
    static Config Load(const QString& localDataFolder);
};

// Folders below the local data folder.
QString LogFolder(const QString& localDataFolder);
QString DumpFolder(const QString& localDataFolder);
QString ArchiveFolder(const QString& localDataFolder);
QString MarkerPath(const QString& localDataFolder);

// The local data folder the editor uses: <XDG data home>/Kivo. The programs
// compute it the same way to check the folders they are given.
QString DefaultLocalDataFolder();

// The folder of the running program (from /proc/self/exe); empty when unknown.
QString ProgramFolder();

// MD5, lowercase hexadecimal, of "appkey=" + key + "&ts=" + ts + secret.
QByteArray Sign(const QByteArray& appKey, qint64 ts, const QByteArray& appSecret);

// The endpoint with the query "appkey", "sign", "ts" in this order.
QUrl SignedUrl(const Config& config, qint64 ts);

// What the reply handling found, in the order of its checks.
enum class ReplyProblem {
    None,
    HttpStatus,  // not 2xx (or no status)
    NotJsonObject,
    CodeNotZero,
    DataNotObject,
    UrlInvalid,  // "download_url" missing, null, not text or empty
};

struct ReplyCheck {
    ReplyProblem problem = ReplyProblem::None;
    int httpStatus = 0;
    QString downloadUrl;  // set only when problem is None
    bool ok() const { return problem == ReplyProblem::None; }
};

// A send counts only when the server answered 2xx with a JSON object whose
// "code" is 0 and whose "data" holds a non-empty "download_url". The first
// problem found is reported; a bad status is reported even when the body
// would pass.
ReplyCheck CheckReply(int httpStatus, const QByteArray& body);

// Creates the marker (empty) when missing; an existing one keeps its content.
bool WriteMarker(const QString& localDataFolder);

// Takes one of the automatic sends allowed per hour, under an exclusive
// lock on "<archive folder>/.upload-times" (the folder is created when
// missing). False when the hour's sends are used up or the file cannot be
// used; the caller then sends nothing and leaves the marker.
bool TakeAutomaticSendSlot(const QString& archiveFolder, qint64 nowSecs, int maxPerHour = kMaxAutomaticSendsPerHour);

}  // namespace crashupload
}  // namespace kivo
