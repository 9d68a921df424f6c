// Waiting indicators: KvLoadingWidget, a spinning picture with a caption laid
// over content that downloads, and KvLocalLoadingWidget, the small import
// progress dialog that also carries the importer's continue flag.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

class KvLoadingWidget : public QWidget {
    Q_OBJECT
public:
    // Animation steps are at least this far apart (a little over a 60 Hz
    // display frame, so at most 59 steps a second), however short an
    // interval the owner asks for.
    static constexpr int kMinInterval = 17;

    explicit KvLoadingWidget(QWidget* parent = nullptr);

    // true: rotates and shows the caption "loading"; false: stops and clears it.
    void setLoading(const bool& loading);
    // Step interval in milliseconds, at least kMinInterval.
    void setTimeInterval(int ms);
    int timeInterval() const;
    // Replaces the rotated picture (an unreadable path leaves it empty).
    void setLoadingPixture(const QString& path);
    // Has no effect: the caption colour is fixed.
    void setTextColor(const QColor& color);
    // Sets the caption from the angle at 0, 90, 180 and 270 degrees.
    void calculateText();

    int angle() const { return m_angle; }
    QString caption() const;
    QLabel* pictureLabel() const { return m_picture; }

public slots:
    // One animation step: 5 degrees further (0 after 360).
    void updatePixmap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* m_layout = nullptr;
    QTimer* m_timer = nullptr;
    QLabel* m_picture = nullptr;
    QTextEdit* m_caption = nullptr;
    int m_angle = 0;
    QPixmap m_source;
    qreal m_pixelRatio = 1.0;
};

class KvLocalLoadingWidget : public QDialog {
    Q_OBJECT
public:
    explicit KvLocalLoadingWidget(QWidget* parent = nullptr);

    void setRange(const int& minimum, const int& maximum);
    void setValue(const int& value);
    void setContinue(const bool& go) { m_continue = go; }
    // False after the user cancelled, until the owner sets it again.
    bool isContinue() const { return m_continue; }

    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_mainLayout = nullptr;
    QWidget* m_titleBar = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_continue = true;
};
