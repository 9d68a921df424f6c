#pragma once
// Constant speed of one clip: a slider on a bent scale from 0.1x to 100x, a
// speed box and a duration box, the pitch switch and reversal (with a
// progress dialog while the engine renders the reversed copy). Nothing
// reaches the clip until a control is released. Driven by the speed panel.

#include "BClipRecords.h"
#include "BPanelInterface.h"
#include "CKvCommonDialogs.h"

class CKvDoubleSpinBox;
class CKvSlider;
class CKvSpeedArrowLabel;
class QLabel;
class QPushButton;

class BBaseSpeedPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BBaseSpeedPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void reset() override;

    void setSpeed(double speed);
    void setUpend(bool upend);
    void setValue(int paramId, float value);
    void updateSpeedSlider(double speed);
    void updateSpeedSpinBox(double speed);
    void updateDuration(double seconds);

    CKvSlider* slider() const { return m_slider; }
    CKvDoubleSpinBox* speedBox() const { return m_speedBox; }
    CKvDoubleSpinBox* timeBox() const { return m_timeBox; }
    QPushButton* backPlayButton() const { return m_backPlay; }
    QPushButton* paraphoniaButton() const { return m_paraphonia; }
    CKvReverseDialog* reverseDialog() const { return m_reverseDialog; }

signals:
    void signalSpeedChanged(QString before, QPointer<BClip> clip);
    void signalVideoUpended(bool upend);

public slots:
    void onSpeedSpinBoxValueChanged(double value);
    void onSpeedSpinBoxMouseRelease();
    void onTimeSpinBoxValueChanged(double value);
    void onTimeSpinBoxMouseRelease();
    void onSliderValueChanged(int value);
    void onSliderMouseReleased();
    void onUpendButtonClicked(bool checked);
    void onVoiceChangedPressed(bool on);
    void onUpendProgress(int percent);
    void onUpendFail();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(double rate, const QString& operation);
    void setToggle(QPushButton* button, bool on);
    void onReverseCancelled();
    double sourceDuration() const { return m_speedInfo.speedDuration; }

    BSpeedInfo m_speedInfo;
    QPointer<CKvReverseDialog> m_reverseDialog;
    CKvSlider* m_slider = nullptr;
    CKvDoubleSpinBox* m_speedBox = nullptr;
    CKvDoubleSpinBox* m_timeBox = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_timeCaption = nullptr;
    QLabel* m_clipTime = nullptr;
    QLabel* m_tickLabel = nullptr;
    QLabel* m_backPlayLabel = nullptr;
    QPushButton* m_backPlay = nullptr;
    QPushButton* m_paraphonia = nullptr;
};
