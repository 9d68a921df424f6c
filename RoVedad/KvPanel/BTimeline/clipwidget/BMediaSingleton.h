// The media singleton of the timeline's clip widgets: the cache of media
// information. A record belongs to one version of a file: the exact path
// with the file's size and modification time in nanoseconds, so "A.mp4" and
// "a.mp4" are two files and a file rewritten in place is probed again. A
// miss probes the file through the engine; a failed probe answers false and
// is not kept, so a file that becomes readable is probed on the next call.
//
// The launcher (or the timeline, whichever comes first) makes it, with itself
// as parent, when there is none; it is the instance until it is destroyed.
// GetMediaInfo may be called from any thread (the timeline probes a draft's
// files on a worker before it rebuilds the tracks).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

#include "QmMediaUtil.h"

class BMediaSingleton : public QObject {
    Q_OBJECT
public:
    explicit BMediaSingleton(QObject* parent = nullptr);
    ~BMediaSingleton() override;

    // The current instance, or null.
    static BMediaSingleton* instance();
    // The instance, made under the engine manager when nobody made one yet
    // (the launcher usually does; the manager lives as long as the program).
    static BMediaSingleton* obtain();
    static void setInstance(BMediaSingleton* instance);

    // Fills info for the file at path; false when the file does not exist or
    // cannot be probed (no engine registered, unreadable media).
    bool GetMediaInfo(const QString& path, qma::QmMediaInfo& info);

    // The cache key of the file's current version; empty when it is not a
    // regular file.
    static QString KeyOf(const QString& path);
    // Number of probes made so far (tests and diagnostics).
    int ProbeCount() const { return m_probes.load(); }

private:
    std::mutex m_mutex;
    QHash<QString, qma::QmMediaInfo> m_cache;
    std::atomic<int> m_probes{0};
};
