// A push button that reports the pointer entering (Entered) and leaving
// (Left) and does not miss the leaving: while hovered it checks the pointer
// every 20 ms.
#pragma once

#include <QPushButton>

class QTimer;

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);
    ~PushButton() override;

signals:
    void Entered();
    void Left();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void poll();
    void stopPolling();

    bool m_hovered = false;
    QTimer* m_timer = nullptr;
};
