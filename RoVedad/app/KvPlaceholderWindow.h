// The window shown at start until the launcher window exists.
#pragma once

#include <QWidget>

class QLabel;

class KvPlaceholderWindow : public QWidget {
    Q_OBJECT
public:
    explicit KvPlaceholderWindow(QWidget* parent = nullptr);
    void ShowLaunchMessage(const QString& text);

private:
    QLabel* m_status = nullptr;
};
