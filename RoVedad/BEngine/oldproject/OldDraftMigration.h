#pragma once
// Taking over the earlier product's drafts, once: its drafts, works and
// index entries are copied into this version's draft root, or the folder the
// user had chosen there becomes the draft root.
//
// Safe to interrupt: every folder is copied under a temporary name and
// renamed when whole, the index files are merged through the index helpers
// (atomic, a damaged file kept aside), links are skipped, and the trigger
// file is deleted last, so a restart after a kill finishes the same work and
// ends with the same tree. The earlier folder is only read.
//
// Widget-free; runs on any thread (the launcher runs it on a worker).

#include <QString>

namespace oldproject {

struct MigrationPaths {
    QString trigger;      // the earlier product's settings file; present = not migrated yet
    QString oldDefault;   // the earlier product's default draft folder
    QString folderRecord; // JSON file whose "draftPath" names the folder the user chose
    QString newRoot;      // this version's default draft root
    QString home;         // the home folder (never adopted as a draft root)
};

// The paths of this machine's user (home folder, Documents, Movies, the
// application's local data folder).
MigrationPaths DefaultMigrationPaths();

// What a migration did.
struct MigrationResult {
    QString earlierFolder = QString("");  // "" when there was nothing to migrate; null when the record did not open
    QString draftRoot;      // the draft root to store; empty = leave it as it is
    int copied = 0;         // draft and works folders copied
};

MigrationResult MigrateEarlierDrafts(const MigrationPaths& paths);

// Copies the folder source into target (created when missing) without
// following or copying links; each file through a temporary name and a
// rename. True when everything was copied.
bool CopyDirectoryFiles(const QString& source, const QString& target, bool replace);

}  // namespace oldproject
