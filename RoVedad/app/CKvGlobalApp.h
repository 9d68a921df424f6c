// The application object of the editor.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

class QEvent;
class QWidget;

class CKvGlobalApp : public QApplication {
    Q_OBJECT
public:
    CKvGlobalApp(int& argc, char** argv);
    ~CKvGlobalApp() override;

    static CKvGlobalApp* Inst();

    // Events for the main editing window ("MainEditWindowWindow") and combo
    // box pop-ups ("QComboBoxPrivateContainerClassWindow") first raise the
    // matching global signal; a receiver that sets *handled stops delivery.
    bool notify(QObject* receiver, QEvent* event) override;

    void setWindowInstance(QWidget* window);
    QWidget* windowInstance() const;

signals:
    void globalMousePressed(QEvent* event, bool* handled);
    void globalMouseReleased(QEvent* event, bool* handled);
    void globalMouseMove(QEvent* event, bool* handled);
    void globalKeyPressed(QEvent* event, bool* handled);
    void globalKeyReleased(QEvent* event, bool* handled);
    // A launch message: a forwarded command line argument, or a file/URL the
    // system asked the application to open.
    void sigLaunchMessage(const QString& message);

protected:
    bool event(QEvent* e) override;

private:
    QPointer<QWidget> m_window;
};
