#pragma once
// The colour adjustment of one clip: nine sliders in three groups, each
// bound to one media parameter and each with a key-frame button.

#include <QMap>

#include "BKeyframeButton.h"
#include "BPanelInterface.h"

class CKvIntSlider;
class ScrollArea;

class BColorPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BColorPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;
    BKeyframeContainer* keyframeContainer() override { return &m_keyframes; }

    // Sets the slider of a colour id with its handler live (writes a change).
    void setValue(int paramId, int value);
    QString getCurrentClipTypeString() const;
    CKvIntSlider* slider(int paramId) const { return m_sliders.value(paramId); }
    BKeyframeButton* keyframeButton(int paramId) const { return m_buttons.value(paramId); }

public slots:
    void onSliderValueChanged(int value);
    void onSliderMouseReleased();
    void onKeyframeReset(const QList<QObject*>& controlList) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int idOf(QObject* slider) const;

    BKeyframeContainer m_keyframes;
    QMap<int, CKvIntSlider*> m_sliders;
    QMap<int, BKeyframeButton*> m_buttons;
};
