// The media singleton of the timeline's clip widgets: the cache of media
// information, keyed by the lower-cased path and the file's last-modified
// second, probing the file through the engine on a miss.
//
// The launcher makes it, with itself as parent, when there is none; it is the
// instance until it is destroyed. GetMediaInfo may be called from any thread.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <mutex>

#include "QmMediaUtil.h"

class BMediaSingleton : public QObject {
    Q_OBJECT
public:
    explicit BMediaSingleton(QObject* parent = nullptr);
    ~BMediaSingleton() override;

    // The current instance, or null.
    static BMediaSingleton* instance();
    static void setInstance(BMediaSingleton* instance);

    // Fills info for the file at path; false when the file does not exist or
    // cannot be probed (no engine registered, unreadable media).
    bool GetMediaInfo(const QString& path, qma::QmMediaInfo& info);

private:
    std::mutex m_mutex;
    QHash<QString, qma::QmMediaInfo> m_cache;
};
