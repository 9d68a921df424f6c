#pragma once
// The base of every property panel of the right-hand property area. A panel
// never owns clips: it holds guarded pointers that vanish with the clip. The
// panel manager drives a panel only through the virtual operations below
// (clear, update with the clip list, update with a clip and the needle,
// update with the needle alone); a panel reports back through four signals.
// Main thread only.

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include "BClip.h"

class ClipEditMiddle;
class BKeyframeContainer;

class BPanelInterface : public QFrame {
    Q_OBJECT
public:
    explicit BPanelInterface(QWidget* parent = nullptr, ClipEditMiddle* middle = nullptr);
    ~BPanelInterface() override;

    // Clamps the time (ms on the timeline) into the current clip, whose in
    // and out points are taken on the 30 fps grid; a time outside gives the
    // nearer end and clears the inside-clip flag. Nothing without a clip.
    virtual void setTimeStamp(qint64 timeStamp);
    virtual void setClip(QPointer<BClip> clip);
    virtual void setClips(QList<QPointer<BClip>> clips);
    virtual void update(QList<QPointer<BClip>> clips);
    // A live clip becomes current (its kind recorded) and the time is
    // clamped into it; a null or deleted clip changes nothing.
    virtual void update(const QPointer<BClip>& clip, qint64 timeStamp);
    virtual void update(qint64 timeStamp);
    virtual void reset() {}
    virtual void clear();
    virtual void play() {}
    virtual void stop() {}
    virtual bool canApplyAll() const { return false; }
    // (done, message): done names the undo step "Apply all"; a message is
    // shown as a toast.
    virtual QPair<bool, QString> applyAll() { return {false, QString()}; }
    virtual bool showBottom() { return true; }
    virtual void updateShowState(bool current) { Q_UNUSED(current); }
    // The key-frame buttons of this panel, by parameter id; null for panels
    // without key frames.
    virtual BKeyframeContainer* keyframeContainer() { return nullptr; }

    QPointer<BClip> clip() const { return m_clip; }
    QList<QPointer<BClip>> clips() const { return m_clips; }
    int clipType() const { return m_clipType; }
    qint64 timeStamp() const { return m_timeStamp; }
    qint64 inPoint() const { return m_inPoint; }
    qint64 outPoint() const { return m_outPoint; }
    bool timeStampInClip() const { return m_timeStampInClip; }

signals:
    void signalSaveOperator(QString operation);
    void signalUpdateKeyframe(qint64 timestamp, bool remove);
    void signalTimelineSeek(qint64 timestamp);
    void signalComponentsMousePressed();

public slots:
    virtual void onKeyframeReset(const QList<QObject*>& controlList) { Q_UNUSED(controlList); }
    // Explains why a control of a multi-selection is greyed out (modal).
    void slotAshClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Sets a control's value without its change handlers running.
    template <class Control, class Value>
    static void setSilently(Control* control, Value value)
    {
        const bool was = control->blockSignals(true);
        control->setValue(value);
        control->blockSignals(was);
    }

    QPointer<ClipEditMiddle> m_clipEditMiddle;
    QPointer<BClip> m_clip;
    QList<QPointer<BClip>> m_clips;
    int m_clipType = 0;
    qint64 m_timeStamp = 0;
    qint64 m_inPoint = -1;
    qint64 m_outPoint = -1;
    bool m_timeStampInClip = false;
    bool m_ignoreNextChange = false;
};

// The property panels' shared little helpers.
namespace panelutil {
// A time on the 30 fps grid, as the panels and the manager snap it.
qint64 Grid(qint64 ms);
// Reads the file into the widget's style sheet; nothing when it cannot.
void SetStyleSheetFile(QWidget* widget, const QString& path);
// Records an analytics event of the property area (never reports failure).
void AddEvent(const std::string& id, const std::vector<std::pair<std::string, std::string>>& pairs = {});
}  // namespace panelutil
