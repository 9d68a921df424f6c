#pragma once
// The "Frame" page of a visual clip, with three tabs: "Base" (opacity, zoom,
// position, rotation, flips and the crop), "Mask" (one of five mask kinds
// and its shape) and "CutOut" (the chroma key). Every edit goes straight to
// the clip's media parameters; a finished edit is named as an undo step.
// Opacity, zoom, position and rotation carry key-frame buttons. Mask and
// keying writes wait on the canvas worker, so a drag keeps only the newest
// value of each (BPendingWrites). Main thread only.

#include <QHash>
#include <QMap>
#include <QPointF>
#include <QSize>

#include "BKeyframeButton.h"
#include "BPanelInterface.h"
#include "BPanelManager.h"
#include "BPendingWrites.h"
#include "BTimelineTypes.h"

class CKvDoubleSlider;
class CKvIntSlider;
class CKvSpinBox;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class ScrollArea;

class BFramePanel : public BPanelInterface {
    Q_OBJECT
public:
    explicit BFramePanel(QWidget* parent = nullptr);
    ~BFramePanel() override;

    using BPanelInterface::update;
    void update(const QPointer<BClip>& clip, qint64 timeStamp) override;
    void update(qint64 timeStamp) override;
    void reset() override;
    void clear() override;
    bool canApplyAll() const override;
    QPair<bool, QString> applyAll() override;
    BKeyframeContainer* keyframeContainer() override { return &m_keyframes; }

    // Changes made on the monitor (no undo step named here).
    void setScale(float x, float y);
    void setPosition(float x, float y);
    void setRotate(int angle);
    void setAlpha(int alpha);
    void setFlip(bool horizontal);
    void setTailor(BTailorType type, float value);
    void setMaskInfo(const BMaskInfo& info, int paramId);
    void setCutOutValue(int paramId, double value);

    void updatePosition();
    void updateStackFramePanelState(QAbstractButton* button);
    // Set by the panel manager: whether this panel is the one shown.
    void setVisiblePanel(bool visible) { m_visiblePanel = visible; }
    // Runs the mask and keying writes still waiting.
    void flushWrites() { m_writes.flush(); }

    // Mask kinds offered by the panel, by their (untranslated) keys.
    static const QStringList& maskKinds();
    BMaskInfo maskInfo() const { return m_maskInfo; }
    QSize transferScaleToLength(int kind, QPointF scale) const;

    // Controls, for the panel manager's tests and the monitor's hints.
    CKvIntSlider* slider(const char* name) const;
    CKvDoubleSlider* cropSlider(BTailorType side) const { return m_cropSides.value(side); }
    CKvSpinBox* spinBox(const char* name) const;
    QPushButton* button(const char* name) const;
    QPushButton* maskButton(int kind) const { return m_maskButtons.value(kind); }
    BKeyframeButton* keyframeButton(int paramId) const { return m_keyframeButtons.value(paramId); }
    QWidget* page(const char* name) const;

signals:
    void signalRotateChanged(int angle);
    void signalScaleChanged(float scaleX, float scaleY);
    void signalPositionChanged(float posX, float posY);
    void signalClipFlipped(bool horizon);
    void signalVideoTailored(BTailorType type, int percent);
    void signalMaskChanged(bool isRotation, int rotateAngle);
    void signalTypeChanged(BEditFrameType frameType, QMA_MASK maskType);
    void signalUpdateClipInfo(QPointer<BClip> clip);
    void signalShowApplyAllButton(bool show);
    void signalMattingStrawStatusChanged(bool isOpen, QPushButton* btn);

public slots:
    void onButtonGroupClicked(QAbstractButton* button);
    void onKeyframeReset(const QList<QObject*>& controlList) override;
    void onSliderValueChanged(int value);
    void onDoubleSliderValueChanged(double value);
    void onSliderMouseReleased();
    void onSpinBoxValueChanged(int value);
    void onSpinBoxReleased();
    void onFlipButtonClicked();
    void onMaskItemClicked();
    void onMaskReverseClicked(bool checked);
    void onApplyUIMaskData();
    void onCutOutPencilClicked(bool checked);
    void onCutOutOpenClicked(bool open);
    void onCutOutSliderValueChanged(int value);
    void onMattingStrawColorChanged(QPoint pos, QColor color);
    void onMattingStrawColorSelected(QPoint pos, QColor color);
    void onMattingStawInvalid(int reason);

private:
    void buildForm();
    QWidget* buildBasePage();
    QWidget* buildMaskPage();
    QWidget* buildCutoutPage();
    void initBasePanel();
    void initMaskPanel();
    void initMaskConnect();
    void initMaskDefaultMap();
    void initCutOutPanel();
    void initCutOutConnect();
    void limitTailor(CKvDoubleSlider* slider, float value, CKvDoubleSlider* opposite);
    void readTailor();
    void valueReset();
    void setFlipIcon(QPushButton* button, bool on);

    // masks
    void updateMaskParamsUI(const QString& kind);
    void updateMaskItemSelect(int kind);
    void updateMaskInfo();
    void updateMaskInfoToUI();
    void updateUIToMaskInfo();
    void applyMaskPosition();
    void applyMaskScale();
    void writeMask(int paramId, int value, const QByteArray& extra = QByteArray());
    void writeMaskKind();
    // The clip's picture size, read from the engine once per clip shown: a
    // read waits while the worker draws the item, so drags never make one.
    QSize videoSize() const;

    // chroma key
    void refreshCutOut();
    void cutOutReset();
    void showCutOutState(bool open);
    void setSwatch(const QString& colorText, bool open, int border = 1);
    void writeMatting(int paramId, std::function<void(BClip*)> write);

    BKeyframeContainer m_keyframes;
    BPendingWrites m_writes;
    QPointer<BClip> m_postedClip;  // the clip of the last queued write
    QAbstractButton* m_currentTabButton = nullptr;
    QButtonGroup* m_tabGroup = nullptr;
    QHash<CKvIntSlider*, int> m_sliderParams;
    QHash<CKvDoubleSlider*, int> m_cropParams;
    QMap<int, CKvDoubleSlider*> m_cropSides;
    QMap<int, BKeyframeButton*> m_keyframeButtons;
    bool m_positionRangePending = false;
    bool m_visiblePanel = true;

    BMaskInfo m_maskInfo;
    QMap<int, BMaskInfo> m_maskDefaults;
    QMap<QString, int> m_maskKindOf;
    QMap<QString, QList<QWidget*>> m_maskHiddenRows;
    QMap<QString, QString> m_maskLabels;
    QMap<int, QPushButton*> m_maskButtons;
    // Whether the clip's engine item keeps a mask. Position, scale and
    // rotation reach the mask only through a selector; an item without a
    // mask would take them as the clip's own, so they are written only
    // while this holds.
    bool m_maskKept = false;
    int m_writtenKind = -1;

    qint64 m_cutoutColor = -1;
    QString m_cutoutColorText;
    QHash<CKvIntSlider*, int> m_cutoutSliders;

    ScrollArea* m_scrollArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    mutable QSize m_videoSize;
    mutable const BClip* m_videoSizeOf = nullptr;
};

// "#RRGGBB" of a colour, upper-case and zero-padded.
QString CapColorToString(const QColor& color);
