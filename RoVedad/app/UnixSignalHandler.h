// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread (the
// force-quit path): the handler writes one byte into a socket pair whose
// reading end a QSocketNotifier watches.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kivo {

class UnixSignalHandler : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalHandler(QObject* parent = nullptr);
    ~UnixSignalHandler() override;

    // The number of the last signal caught.
    static int LastSignal();

signals:
    void SigUnixSig();

private:
    void HandleSig();
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace kivo
