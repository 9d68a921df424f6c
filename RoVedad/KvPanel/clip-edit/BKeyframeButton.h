#pragma once
// The key-frame strip beside a key-framable parameter: previous, add/remove,
// next and delete-all buttons for one parameter id of the current clip. Once
// the parameter has key frames, finishing an edit in a bound widget records
// a key frame at the needle. Deleting all key frames puts back the value the
// parameter had before its first key frame (stashed per clip).
//
// BKeyframeContainer keeps one button per parameter id for its owner panel,
// so the panel manager moves a panel's buttons to a new clip in one call.

#include <QEvent>
#include <QMap>
#include <QPointer>
#include <QVector>

#include "BPanelInterface.h"

class QPushButton;
class ToolTips;
class BKeyframeButton;

class BKeyframeContainer {
public:
    void registerKeyframeButton(int paramId, BKeyframeButton* button);
    // update(clip, time) on every live button, in ascending id order.
    void updateButtonTime(QPointer<BClip> clip, qint64 timeStamp);
    BKeyframeButton* button(int paramId) const { return m_buttons.value(paramId); }

private:
    QMap<int, QPointer<BKeyframeButton>> m_buttons;
};

class BKeyframeButton : public BPanelInterface {
    Q_OBJECT
public:
    explicit BKeyframeButton(QWidget* parent = nullptr);
    ~BKeyframeButton() override;

    // Binds the button to a parameter and the widgets that edit it and
    // registers it in the container (when one is given).
    void init(int paramId, const QList<QObject*>& widgets, BKeyframeContainer* container = nullptr);
    int paramId() const { return m_paramId; }
    // Passes the strip's key-frame, seek and undo signals on as the owner
    // panel's own.
    void forwardTo(BPanelInterface* owner);
    // The needle relative to the clip's start on the 1/30 s grid.
    qint64 keyframeTime() const { return m_keyframeTime; }

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;

    bool hasKeyframe() const;
    void addKeyframe();
    void stashInitialValue();
    void popInitialValue();

    QPushButton* preButton() const { return m_pre; }
    QPushButton* frameButton() const { return m_add; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* resetButton() const { return m_reset; }

    static const QVector<int>& paramList();

signals:
    void signalResetKeyframe(const QList<QObject*>& widgets);

public slots:
    void onUpdateButtonStatus(bool keyframesChanged);
    void onRefreshTimestamp();
    void onUpdateKeyframe();
    void onButtonClicked(bool checked);
    void onDeletkeyframeByID(int paramId, int64_t time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stash {
        int value = 0;
        char extra[8] = {};
        bool stashed = false;
    };
    struct HoverStyle {
        QPushButton* button;
        QEvent::Type type;
        QString style;
    };
    void initKeyframeTupleList();
    void updateFrameButtonToolTip();
    void repolish();
    void connectClip();

    QPushButton* m_pre = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_reset = nullptr;
    int m_paramId = -1;
    qint64 m_keyframeTime = -1;
    QList<QObject*> m_widgets;
    QList<HoverStyle> m_hoverStyles;
    QMap<qint64, Stash> m_stash;
    ToolTips* m_addTip = nullptr;
    QPointer<BClip> m_connectedClip;
};
