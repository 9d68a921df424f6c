// The thumbnail row of the trim strip: one item per thumbnail, left to right.
// A still image's thumbnail is the image; a video's is one frame decoded with
// FFmpeg on the preview manager's pool. In fixed-length mode over a video the
// row is longer than the strip: it is dragged sideways under the fixed
// window, reports the window's range when the drag ends, and decodes only
// the thumbnails in view.
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "KvRecords.h"

class QLabel;

class BPreviewThumbItemWidget : public QWidget {
    Q_OBJECT
public:
    enum LoadState { NotLoaded = 0, Loading = 1, Loaded = 2 };

    BPreviewThumbItemWidget(int64_t index, int64_t count, int64_t duration, const QString& path, AssetItemType type,
                            QWidget* parent = nullptr);
    // Cancels a queued decode and waits for a running one.
    ~BPreviewThumbItemWidget() override;

    void setInit();
    void loadThumb();
    // Asks a decode that has not started to skip its work.
    void cancelLoadThumb();

    // The whole second the thumbnail of index shows: (duration / count x
    // index) / 1,000,000, integer divisions.
    static int64_t thumbSecond(int64_t index, int64_t count, int64_t durationUs);
    // Decodes the first frame at or after seconds (counted from the stream's
    // start) and scales it to width x height into out (RGB888). Out stays
    // untouched when no frame is found. Any thread.
    static void getFrameAtTime(const QString& path, int64_t seconds, int width, int height, QImage& out);

    LoadState loadState() const { return m_state; }
    int64_t index() const { return m_index; }
    const QPixmap& thumbnail() const { return m_pixmap; }

signals:
    // The decode ended (loaded or cancelled); for observers such as tests.
    void thumbFinished();

private:
    struct Result {
        bool cancelled = false;
        QImage image;
    };
    void OnTaskFinished();

    int64_t m_index;
    int64_t m_count;
    int64_t m_duration;
    QString m_path;
    AssetItemType m_type;
    QLabel* m_label = nullptr;
    QPixmap m_pixmap;
    LoadState m_state = NotLoaded;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    QFuture<Result> m_future;
    QFutureWatcher<Result>* m_watcher = nullptr;
};

class BPreviewThumbListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit BPreviewThumbListWidget(QWidget* parent = nullptr);

    void setInit();
    void updateVisibleWidgets();

    int64_t mThumbCount = 8;
    int mWidgetWidth = 0;
    int mThumbWidth = 0;
    int64_t mTotalWidth = 0;
    int64_t mDuration = 0;
    QString mFilePath;
    AssetItemType mAssetItemType = assetItemTypeLocalVideo;
    bool mDurationLock = false;

    // The thumbnail items in order (spacers left out).
    QList<BPreviewThumbItemWidget*> thumbItems() const;

signals:
    void sigSelectRangeChanged(int needleX, int startX, int endX, int totalWidth);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsStill() const;
    bool VisibilityMode() const;
    void AddSpacer();

    bool m_pressed = false;
    QPoint m_pressPoint;
    int m_pressScroll = 0;
};
