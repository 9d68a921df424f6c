#pragma once
// The fixed panels of selections without clip properties: the open draft's
// name and folder (nothing selected), the mixed-selection warning and the
// missing-source warning. None edits anything or shows the bottom bar.

#include "BPanelInterface.h"

class QLabel;
class ToolTips;

class BBlankPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BBlankPanel(QWidget* parent = nullptr);
    bool showBottom() override { return false; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* locationLabel() const { return m_location; }
    ToolTips* locationTip() const { return m_locationTip; }

public slots:
    void onDraftPathChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_name = nullptr;
    QLabel* m_location = nullptr;
    ToolTips* m_locationTip = nullptr;
};

class BWarningPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BWarningPanel(QWidget* parent = nullptr);
    bool showBottom() override { return false; }
};

class BSrcMissWarningPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BSrcMissWarningPanel(QWidget* parent = nullptr);
    bool showBottom() override { return false; }
};
