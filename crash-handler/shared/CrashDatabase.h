// The crash-report database in the dump folder ("<local data>/log/dump"):
//
//   settings.dat   "uploads_enabled=0" and the client id; lies loose in the
//                  dump folder, so the editor's start-up clean-up removes it
//                  and every start writes it anew
//   pending/       reports being written ("<id>.core.part", "<id>.json.part")
//   completed/     finished reports, "<id>.core" (an ELF core file) and
//                  "<id>.json" (signal, modules, frames, editor state); the
//                  newest kCompletedKept reports stay
//
// Report ids are lowercase UUIDs, 8-4-4-4-12.
#pragma once

#include <QString>

namespace kivo {
namespace crashdb {

constexpr int kCompletedKept = 5;

struct Database {
    QString folder;  // the dump folder, without a trailing separator
    QString clientId;
    bool uploadsEnabled = false;

    QString PendingFolder() const { return folder + QStringLiteral("/pending"); }
    QString CompletedFolder() const { return folder + QStringLiteral("/completed"); }
};

// Creates the folder and its sub-folders when missing, and the settings when
// missing (uploads off, a new client id). False when any of it fails.
bool Open(const QString& dumpFolder, Database* out);

// Deletes all but the newest `keep` reports in "completed/" (newest by the
// modification time of their files; both files of a report go together).
void PruneCompleted(const Database& db, int keep = kCompletedKept);

// True for a lowercase 8-4-4-4-12 UUID.
bool IsReportId(const QString& id);

}  // namespace crashdb
}  // namespace kivo
