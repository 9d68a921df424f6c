// The chroma-key eyedropper overlay of the monitor. This version keeps what
// it is given (the preview, the clip, whether it is on) and picks nothing.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class BClip;
class CQmPreviewWidget;

class BPlayerPanelMattingStraw : public QWidget {
    Q_OBJECT
public:
    enum MattingStrawInvalidReason {
        InvalidNone = 0,
        InvalidOutOfClip = 1,
    };
    Q_ENUM(MattingStrawInvalidReason)

    explicit BPlayerPanelMattingStraw(QWidget* parent = nullptr);

    void SetPreviewWidget(CQmPreviewWidget* preview) { m_preview = preview; }
    CQmPreviewWidget* PreviewWidget() const { return m_preview; }
    // The clip whose colour is picked; null for none.
    void SetCurrentClip(QPointer<BClip> clip) { m_clip = clip; }
    QPointer<BClip> CurrentClip() const { return m_clip; }
    void ChangeMattingStrawStatus(bool on, QWidget* requester);
    // Closes the picker for a hot-zone event kind.
    void OnCloseMattingStrawByEvent(int event);
    bool IsOn() const { return m_on; }
    int LastCloseEvent() const { return m_lastCloseEvent; }

signals:
    void sigMattingStrawColorChanged(QPoint pos, QColor color);
    void sigMattingStrawColorSelected(QPoint pos, QColor color);
    void sigMattingStrawInvalid(BPlayerPanelMattingStraw::MattingStrawInvalidReason reason);

private:
    QPointer<CQmPreviewWidget> m_preview;
    QPointer<BClip> m_clip;
    QPointer<QWidget> m_requester;
    bool m_on = false;
    int m_lastCloseEvent = 0;
};
