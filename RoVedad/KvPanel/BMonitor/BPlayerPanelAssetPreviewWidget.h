// The material preview strip under the monitor's picture: while a local
// video, local audio or library video is previewed it shows the material's
// frame strip or waveform with a trim bar over it (a ruler, two trim
// handles, the needle at the playback position and the length of the chosen
// range). The user seeks by clicking or dragging the needle, chooses the
// range with the handles (or the trim shortcuts, or "Reset") and drags the
// range out onto the timeline.
//
// Threads: the widgets live on the GUI thread; the frame strip and the
// waveform picture are built on a pool thread and handed back to the GUI
// thread, so a long material never stalls the interface.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "BAssetInfo.h"
#include "KvRecords.h"
#include "QmMediaUtil.h"

class QDrag;
class QLabel;

namespace qma {
class QmPreviewClip;
}

namespace preview {

struct RendererSlot;

// The trim bar drawn over the picture.
class BAssetPreviewControlWidget : public QWidget {
    Q_OBJECT
public:
    // What a left press hit.
    enum PressTarget { PressNone = 0, PressRuler = 1, PressNeedle = 2, PressLeftHandle = 3, PressRightHandle = 4 };
    // The shortest range a handle drag leaves (ms).
    static constexpr int64_t kMinSpanMs = 33;

    explicit BAssetPreviewControlWidget(QWidget* parent = nullptr);

    // A null item changes nothing. Out-of-range trims open as the whole
    // material; emits the range with is_emit_sig false.
    void UpdatePreviewAssetInfo(const AssetItemInfo* item, int64_t current, int64_t duration, int64_t trimIn,
                                int64_t trimOut);
    void ResetPreviewAssetTrim();
    void SetPreviewAssetTrimInByCurrentTime();
    void SetPreviewAssetTrimOutByCurrentTime();
    void GetPreviewAssetTrimPos(int64_t& trimIn, int64_t& trimOut) const;
    // The selected part of the ruler.
    QRect GetPreviewAssetTrimRect() const;
    // The length text last painted and its box.
    QString GetTrimTime(QRect& box) const;

    int64_t CurrentTime() const { return m_currentTime; }
    int64_t Duration() const { return m_duration; }
    int PressTargetNow() const { return m_pressTarget; }
    QRect RulerRect() const { return m_rulerRect; }
    // x of a time, and the time of an x, on the ruler.
    double XOfTime(int64_t time) const { return m_rulerRect.left() + time * m_scale; }
    int64_t TimeOfX(double x) const;

signals:
    void SignalPreviewAssetTrimPosChanged(int64_t trim_in, int64_t trim_out, bool is_emit_sig = true);
    void SignalPreviewAssetSeekTimeChanged(int64_t seek_time);
    void SignalPreviewAssetCurrentTimeChanged(int64_t current_time, bool is_record_status, bool is_recover_play);

public slots:
    void OnUpdatePreviewAssetCurrentTime(int64_t current_time);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScale();
    void ClearPress();
    double ClampToRuler(double x) const;
    double ClampHandle(double x) const;

    bool m_pressed = false;
    bool m_moved = false;
    double m_trimInX = 0;
    double m_trimOutX = 0;
    double m_needleX = 0;
    double m_grabOffset = 0;
    QString m_lengthText;
    int m_pressTarget = PressNone;
    double m_scale = 0;
    QRect m_rulerRect;
    QRect m_needleRect;
    QRect m_leftHandleRect;
    QRect m_rightHandleRect;
    QRect m_lengthBoxRect;
    int64_t m_trimIn = 0;
    int64_t m_trimOut = 0;
    int64_t m_currentTime = 0;
    int64_t m_duration = 0;
};

// The material's picture: a frame strip (video) or a waveform (audio).
class BAssetPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit BAssetPreviewWidget(QWidget* parent = nullptr);
    ~BAssetPreviewWidget() override;

    // A null item or clip drops the renderer and the clip.
    void UpdatePreviewAssetInfo(const AssetItemInfo* item, int64_t current, int64_t duration,
                                const qma::QmPreviewClip* clip);
    // The selected part of the strip, outlined, with the length box (video)
    // or the name (audio): the picture under the pointer while dragging.
    QPixmap GetDragCursor(const QRect& range, const QString& text, const QRect& box);

    const QImage& Picture() const { return m_picture; }
    QLabel* PictureLabel() const { return m_pictureLabel; }
    // Whether a picture is being built on the pool.
    bool IsBuilding() const { return m_building; }

signals:
    // A new picture (possibly empty) is shown.
    void SignalPictureUpdated();

private slots:
    void OnUpdatePreviewImage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Job;
    struct AudioLook;
    // Builds the picture on the pool; results older than the newest request
    // are dropped.
    void StartBuild();
    void ShowPicture(const QImage& picture, unsigned generation);
    // Takes the strip's renderer, made on the pool with the probe of the
    // material of generation.
    void StartRenderer(const qma::QmMediaInfo& info, unsigned generation, std::shared_ptr<RendererSlot> slot);
    // Video, picture and sound materials with a length have a strip.
    bool HasStrip() const;
    AudioLook ReadAudioLook() const;
    static bool GetVideoThumbImage(Job& job, QImage& picture);
    static bool GetAudioThumbImage(Job& job, QImage& picture);
    static void PaintAudioImage(const Job& job, QPainter* painter);

    int64_t m_duration = 0;
    float m_scale = 0;
    QString m_srcPath;
    QString m_displayName;
    qma::QmMediaInfo m_mediaInfo;
    int m_itemType = 0;
    QImage m_picture;
    QLabel* m_pictureLabel = nullptr;
    std::shared_ptr<RendererSlot> m_renderer;
    const qma::QmPreviewClip* m_previewClip = nullptr;
    int m_bandHeight = 0;
    int m_lowBandTop = 0;
    int m_highBandTop = 0;
    unsigned m_generation = 0;
    bool m_building = false;
    bool m_rebuild = false;
    QMetaObject::Connection m_thumbConnection;
};

}  // namespace preview

// The strip: picture and trim bar stacked over one another.
class BPlayerPanelAssetPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit BPlayerPanelAssetPreviewWidget(QWidget* parent = nullptr);

    // A null item leaves the trim bar and the record as they are.
    void UpdatePreviewAssetItemInfo(const AssetItemInfo* item, int64_t current, int64_t duration,
                                    const qma::QmPreviewClip* clip, int64_t trimIn, int64_t trimOut);
    void UpdatePreviewAssetCurrentTime(int64_t time);
    // Trim in (true) or out (false) at the current time.
    void SetCurrentTimeForTrim(bool trimIn);
    // The previewed material with its range (1001, 1002) and source "player"
    // (1003).
    const BAssetInfo& GetPreviewAssetItemInfo();

    preview::BAssetPreviewWidget* Picture() const { return m_picture; }
    preview::BAssetPreviewControlWidget* TrimBar() const { return m_trimBar; }
    QWidget* InnerWidget() const { return m_inner; }
    bool HasMaterial() const { return m_hasMaterial; }
    int64_t TrimIn() const;
    int64_t TrimOut() const;
    // Runs a drag of the range (by default QDrag::exec with the move action;
    // tests look at the drag instead of running the platform's drag loop).
    static void SetDragRunner(std::function<void(QDrag*)> runner);

signals:
    void SignalPreviewAssetTimeChanged(const int64_t& current_time, bool is_record_status, bool is_recover_play);
    void SignalPreviewAssetSeekTimeChanged(const int64_t& current_time);
    void SignalPreviewAssetCurrentTimeUpdated(const int64_t& current_time);
    void SignalPreviewAssetTrimChanged(const int64_t& trim_in, const int64_t& trim_out, bool is_emit_sig);

public slots:
    void OnResetPreviewAssetTrim();

private slots:
    void OnPreviewAssetSeekTimeChanged(int64_t current_time);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void ConnectTimeFeed();
    void StartRangeDrag();

    QWidget* m_inner = nullptr;
    preview::BAssetPreviewWidget* m_picture = nullptr;
    preview::BAssetPreviewControlWidget* m_trimBar = nullptr;
    BAssetInfo m_asset;
    QPoint m_pressPoint;
    bool m_pressSeen = false;
    bool m_hasMaterial = false;
    QMetaObject::Connection m_timeFeed;
};
