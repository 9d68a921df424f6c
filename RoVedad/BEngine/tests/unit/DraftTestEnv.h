// Test environment of the draft storage tests: every test process gets its
// own HOME and XDG folders under a temporary folder (never the user's real
// ~/Videos) and a QCoreApplication for timers and signals.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace drafttest {

// The temporary folder holding this process's HOME.
QString tempRoot();
// The fake home folder.
QString homeDir();

// Runs the event loop until done() holds or timeoutMs passed; done()'s last value.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// Runs a program and returns its exit code (-1 when it did not start).
int run(const QString& program, const QStringList& args, int timeoutMs = 20000);

// Makes a short video file with the ffmpeg program (once per process, then
// copies); false on failure.
bool makeVideo(const QString& path);

}  // namespace drafttest
