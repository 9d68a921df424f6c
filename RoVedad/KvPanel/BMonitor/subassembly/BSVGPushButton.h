// Small widgets of the monitor: a flat, transparent push button that shows
// only an icon, and a label that paints a white rounded outline instead of
// its content.
#pragma once

#include <QLabel>
#include <QPushButton>

class BSVGPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit BSVGPushButton(QWidget* parent = nullptr);
    BSVGPushButton(const QString& iconPath, const QString& text, QWidget* parent = nullptr);
};

class BLabelButton : public QLabel {
    Q_OBJECT
public:
    BLabelButton();

protected:
    void paintEvent(QPaintEvent* event) override;
};
