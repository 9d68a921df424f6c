#pragma once
// The intensity of one filter or effect clip (0..100 %, key-framable).

#include "BKeyframeButton.h"
#include "BPanelInterface.h"

class CKvIntSlider;
class QLabel;

class BFilterPanel : public BPanelInterface {
    Q_OBJECT
public:
    BFilterPanel(bool forFilter, QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;
    BKeyframeContainer* keyframeContainer() override { return &m_keyframes; }

    int paramId() const { return m_paramId; }
    CKvIntSlider* slider() const { return m_slider; }
    QLabel* nameLabel() const { return m_name; }
    BKeyframeButton* keyframeButton() const { return m_key; }

public slots:
    void onSliderValueChanged(int value);
    void onSliderMouseReleased();
    void onKeyframeReset(const QList<QObject*>& controlList) override;

private:
    void showIntensity();

    BKeyframeContainer m_keyframes;
    int m_paramId;
    CKvIntSlider* m_slider = nullptr;
    QLabel* m_name = nullptr;
    BKeyframeButton* m_key = nullptr;
};
