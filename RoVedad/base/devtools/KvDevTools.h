// Cross-widget signal hub, developer tools switch, timing log and the
// frame-rate overlay.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QObject>
#include <QStringList>
#include <QVector>

class QLabel;
class QTimer;

class GlobalSignal : public QObject {
    Q_OBJECT
public:
    static GlobalSignal* Instance();

signals:
    // The drafts view enters (true) or leaves (false) batch mode.
    void sigIsShowSelected(bool show);
    // Every tile selects (true) or clears (false) itself.
    void sigBatchSelectAll(bool on);

private:
    GlobalSignal() = default;
};

class DevelopTools : public QObject {
    Q_OBJECT
public:
    // Created with isOpen = whether this is a development build.
    static DevelopTools* Instance();
    bool isOpen = false;
    // Stores and emits Toggled only when the value changes.
    void SetIsOpen(bool open);

signals:
    void Toggled(bool open);

private:
    DevelopTools();
};

// Times a scope: from construction to stopTimer() or destruction, appended
// to "<local data>/log/logTimer.log" when the developer tools are on.
class LogTimer : public QObject {
    Q_OBJECT
public:
    explicit LogTimer(const QString& name, QObject* parent = nullptr);
    ~LogTimer() override;
    void addOutPutString(const QString& text);
    void stopTimer();
    static QString LogFile();

private:
    QString m_name;
    QStringList m_texts;
    QElapsedTimer m_timer;
    bool m_stopped = false;
};

// Frame-rate and frame-interval overlay (a child frame of the given widget;
// it positions nothing by itself). Call AddFrame for each rendered frame.
class PerformanceInsights : public QFrame {
    Q_OBJECT
public:
    explicit PerformanceInsights(QWidget* parent);
    void AddFrame();
    double Fps() const;
    double IntervalMs() const;

private:
    void refresh();
    QLabel* m_label = nullptr;
    QElapsedTimer m_clock;
    QVector<qint64> m_frames;  // times of the frames of the last second
    QTimer* m_timer = nullptr;
};
