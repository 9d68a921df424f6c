// Watches one window for mouse presses, key presses and wheel turns that
// land outside a set of registered widgets, so that a floating card or popup
// can close itself (or swallow the event) when the user acts elsewhere.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

class HotZoneWhiteList : public QObject {
    Q_OBJECT
public:
    enum Event { MouseButtonPress = 1, KeyPress = 2, Wheel = 4 };
    Q_ENUM(Event)

    // Installs itself as event filter on the application. Only events of the
    // kinds in eventMask (an OR of Event values) whose receiver lies in
    // window are looked at; window is held weakly. The object is a child of
    // parent.
    HotZoneWhiteList(QWidget* window, int eventMask, QWidget* parent);
    ~HotZoneWhiteList() override;

    // Adds a widget (held weakly) to the white list; twice is once.
    void Register(QWidget* widget);

signals:
    // An event of a watched kind outside every visible registered widget.
    // A receiver that sets *handled to true makes the filter consume it.
    void EventBeyondWhiteList(HotZoneWhiteList::Event kind, QEvent* event, bool* handled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool insideWhiteList(QWidget* receiver, QEvent* event) const;

    QPointer<QWidget> m_window;
    int m_mask;
    QList<QPointer<QWidget>> m_widgets;
};
