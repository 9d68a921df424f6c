// A flat text tab whose checked state shows as a short pink under-line (the
// child frame "underline", visible exactly while a checkable tab is checked).
// Owners make tabs checkable and put them in an exclusive button group.
#pragma once

#include <QPushButton>

class QFrame;

class KvTabButton : public QPushButton {
    Q_OBJECT
public:
    explicit KvTabButton(QWidget* parent = nullptr);
    KvTabButton(const QString& text, QWidget* parent = nullptr);

    void setUnderLineStyleSheet(const QString& styleSheet);
    // Hides (true) or shows (false) the under-line until the next toggle.
    void setHiddenUnderLine(bool hidden);

private:
    QFrame* m_underline = nullptr;
};
