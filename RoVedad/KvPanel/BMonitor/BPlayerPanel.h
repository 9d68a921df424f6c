// The monitor panel. This version hosts the monitor body, relays the current
// timeline's notices to it (clips, selection, position, duration, play state,
// preview size, material preview) and opens and closes full screen; the
// panel's own controls and the edit-panel wiring come later.
#pragma once

#include <QPointer>
#include <QWidget>

#include "BPlayerPanelFullScreenWidget.h"
class BPlayerPanelPreviewWidget;

class BPlayerPanel : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanel(QWidget* parent = nullptr);
    ~BPlayerPanel() override;

    BPlayerPanelPreviewWidget* PreviewWidget() const { return m_previewWidget; }
    BPlayerPanelFullScreenWidget* FullScreenWidget() const { return m_fullScreenWidget; }

public slots:
    // The play/pause toggle (the space key), which also keeps the
    // full-screen bar up.
    void OnPlayFrame();
    void OnShowFullScreen();
    void OnShowNormalScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectTimeline();
    void RecordFullScreenEvent(bool open);

    BPlayerPanelPreviewWidget* m_previewWidget = nullptr;
    QPointer<BPlayerPanelFullScreenWidget> m_fullScreenWidget;
};
