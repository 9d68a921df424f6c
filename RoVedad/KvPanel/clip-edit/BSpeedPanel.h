#pragma once
// The speed page: normal speed (BBaseSpeedPanel) or a speed curve chosen from
// eight presets and shaped in the curve editor, with a confirmation page
// before a curve clip goes back to normal speed. The clip keeps the preset's
// key as its curve type name; the buttons show the translated name.

#include <QMap>

#include "BPanelInterface.h"

class BBaseSpeedPanel;
class BCurveEditorWidget;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QStackedWidget;
class ScrollArea;

class BSpeedPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BSpeedPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;
    void play() override;
    void stop() override;
    bool showBottom() override { return false; }

    void setUpend(bool upend);
    void setValue(int paramId, float value);
    void updateCurveEditor();
    void updateCurveSpeed(const QList<QPointF>& points, const QString& key);

    // The presets' keys, in order.
    static const QStringList& presetKeys();
    BBaseSpeedPanel* basePanel() const { return m_base; }
    BCurveEditorWidget* curveWidget() const { return m_curve; }
    QPushButton* presetButton(const QString& key) const { return m_curveButtons.value(key); }
    QPushButton* tabButton(bool curve) const { return curve ? m_curveTab : m_baseTab; }
    QWidget* currentPage() const;
    QPushButton* confirmButton(bool confirm) const { return confirm ? m_confirm : m_cancel; }

signals:
    void signalSpeedChanged(QString before, QPointer<BClip> clip);
    void signalVideoUpended(bool upend);
    void signalResetWidgetVisible(bool visible);
    void signalPlayStop();
    void signalTimelinePlay(qint64 in, qint64 out);
    void signalTimelineMove(qint64 time);

public slots:
    void onButtonGroupClicked(QAbstractButton* button);
    void onConfirmButtonClicked();
    void onCurveSpeedItemClicked();
    void onCurveSpeedChanged(const QList<QPointF>& points);
    void onTimelineMoved(double fraction);
    void onCurveButtonPlay(double fraction, long long unused);

private:
    QString presetKeyOf(const QString& stored) const;

    bool m_curveSpeedMode = false;
    QMap<QString, QList<QPointF>> m_curveMap;
    QMap<QString, QPushButton*> m_curveButtons;
    bool m_noneClicked = false;
    long long m_lastClipId = 0;

    ScrollArea* m_scroll = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_pageSpeed = nullptr;
    QWidget* m_pageConfirm = nullptr;
    QWidget* m_tabs = nullptr;
    QPushButton* m_baseTab = nullptr;
    QPushButton* m_curveTab = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    BBaseSpeedPanel* m_base = nullptr;
    BCurveEditorWidget* m_curve = nullptr;
};
