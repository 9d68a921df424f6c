// A label that shortens its text with an ellipsis to fit its width (on
// setText, resize and show) and keeps the full text.
#pragma once

#include <QLabel>

class EliedTexLabel : public QLabel {
    Q_OBJECT
public:
    explicit EliedTexLabel(QWidget* parent = nullptr);

    // Applied at the next setText, resize or show.
    void setTextElideMode(Qt::TextElideMode mode) { m_mode = mode; }
    Qt::TextElideMode textElideMode() const { return m_mode; }
    // The full text, not the shown one.
    virtual QString text() const { return m_fullText; }

public slots:
    virtual void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode = Qt::ElideNone;
    QString m_fullText;
};
