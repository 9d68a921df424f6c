// A title strip for the top of the monitor: a centred title between two
// television pictograms, a transient rotation text that clears itself 200 ms
// after its last update, and a "Restore" / "Complete" button pair that can
// take the title's place.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QSvgWidget;
class QTimer;

class BPlayerPanelTitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanelTitleWidget(QWidget* parent = nullptr);
    ~BPlayerPanelTitleWidget() override;

    // Shows the text elided in the middle to the bar's width minus 328 px.
    void SetTitleText(const QString& text);
    // A title that becomes empty 200 ms after the last call.
    void SetRotationText(const QString& text);
    void ShowButtons();
    void HideButtons();
    void SetResetEnable(bool enable);

    QLabel* TitleLabel() const { return m_titleLabel; }
    QPushButton* RestoreButton() const { return m_restoreBtn; }
    QPushButton* CompleteButton() const { return m_completeBtn; }
    QString TitleText() const { return m_titleText; }

signals:
    void SignalRestoreBtnTriggered(bool& triggered_);
    void SignalCompleteBtnTriggered(bool& triggered_);

public slots:
    void OnRotationShowTimerOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_leftSpacer = nullptr;
    QSvgWidget* m_leftPicture = nullptr;
    QLabel* m_titleLabel = nullptr;
    QSvgWidget* m_rightPicture = nullptr;
    QWidget* m_buttonGroup = nullptr;
    QPushButton* m_restoreBtn = nullptr;
    QPushButton* m_completeBtn = nullptr;
    QString m_titleText;
    QTimer* m_rotationTimer = nullptr;
};
