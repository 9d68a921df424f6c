// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread (the
// force-quit path): the handler writes one byte into a socket pair whose
// reading end a QSocketNotifier watches. SIGBUS sent by kill does the same;
// a SIGBUS raised by a fault goes on to the crash capture installed before.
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
