// How the editor posts a crash and log archive: a multipart form over HTTPS
// whose file part is read from disk while it is sent. The default transport
// uses Qt's network access manager; the web API client can take its place
// through SetCrashUploadTransport without the callers changing.
#pragma once

#include "CrashUpload.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace kivo {

struct UploadFormPart {
    QByteArray name;   // the form field
    QByteArray value;  // the body, for a text part
    QString filePath;  // for a file part: read while sending
    QString fileName;  // for a file part: the filename in its Content-Disposition
};

struct UploadAnswer {
    bool answered = false;  // the server sent a complete answer (any status)
    int httpStatus = 0;
    QByteArray body;
    bool timedOut = false;  // nothing moved for the configured time
    QString error;          // why there is no answer
};

class ICrashUploadTransport {
public:
    virtual ~ICrashUploadTransport() = default;
    // Posts the parts in order, each with only a Content-Disposition header.
    // The server's certificate is verified against the system's store and
    // config.caBundle; TLS 1.2 or later. The transfer is aborted when nothing
    // is sent or received for config.inactivityTimeoutS. `done` runs once,
    // later, on the calling thread, which must run an event loop.
    virtual void PostForm(const QUrl& url, const QList<UploadFormPart>& parts, const crashupload::Config& config,
                          std::function<void(const UploadAnswer&)> done) = 0;
};

// The transport the crash uploads use; Qt's unless replaced.
std::shared_ptr<ICrashUploadTransport> CrashUploadTransport();
void SetCrashUploadTransport(std::shared_ptr<ICrashUploadTransport> transport);

// Posts an archive with the signed crash and log upload request (parts
// "filename", "expire", "file") through the transport, with the
// configuration of the editor's local data folder, and logs
// "Post file {} into url {}". False (logged) when the upload is not
// configured; `done` then never runs.
bool PostCrashArchive(const QString& archivePath, const QString& archiveName,
                      std::function<void(const UploadAnswer&)> done);

// Checks an answer as crashupload::CheckReply does and logs what the crash
// upload reports on the way: the status when it is not 200, a short body, and
// the first problem found. The success line is the caller's.
crashupload::ReplyCheck ReadCrashUploadAnswer(const UploadAnswer& answer);

}  // namespace kivo
