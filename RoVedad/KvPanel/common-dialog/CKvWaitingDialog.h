// Modal waiting dialog with a spinner, a message and a cancel button.
#pragma once

#include "BaseCustomDialog.h"
#include "SensorsDataManager.h"

class QLabel;
class QPushButton;
class QTimer;

class CKvWaitingDialog : public BaseCustomDialog {
    Q_OBJECT
public:
    CKvWaitingDialog(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);

    // Hides the dialog without raising the cancel signals.
    void accept() override;

    // Records an analytics event (SensorsDataManager::AddEvent) while a
    // waiting dialog with the text stands over the parent; returns when the
    // event has been handed over. Off the GUI thread, or without an
    // application, the event is recorded without a dialog.
    static void AddEventSync(const std::string& eventId, const SensorsDataManager::Pairs& pairs,
                             const QString& waitingText, QWidget* parent, bool withAppKey);

signals:
    // At every close other than accept(): first this one, then the typed
    // one, true only when the cancel button closed it.
    void signalbtnCancelclicked();
    void signalbtnCancelclickedType(bool isUserClose);

protected:
    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_spin = nullptr;
    int m_angle = 0;
    bool m_byButton = false;
    bool m_accepting = false;
};
