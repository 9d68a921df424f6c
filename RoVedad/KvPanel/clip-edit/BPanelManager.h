#pragma once
// The property area on the right of the editing window. The selection is
// reduced to a selection kind (ClipEditMiddle); each kind maps to a fixed
// list of panel kinds, whose tab buttons are shown and whose panels are
// created the first time they are needed. Edits made in a panel leave as
// signals (undo steps through signalSaveOperator); changes made on the
// monitor or the timeline come in through the slots and reach the panel that
// shows the property. The area folds into a narrow strip of tab names.
// Main thread only.

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <tuple>
#include <utility>
#include <vector>

#include "BTimelineTypes.h"
#include "ClipEditMiddle.h"

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;
class BClip;
class BPanelInterface;
class BTimeline;
struct AssetItemInfo;

// Which frame edit the monitor shows: 0 transform or chroma key, 1 mask.
using BEditFrameType = int;
// Mask kinds shared with the monitor and the engine.
using QMA_MASK = int;

class BPanelManager : public QWidget {
    Q_OBJECT
public:
    enum BPanelType {
        BlankPanelType = 0,
        MetaDataPanelType,
        WarningPanelType,
        SrcMissWarningPanelType,
        FramePanelType,
        AudioPanelType,
        CaptionPanelType,
        CaptionGroupPanelType,
        FilterPanelType,
        EffectPanelType,
        ColorPanelType,
        SpeedPanelType,
        TransitionPanelType,
        TTSPanelType,
        ThreeSeriesPanelType,
        FramesPanelType,
        AudiosPanelType,
        FramesPanelType2,
        CaptionsPanelType,
        ColorsPanelType,
        EffectsPanelType,
        FiltersPanelType,
        PanelTypeCount
    };
    Q_ENUM(BPanelType)

    explicit BPanelManager(QWidget* parent = nullptr);
    ~BPanelManager() override;

    // The panel kinds a selection kind shows, in tab order.
    static QList<BPanelType> PanelTypesOf(ClipEditMiddle::ClipsType type);

    // Inspection for the main window and tests.
    ClipEditMiddle* clipEditMiddle() const { return m_clipEditMiddle; }
    BPanelInterface* panel(BPanelType type) const { return m_typePanels.value(type); }
    BPanelInterface* currentPanel() const;
    QAbstractButton* tabButton(BPanelType type) const { return m_allButtons.value(type); }
    // Texts of the visible tab buttons, left to right.
    QStringList visibleTabs() const;
    QString checkedTab() const;
    QPointer<BClip> currentClip() const { return m_clip; }
    qint64 timeStamp() const { return m_timeStamp; }
    ClipEditMiddle::ClipsType clipsType() const { return m_clipsType; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* applyAllButton() const { return m_applyAllButton; }
    QPushButton* collapseButton() const { return m_collapseButton; }
    QWidget* bottomWidget() const { return m_bottomWidget; }
    QWidget* verticalWidget() const { return m_verticalWidget; }
    QToolButton* verticalButton(BPanelType type) const;
    void setAnimationDuration(int ms) { m_animationDuration = ms; }

signals:
    void signalAlignClip(QPointer<BClip> clip);
    void signalClipSelected(QPointer<BClip> clip, bool, bool);
    void signalRotateChanged(int angle);
    void signalScaleChanged(float scaleX, float scaleY);
    void signalPositionChanged(float posX, float posY);
    void signalTransitionDurationChanged(qint64 duration);
    void signalTransitionApplyAll(QPointer<BClip> clip);
    void signalSpeedChanged(QString speed, QPointer<BClip> clip);
    void signalAudioChanged(bool updateAll = false);
    void signalClipFlipped(bool horizon);
    void signalVideoUpended(bool upend);
    void signalVideoTailored(BTailorType type, int percent);
    void signalAudioMuted(bool mute);
    void signalCaptionVertexChanged();
    void signalCaptionDelete(QPointer<BClip> clip);
    void signalCaptionTextChanged(QString text);
    void signalUpdateKeyframe(qint64 timestamp, bool remove);
    void signalTimelineSeek(qint64 timestamp);
    void signalSaveOperator(QString operate);
    void signalTimelinePlay(qint64 inTimestamp, qint64 outTimestamp);
    void signalTimelineStop();
    void signalUpdateMaskInfo(bool isRotate, int rotateVal);
    void signalEditFrameTypeChanged(BEditFrameType frameType, QMA_MASK maskType);
    void signalUpdateClipInfo(QPointer<BClip> clip);
    void signalVoiceClipApply(std::vector<std::pair<BClip*, QString>> items,
                              std::vector<std::tuple<qint64, QString, QString>> ttv_vector, bool isReplace,
                              QString voiceID, bool isClone);
    void signalStopPlaySound();
    void signalStartPlaySound(const AssetItemInfo* info, qint64 time);
    void signalMattingStrawStatusChanged(bool isOpen, QPushButton* btn);
    void signalMattingStrawColorChanged(QPoint pos, QColor color);
    void signalMattingStrawColorSelected(QPoint pos, QColor color);
    void SignalMattingStrawInvalid(int invalidSituation);
    void signalExpandPanel(bool isEnd);

public slots:
    void onUpdateClip(QList<QPointer<BClip>> clipList);
    void onSelectClips(QList<QPointer<BClip>> clipList);
    void onUpdateTimestamp(double timestamp);
    void onTimelinePlayed(qint64 timestamp);
    void onTimelineStopped();
    void onChangeRotate(int angel);
    void onChangeScale(float scaleX, float scaleY);
    void onChangePosition(float posX, float posY);
    void onChangeTransitionDuration(qint64 duration);
    void onFlipClip(bool horizon);
    void onUpendVideo(bool upend);
    void onTailorVideo(BTailorType type, float percent);
    void onMuteAudio(bool mute);
    void onClipListMuteAudio(QList<QPointer<BClip>>& clipList, bool mute);
    void onDetachAudio(bool isDetached);
    void onChangeMaskInfo(BMaskInfo maskInfo, int paramID);
    void onDraftPathChange();
    void onUpdateCaptionTimeChanged(QList<QPointer<BClip>> clips);
    void onDenoise(int level);
    void onResetWidgetVisible(bool visible);
    void onMultiPanelEdit();
    void onHidePanelSlot();

private slots:
    void ShowHideApplyAllButton(BPanelInterface* panel);
    void onResetApplyAllButton(bool show);
    void onPanelButtonClicked(QAbstractButton* button);
    void onResetButtonClicked();
    void onApplyAllButtonClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupForm();
    void createAllToolButtons();
    QAbstractButton* createToolButton(const char* text);
    void changeBtnAndPanel(const ClipEditMiddle::ClipsType& type);
    QAbstractButton* createButtonAndPanel(const BPanelType& type);
    BPanelInterface* createPanel(BPanelType type);
    void connectPanel(BPanelType type, BPanelInterface* panel);
    void HideGifClipAudioButton(QList<QAbstractButton*>& buttons);
    void initVerticalWidget(QAbstractButton* first);
    void expandOn(QAbstractButton* button);
    void setFrameVisiblePanel(BPanelInterface* visible);
    // A routing target brought up to date with the current clip; null when
    // there is no live clip or no panel of the kind.
    BPanelInterface* routeTarget(BPanelType type, bool byClip);
    std::vector<std::pair<std::string, std::string>> ParametersForApplyAll(BPanelInterface* panel) const;
    std::vector<std::pair<std::string, std::string>> selectionPairs() const;
    QString draftId() const;

    QPointer<BClip> m_clip;
    QList<QPointer<BClip>> m_clips;
    ClipEditMiddle::ClipsType m_clipsType = 0;
    qint64 m_timeStamp = 0;
    QHBoxLayout* m_titleLayout = nullptr;
    QButtonGroup* m_buttonGroup = nullptr;
    QList<QAbstractButton*> m_allButtons;
    QHash<QAbstractButton*, BPanelInterface*> m_buttonPanels;
    QMap<ClipEditMiddle::ClipsType, QAbstractButton*> m_currentButtons;
    QMap<ClipEditMiddle::ClipsType, QList<QAbstractButton*>> m_typeButtons;
    QMap<BPanelType, BPanelInterface*> m_typePanels;
    QPushButton* m_collapseButton = nullptr;
    QMap<QAbstractButton*, QToolButton*> m_verticalButtons;
    ClipEditMiddle* m_clipEditMiddle = nullptr;
    bool m_playing = false;
    int m_panelWidth = 0;
    int m_animationDuration = 300;
    QString m_editorType;
    QString m_materialType;

    QFrame* m_frame = nullptr;
    QFrame* m_titleWidget = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QWidget* m_bottomWidget = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_applyAllButton = nullptr;
    QWidget* m_verticalWidget = nullptr;
};
