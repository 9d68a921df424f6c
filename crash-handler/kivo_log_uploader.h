// Packing and sending the editor's logs from the companion programs (the
// crash handler after a crash, the exit sentry after an abnormal end): the
// crash and log upload request over libcurl, synchronous.
//
// A send happens only when the configuration allows it (CrashUpload.h) and
// one of the hour's automatic sends is free. Whenever nothing reached the
// service (held back, not configured, packing failed, no good answer) the
// marker "<local data>/log/notUpload.ini" is written, so the editor's next
// start sends the logs instead.
#pragma once

#include "CrashUpload.h"

#include <QString>
#include <string>

namespace kivo {

enum class LogSendOutcome { Sent, HeldBack, NotConfigured, PackFailed, UploadFailed };

// "<yyyy-MM-dd-HH-mm-ss-zzz>_<report id>_Kivo-Mac-crashpad-dump-log.zip"
std::string GetCrashPackageDataName(const std::string& reportId);

// Empties (or creates) the archive folder, packs the log folder into
// "<archive folder>/<archive name>" and uploads it. The local data folder
// is the log folder's parent. Returns when the upload has ended.
LogSendOutcome ZipLogDumpAndUploadWithGivenPath(const std::string& archiveName, const QString& archiveFolder,
                                                const QString& logFolder);

// Posts one archive and waits for the answer: connect time-out, and an
// abort when the transfer stays below the configured rate for the
// configured time. The answer is checked as crashupload::CheckReply does.
crashupload::ReplyCheck UploadCrashFile(const QString& archivePath, const QString& archiveName,
                                        const crashupload::Config& config);

}  // namespace kivo
