#pragma once
// The duration of one transition, in seconds within the limits the
// transition clip allows. The panel announces durations; the transition
// clip applies and clamps them.

#include "BPanelInterface.h"

class CKvDoubleSlider;
class QLabel;

class BTransitionPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BTransitionPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void reset() override;
    bool canApplyAll() const override { return true; }
    QPair<bool, QString> applyAll() override;

    // Shows a duration set elsewhere and announces it.
    void setDuration(qint64 ms);
    CKvDoubleSlider* slider() const { return m_slider; }
    QLabel* nameLabel() const { return m_name; }

signals:
    void signalTransitionDurationChanged(qint64 duration);
    void signalTransitionApplyAll(QPointer<BClip> clip);

public slots:
    void onSliderValueChanged(double value);
    void onSliderMouseReleased();
    void OnDurationLimitsChanged(QPair<int64_t, int64_t> limits);

private:
    CKvDoubleSlider* m_slider = nullptr;
    QLabel* m_name = nullptr;
};
