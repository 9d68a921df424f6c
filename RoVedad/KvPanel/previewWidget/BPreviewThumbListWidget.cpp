#include "BPreviewThumbListWidget.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtConcurrent>

#include <cmath>

#include "BPreviewManager.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Owns the FFmpeg objects of one decode.
struct Decode {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Decode()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Converts a decoded frame into an RGB888 image of width x height.
QImage ToImage(const AVFrame* frame, int width, int height)
{
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                     height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        return QImage();
    }
    QImage image(width, height, QImage::Format_RGB888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(sws);
    return image;
}

}  // namespace

// ---------------------------------------------------------------- one frame

void BPreviewThumbItemWidget::getFrameAtTime(const QString& path, int64_t seconds, int width, int height, QImage& out)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    Decode d;
    const QByteArray utf8 = path.toUtf8();
    if (avformat_open_input(&d.format, utf8.constData(), nullptr, nullptr) < 0) {
        qDebug() << "无法打开视频文件:" << path;
        return;
    }
    if (avformat_find_stream_info(d.format, nullptr) < 0) {
        qDebug() << "无法获取流信息";
        return;
    }
    int streamIndex = -1;
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        if (d.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            streamIndex = static_cast<int>(i);
            break;
        }
    }
    if (streamIndex < 0) {
        qDebug() << "未找到视频流";
        return;
    }
    AVStream* stream = d.format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        qDebug() << "找不到视频解码器";
        return;
    }
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0) {
        return;
    }
    d.codec->thread_count = 0;  // as many as the decoder finds useful
    if (avcodec_open2(d.codec, decoder, nullptr) < 0) {
        return;
    }
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex) {
            d.format->streams[i]->discard = AVDISCARD_ALL;
        }
    }

    // Times count from the stream's first timestamp: files whose timestamps
    // start late (MPEG-TS, offset MOV) seek and compare from there.
    const AVRational tb = stream->time_base;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + av_rescale_q(seconds, AVRational{1, 1}, tb);

    // Containers without an index (MPEG-TS) seek to any packet, not to a key
    // frame; the decoder then shows nothing before the next key frame. When
    // the first picture comes after the requested time, the seek goes back
    // further (2 s, 4 s, ... down to the start) and decodes again.
    enum class Outcome { Found, Overshot, Failed, Ended };
    int64_t backoff = 0;
    for (;;) {
        const int64_t seekTo = std::max(start, target - backoff);
        av_seek_frame(d.format, streamIndex, seekTo, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(d.codec);
        bool first = true;
        // Takes the decoder's frames until the requested one.
        auto receive = [&]() {
            for (;;) {
                const int rc = avcodec_receive_frame(d.codec, d.frame);
                if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                    return Outcome::Ended;
                }
                if (rc < 0) {
                    qDebug() << "解码失败，错误代码：" << rc;
                    return Outcome::Failed;
                }
                qDebug() << "codecCtx->width" << d.codec->width << "codecCtx->height" << d.codec->height << "destWidth"
                         << width << "destHeight" << height;
                const int64_t ts = d.frame->best_effort_timestamp;
                if (ts != AV_NOPTS_VALUE && first && ts > target && seekTo > start) {
                    av_frame_unref(d.frame);
                    return Outcome::Overshot;
                }
                first = false;
                if (ts != AV_NOPTS_VALUE && ts < target) {
                    av_frame_unref(d.frame);
                    continue;  // before the requested time
                }
                QImage image = ToImage(d.frame, width, height);
                av_frame_unref(d.frame);
                if (!image.isNull()) {
                    out = image;
                }
                return Outcome::Found;
            }
        };
        Outcome outcome = Outcome::Ended;
        while (outcome == Outcome::Ended && av_read_frame(d.format, d.packet) >= 0) {
            if (d.packet->stream_index != streamIndex) {
                av_packet_unref(d.packet);
                continue;
            }
            const int rc = avcodec_send_packet(d.codec, d.packet);
            av_packet_unref(d.packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                qDebug() << "发送数据包失败，错误代码：" << rc;
                return;
            }
            outcome = receive();
        }
        if (outcome == Outcome::Ended) {
            // End of file: the decoder still holds the last frames.
            avcodec_send_packet(d.codec, nullptr);
            outcome = receive();
        }
        if (outcome != Outcome::Overshot) {
            return;
        }
        backoff = backoff == 0 ? av_rescale_q(2, AVRational{1, 1}, tb) : backoff * 2;
    }
}

int64_t BPreviewThumbItemWidget::thumbSecond(int64_t index, int64_t count, int64_t durationUs)
{
    if (count <= 0) {
        return 0;
    }
    return ((durationUs / count) * index) / 1000000;
}

// ---------------------------------------------------------------- item

BPreviewThumbItemWidget::BPreviewThumbItemWidget(int64_t index, int64_t count, int64_t duration, const QString& path,
                                                 AssetItemType type, QWidget* parent)
    : QWidget(parent), m_index(index), m_count(count), m_duration(duration), m_path(path), m_type(type)
{}

BPreviewThumbItemWidget::~BPreviewThumbItemWidget()
{
    // A queued decode then skips its work; a running one is waited for, so
    // no decode outlives the item it was started for.
    m_cancel->store(true);
    if (m_watcher) {
        m_watcher->disconnect(this);
    }
    m_future.waitForFinished();
}

void BPreviewThumbItemWidget::setInit()
{
    m_label = new QLabel(this);
    m_label->setFixedSize(size());
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setContentsMargins(0, 0, 0, 0);
    m_label->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 1);
}

void BPreviewThumbItemWidget::loadThumb()
{
    if (m_state == Loaded) {
        if (m_label) {
            m_label->setPixmap(m_pixmap);
        }
        return;
    }
    if (m_state == Loading) {
        return;
    }
    m_state = Loading;
    m_cancel->store(false);
    if (m_type == assetItemTypeLocalImage || m_type == assetItemTypeImageMaterial) {
        m_pixmap = QPixmap::fromImage(QImage(m_path).scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (m_label) {
            m_label->setPixmap(m_pixmap);
        }
        m_state = Loaded;
        emit thumbFinished();
        return;
    }
    const double dpr = devicePixelRatioF();
    const int64_t second = thumbSecond(m_index, m_count, m_duration);
    qDebug() << "loadThumb: invoked by mIndex=" << m_index << "startTime" << second << "width" << width() << "height"
             << height() << "devicePixelRatio" << dpr;
    const int targetWidth = static_cast<int>((width() / 2) * dpr * 2);
    const int targetHeight = static_cast<int>(height() * dpr);
    const QString path = m_path;
    const int64_t index = m_index;
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    if (!m_watcher) {
        m_watcher = new QFutureWatcher<Result>(this);
        connect(m_watcher, &QFutureWatcher<Result>::finished, this, &BPreviewThumbItemWidget::OnTaskFinished,
                Qt::QueuedConnection);
    }
    m_future = QtConcurrent::run(BPreviewManager::getInstance()->threadPool(),
                                 [path, index, second, targetWidth, targetHeight, cancel] {
                                     Result result;
                                     if (cancel->load()) {
                                         qDebug() << "loadThumb: canceled by mIndex=" << index;
                                         result.cancelled = true;
                                         return result;
                                     }
                                     getFrameAtTime(path, second, targetWidth, targetHeight, result.image);
                                     return result;
                                 });
    m_watcher->setFuture(m_future);
}

void BPreviewThumbItemWidget::cancelLoadThumb()
{
    if (m_state == Loading) {
        m_cancel->store(true);
    }
}

void BPreviewThumbItemWidget::OnTaskFinished()
{
    if (m_state != Loading || !m_future.isFinished()) {
        return;
    }
    const Result result = m_future.result();
    if (result.cancelled) {
        m_state = NotLoaded;  // loads when it is next in view
    } else {
        m_pixmap = QPixmap::fromImage(result.image);
        m_state = Loaded;
        if (m_label) {
            m_label->setPixmap(m_pixmap);
        }
    }
    emit thumbFinished();
}

// ---------------------------------------------------------------- list

BPreviewThumbListWidget::BPreviewThumbListWidget(QWidget* parent) : QListWidget(parent)
{
    setStyleSheet(QStringLiteral(
        "QListWidget {border: none; }QListWidget::item { background-color: transparent; margin: 0px; "
        "}QListWidget::item:selected { background-color: transparent; }QListWidget::item:selected:!active { "
        "background-color: transparent; }QListWidget::item:hover { background-color: transparent; }"));
    setFixedHeight(50);
}

bool BPreviewThumbListWidget::IsStill() const
{
    return mAssetItemType == assetItemTypeLocalImage || mAssetItemType == assetItemTypeImageMaterial;
}

bool BPreviewThumbListWidget::VisibilityMode() const { return mDurationLock && !IsStill(); }

void BPreviewThumbListWidget::AddSpacer()
{
    const QSize size(mWidgetWidth / 4, 50);
    auto* item = new QListWidgetItem(this);
    item->setSizeHint(size);
    auto* spacer = new QWidget(this);
    spacer->setFixedSize(size);
    setItemWidget(item, spacer);
}

void BPreviewThumbListWidget::setInit()
{
    setContentsMargins(0, 0, 0, 0);
    setFlow(QListView::LeftToRight);
    setAutoScroll(true);
    setFixedWidth(mWidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (mDurationLock) {
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    if (IsStill()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setMouseTracking(false);
        setAcceptDrops(false);
    }
    clear();
    if (VisibilityMode()) {
        AddSpacer();
    }
    for (int64_t i = 0; i < mThumbCount; ++i) {
        auto* item = new QListWidgetItem(this);
        item->setSizeHint(QSize(mThumbWidth, 50));
        auto* thumb = new BPreviewThumbItemWidget(i, mThumbCount, mDuration, mFilePath, mAssetItemType, this);
        thumb->setMinimumSize(mThumbWidth, 50);
        thumb->setFixedSize(mThumbWidth, 50);
        setItemWidget(item, thumb);
        thumb->setInit();
    }
    if (VisibilityMode()) {
        AddSpacer();
    }
    updateVisibleWidgets();
}

QList<BPreviewThumbItemWidget*> BPreviewThumbListWidget::thumbItems() const
{
    QList<BPreviewThumbItemWidget*> items;
    for (int i = 0; i < count(); ++i) {
        if (auto* thumb = qobject_cast<BPreviewThumbItemWidget*>(itemWidget(item(i)))) {
            items << thumb;
        }
    }
    return items;
}

void BPreviewThumbListWidget::updateVisibleWidgets()
{
    const int n = count();
    if (n == 0) {
        return;
    }
    const QRect viewportRect(0, 0, viewport()->width(), viewport()->height());
    const bool visibility = VisibilityMode();
    for (int i = 0; i < n; ++i) {
        if (visibility && (i == 0 || i == n - 1)) {
            continue;
        }
        auto* thumb = qobject_cast<BPreviewThumbItemWidget*>(itemWidget(item(i)));
        if (!thumb) {
            continue;
        }
        if (!visibility || visualItemRect(item(i)).intersects(viewportRect)) {
            thumb->loadThumb();
        } else {
            thumb->cancelLoadThumb();
        }
    }
}

void BPreviewThumbListWidget::scrollContentsBy(int dx, int dy)
{
    QListWidget::scrollContentsBy(dx, dy);
    updateVisibleWidgets();
}

void BPreviewThumbListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = event->pos();
        m_pressScroll = horizontalScrollBar()->value();
        m_pressed = true;
    }
    QListWidget::mousePressEvent(event);
}

void BPreviewThumbListWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        horizontalScrollBar()->setValue(m_pressScroll + m_pressPoint.x() - event->pos().x());
    }
    QListWidget::mouseMoveEvent(event);
}

void BPreviewThumbListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        const QScrollBar* bar = horizontalScrollBar();
        const int range = bar->maximum() - bar->minimum();
        const int start =
            range == 0 ? 0 : static_cast<int>(std::llround((mTotalWidth - 0.5 * mWidgetWidth) * bar->value() / range));
        const int end = static_cast<int>(start + 0.5 * mWidgetWidth);
        emit sigSelectRangeChanged(start, start, end, static_cast<int>(mTotalWidth));
    }
    QListWidget::mouseReleaseEvent(event);
}

void BPreviewThumbListWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }
