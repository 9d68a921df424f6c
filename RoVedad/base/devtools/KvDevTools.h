// Cross-widget signal hub, developer tools switch and timing log. The
// frame-rate overlay is a widget: PerformanceInsights.h.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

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
