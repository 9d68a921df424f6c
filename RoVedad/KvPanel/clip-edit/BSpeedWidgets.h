#pragma once
// Two small painted widgets of the speed and audio controls: the dashed
// duration arrow and the text labels under a slider's ticks.

#include <QLabel>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class CKvSpeedArrowLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class BSliderTickTextWidget : public QWidget {
    Q_OBJECT
public:
    explicit BSliderTickTextWidget(QWidget* parent = nullptr);
    // Texts and tick positions (x in this widget); drawn only when both are
    // non-empty and equally long. Does not repaint by itself.
    void setTickElements(const QStringList& texts, const QList<QPoint>& positions);
    QStringList texts() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_texts;
    QList<QPoint> m_positions;
};
