// Tells the owner of a transient piece of interface (a popup, a prompt
// bubble, an edit mode) that the user pressed a mouse button, pressed a key
// or turned the wheel in a watched top-level window outside a set of hot-zone
// widgets, so the owner can close itself; a receiver may also swallow that
// event. It filters the application's events, owns no widget and draws
// nothing. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <unordered_set>

class QEvent;

class HotZoneWhiteList : public QObject {
    Q_OBJECT
public:
    // The kinds of input looked at; OR-ed they form the event mask.
    enum Event { MousePress = 1, KeyPress = 2, Wheel = 4 };
    Q_ENUM(Event)

    // window: the top-level window whose input is looked at (held weakly;
    // once it is gone nothing is reported). eventMask: an OR of Event values.
    // Installs itself as the application's event filter at once.
    HotZoneWhiteList(QWidget* window, int eventMask, QWidget* parent);
    ~HotZoneWhiteList() override;

    // Adds a widget (held weakly) to the hot zones; twice is once. A null or
    // destroyed widget never acts as a hot zone.
    void Register(QWidget* widget);
    void Unregister(QWidget* widget);

signals:
    // Input of a watched kind in the window but outside every visible hot
    // zone. A receiver that sets *prevent_default swallows the event. A
    // receiver may delete the white list; nothing touches it afterwards.
    void EventBeyondWhiteList(HotZoneWhiteList::Event event, QEvent* original_event, bool* prevent_default);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hash {
        size_t operator()(const QPointer<QWidget>& p) const { return std::hash<QWidget*>()(p.data()); }
    };
    struct Equal {
        bool operator()(const QPointer<QWidget>& a, const QPointer<QWidget>& b) const { return a.data() == b.data(); }
    };
    using Set = std::unordered_set<QPointer<QWidget>, Hash, Equal>;

    // Which kind of report the event makes, or 0 for none.
    int outcome(QWidget* receiver, QEvent* event) const;

    Set m_hotZones;
    QPointer<QWidget> m_window;
    int m_mask;
};
