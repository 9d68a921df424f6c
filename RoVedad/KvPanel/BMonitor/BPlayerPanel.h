// The monitor panel. It hosts the monitor body (preview, canvas, strip and
// control bar), relays the timeline that was current when it was built to
// the body, passes the canvas edits on to the property panels through its
// signals, reacts to the property panels' changes, titles the material
// preview and opens and closes full-screen playback. GUI thread only.
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

#include "BAssetInfo.h"
#include "BPlayerPanelFullScreenWidget.h"
#include "BTimelineTypes.h"
#include "QmEngine.h"

class BClip;
class BPlayerPanelPreviewWidget;
struct AssetItemInfo;

namespace qma {
class QmPreviewClip;
}

// The kind of change a property panel reports to the monitor panel.
enum BPropertyChangedType : int {
    TimelineStop = 0,
    Scale = 1,
    Position = 2,
    Rotate = 3,
    CaptionVertex = 4,
    Tailor = 5,
    MaskInfo = 11,
    EditFrameType = 12,
};
Q_DECLARE_METATYPE(BPropertyChangedType)

class BPlayerPanel : public QFrame {
    Q_OBJECT
public:
    explicit BPlayerPanel(QWidget* parent = nullptr);
    ~BPlayerPanel() override;

    // The canvas view's rectangle in global screen coordinates.
    QRect GetGlobalRenderViewRect() const;
    // on: canvas items follow the engine again. Off is taken only when forced
    // or while the frame panel is on its mask page.
    void UpdateRectSelectedStatus(bool on, bool force);

    BPlayerPanelPreviewWidget* PreviewWidget() const { return m_previewWidget; }
    BPlayerPanelFullScreenWidget* FullScreenWidget() const { return m_fullScreenWidget; }
    bool IsFullScreen() const { return m_isFullScreen; }
    bool IsPreviewing() const { return m_isPreviewing; }
    bool IsAudioPreviewing() const { return m_isAudioPreviewing; }
    int CurrentItemType() const { return m_currentItemType; }
    // The file of the material being previewed; empty outside a preview.
    QString PreviewedMaterialPath() const { return m_previewedPath; }

signals:
    void SignalClipRotateChanged(int rotate);
    void SignalClipTranslationChanged(float posX, float posY);
    void SignalClipScaleChanged(float scaleX, float scaleY);
    void SignalClipTailorChanged(BTailorType type, float percent);
    void SignalClipMaskChanged(const BMaskInfo& maskInfo, int paramID);
    void SignalTailorEnable(bool enable);
    void SignalClipsSelected(QList<QPointer<BClip>> clips, bool exclusive);
    void SignalExitPreview();
    void SignalMattingStrawColorChanged(QPoint pos, QColor color);
    void SignalMattingStrawColorSelected(QPoint pos, QColor color);
    void SignalMattingStrawInvalid(int invalid_reason);
    void SignalTitleChanged(QString str, bool is_timer);
    void SignalAddItem(const BAssetInfo& info);
    void SignalPreviewTrimChanged(const int64_t& trim_in, const int64_t& trim_out);

public slots:
    void OnClipPropertyChangedByEditPanel(BPropertyChangedType type, int iValueX = 0, int iValueY = 0,
                                          float fValueX = 0, float fValueY = 0);
    void OnPreviewRatioChangedByTimeline(float ratio, int height);
    void OnPreviewAspectTypeChangedByTimeline(int aspect_type);
    void OnMattingStrawStatusChanged(bool status, QWidget* widget);
    void OnShorcutToCloseMattingStraw();
    // The play/pause toggle (the space key), which also keeps the
    // full-screen bar up.
    void OnPlayFrame();
    void OnShowFullScreen();
    void OnShowNormalScreen();
    void OnMoveSelectedClipsPosition(Qt::Key key);
    void OnSetCurrentTimeForPreviewTrimIn();
    void OnSetCurrentTimeForPreviewTrimOut();
    void OnPlayBtnListeningStatusChanged(bool is_disconnect);

private slots:
    void OnAddClipByTimeline(QPointer<BClip> clip);
    void OnRemoveClipByTimeline(QPointer<BClip> clip);
    void OnClipClickedByTimeline(QList<QPointer<BClip>> cliplist);
    void OnDurationChangedByTimeline(int64_t duration);
    void OnCurentPosChangedByTimeline(int64_t timeStamp);
    void OnRectItemChangedByTimeline(qma::QmTimelineState state);
    void OnPlaying();
    void OnPreviewStateChanged(bool isPreviewing, const AssetItemInfo* info, int64_t beforePreviewPos = 0,
                               int64_t previewDuration = 0, const qma::QmPreviewClip* previewClip = nullptr,
                               int64_t previewTrimIn = 0, int64_t previewTrimOut = 0);
    void OnPreviewPlayPos(int64_t curPreviewPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitUI();
    void ConnectTimeline();
    void RecordFullScreenEvent(bool open);

    BPlayerPanelPreviewWidget* m_previewWidget = nullptr;
    QPointer<BPlayerPanelFullScreenWidget> m_fullScreenWidget;
    bool m_isFullScreen = false;
    bool m_isPreviewing = false;
    bool m_isAudioPreviewing = false;
    int m_currentItemType = 0;
    float m_previewRatio = 0.f;
    int m_previewHeight = 0;
    QString m_previewedPath;
};
