#include "CKvGlobalApp.h"

#include <QFileOpenEvent>
#include <QWidget>

CKvGlobalApp::CKvGlobalApp(int& argc, char** argv) : QApplication(argc, argv) {}

CKvGlobalApp::~CKvGlobalApp() = default;

CKvGlobalApp* CKvGlobalApp::Inst() { return qobject_cast<CKvGlobalApp*>(QCoreApplication::instance()); }

void CKvGlobalApp::setWindowInstance(QWidget* window) { m_window = window; }

QWidget* CKvGlobalApp::windowInstance() const { return m_window; }

bool CKvGlobalApp::notify(QObject* receiver, QEvent* event)
{
    if (receiver && event) {
        const QEvent::Type t = event->type();
        const bool watched = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                             t == QEvent::MouseMove || t == QEvent::KeyPress || t == QEvent::KeyRelease;
        if (watched) {
            const QString name = receiver->objectName();
            if (name == QLatin1String("MainEditWindowWindow") ||
                name == QLatin1String("QComboBoxPrivateContainerClassWindow")) {
                bool handled = false;
                switch (t) {
                case QEvent::MouseButtonPress: emit globalMousePressed(event, &handled); break;
                case QEvent::MouseButtonRelease: emit globalMouseReleased(event, &handled); break;
                case QEvent::MouseMove: emit globalMouseMove(event, &handled); break;
                case QEvent::KeyPress: emit globalKeyPressed(event, &handled); break;
                case QEvent::KeyRelease: emit globalKeyReleased(event, &handled); break;
                default: break;
                }
                if (handled)
                    return true;
            }
        }
    }
    return QApplication::notify(receiver, event);
}

bool CKvGlobalApp::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        auto* fe = static_cast<QFileOpenEvent*>(e);
        const QString message = fe->url().isLocalFile() || fe->url().isEmpty() ? fe->file() : fe->url().toString();
        emit sigLaunchMessage(message);
        return true;
    }
    return QApplication::event(e);
}
