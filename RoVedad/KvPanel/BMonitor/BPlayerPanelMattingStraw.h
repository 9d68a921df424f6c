// The chroma-key colour picker laid over the monitor's picture. When it
// opens it renders one still of the current position with the clip's track
// alone and the clip's colour adjustments, opacity, key and mask switched to
// neutral values, puts those values back, and then samples that still under
// the pointer: a move reports the colour under it, a click inside the clip's
// picture chooses it. The pointer carries a round loupe of the pixels around
// the sampled point. GUI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPolygonF>
#include <QWidget>

#include <cstdint>

#include "HotZoneWhiteList.h"

class BClip;
class CQmPreviewWidget;

// The loupe: the 40 x 40 pixels around the sampled point in a circle under
// the picker icon.
class MattingStrawLabel : public QLabel {
    Q_OBJECT
public:
    explicit MattingStrawLabel(QWidget* parent = nullptr);
    void SetLoupe(const QPixmap& loupe) { m_loupe = loupe; }
    const QPixmap& Loupe() const { return m_loupe; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_loupe;
    QPixmap m_icon;
};

class BPlayerPanelMattingStraw : public QWidget {
    Q_OBJECT
public:
    enum MattingStrawInvalidReason {
        // A key press outside the picker and the panel, or the close shortcut.
        InvalidKeyPress = 0,
        // The playhead lies outside the clip.
        InvalidOutOfClip = 1,
        // The playhead lies inside a transition on the clip's track.
        InvalidInTransition = 2,
        // A click outside, or a press or release outside the clip's picture.
        InvalidClickOutside = 3,
        // No still could be rendered; the picker closed.
        InvalidNoFrame = 4,
    };
    Q_ENUM(MattingStrawInvalidReason)

    // A saved clip parameter: 1 int at the seek position, 2 float, 3 int64.
    struct ClipParam {
        int kind = 0;
        union {
            int i;
            float f;
            long long ll;
        } value{};
    };

    explicit BPlayerPanelMattingStraw(QWidget* parent = nullptr);
    ~BPlayerPanelMattingStraw() override;

    void SetPreviewWidget(CQmPreviewWidget* preview) { m_preview = preview; }
    CQmPreviewWidget* PreviewWidget() const { return m_preview; }
    // The clip whose colour is picked; null for none.
    void SetCurrentClip(QPointer<BClip> clip);
    QPointer<BClip> CurrentClip() const { return m_clip; }
    void ChangeMattingStrawStatus(bool open, QWidget* panel);
    // False (with the reason emitted) when the playhead is outside the clip or
    // inside a transition of its track.
    bool CheckMattingStrawAvailable();
    void UpdateClipRect();
    bool IsInSwitchArea();

    bool IsOn() const { return m_open; }
    const QImage& Frame() const { return m_frame; }
    const QPolygonF& ClipPolygon() const { return m_clipPolygon; }
    MattingStrawLabel* Loupe() const { return m_loupe; }
    HotZoneWhiteList* HotZone() const { return m_hotZone; }
    // A closed picker stays hidden: an owner that shows it after an opening
    // that failed (and closed it) shows nothing over the picture.
    void setVisible(bool visible) override;
    // Values that did not read back as saved after the last opening.
    const QList<int>& RestoreMismatches() const { return m_mismatches; }

signals:
    void sigMattingStrawColorChanged(QPoint pos, QColor color);
    void sigMattingStrawColorSelected(QPoint pos, QColor color);
    void sigMattingStrawInvalid(BPlayerPanelMattingStraw::MattingStrawInvalidReason reason);

public slots:
    // The hot zone's report: 1 a mouse press, 2 a key press (the owner passes
    // 2 for the close shortcut).
    void OnCloseMattingStrawByEvent(int event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void RecordClipParam();
    void SetClipDefalutParam();
    void RecoverClipParam();
    void ShowOrHideTrack(bool show);
    void Close();
    // Open, with a clip, a preview and a fallback colour for the clip.
    bool CanSample() const;
    bool InsidePicture(const QPoint& p) const;
    // The frame pixel under a picker point.
    QPoint FramePixel(const QPoint& p) const;
    void PutFallbackBack();
    bool ReadParam(int id, int kind, ClipParam& out) const;
    void WriteParam(int id, const ClipParam& param);
    bool IsKeyed(int id) const;

    bool m_open = false;
    bool m_pressedInPicture = false;
    QPoint m_pointer;
    QImage m_frame;
    int m_maskType = 0;
    float m_maskCenter[2] = {0, 0};
    int m_maskRotation = 0;
    int m_maskFeather = 0;
    int m_maskRoundAngle = 0;
    float m_maskScale[2] = {1.f, 1.f};
    bool m_maskReverse = false;
    bool m_maskRead = false;
    QPolygonF m_clipPolygon;
    MattingStrawLabel* m_loupe = nullptr;
    QPointer<BClip> m_clip;
    QPointer<CQmPreviewWidget> m_preview;
    QPointer<QWidget> m_panel;
    HotZoneWhiteList* m_hotZone = nullptr;
    QList<int> m_paramIds;
    QMap<int, ClipParam> m_savedParams;
    // Fallback colours by clip id (entries go with their clip).
    QMap<long long, QColor> m_clipColors;
    QList<int> m_mismatches;
};
