#pragma once
// Read-only facts about the selected media clip: name, length on the track,
// file format and, for video and pictures, the pixel size (probed once and
// cached on the clip).

#include "BPanelInterface.h"

class EliedTexLabel;
class QVBoxLayout;

class BMetaDataPanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BMetaDataPanel(QWidget* parent = nullptr);

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    bool showBottom() override { return false; }
    // The value texts of the rows shown, in order.
    QStringList shownValues() const;

public slots:
    void updateView();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addLabel(int row, const QString& name, const QString& value);

    QList<EliedTexLabel*> m_names;
    QList<EliedTexLabel*> m_values;
    QVBoxLayout* m_layout = nullptr;
};
