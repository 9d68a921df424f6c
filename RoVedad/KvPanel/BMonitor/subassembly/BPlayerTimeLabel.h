// A playback time "hh:mm:ss:ff" painted as four centred fields with narrow
// separators, shown as hh:mm:ss.ff: hours, minutes, seconds and the colons in
// the first colour of the label type, the dot and the frames in the second.
#pragma once

#include <QLabel>
#include <QString>

class BPlayerTimeLabel : public QLabel {
    Q_OBJECT
public:
    enum BTimeLabelType {
        TimeLabelDefault = 0,
        TimeLabelCurrent = 1,   // #FF6490, frames at alpha 153
        TimeLabelDuration = 2,  // white, frames at alpha 102
    };

    BPlayerTimeLabel(const QString& text, BTimeLabelType type, QWidget* parent = nullptr);

    // Stores the time text and repaints; the base label's own text stays
    // empty (callers holding a plain QLabel pointer bypass this).
    void setText(const QString& text);
    QString timeText() const { return m_timeText; }
    BTimeLabelType labelType() const { return m_type; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BTimeLabelType m_type;
    QString m_timeText;
};
