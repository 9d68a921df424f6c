// Shared state of the trim strips: the scale between strip pixels and source
// time, and the thread pool on which thumbnails decode (at most 4 threads).
// One per process; strips and the player use it on the GUI thread.
#pragma once

#include <QObject>

class QThreadPool;

class BPreviewManager : public QObject {
    Q_OBJECT
public:
    static BPreviewManager* getInstance();

    // Pixels per microsecond of source time (the name says milliseconds);
    // the last strip initialised sets it.
    double pixPerMsec() const { return m_pixPerMsec; }
    void setPixPerMsec(double value) { m_pixPerMsec = value; }
    // The thumbnail pool, made on first use with at most 4 threads.
    QThreadPool* threadPool();

private:
    BPreviewManager() = default;

    double m_pixPerMsec = 1.0;
    QThreadPool* m_pool = nullptr;
};
