#include "BPlayerPanelAssetPreviewWidget.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <mutex>

#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "BMonitorResources.h"
#include "BThumbRender.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTrackRulesDelegate.h"
#include "KvDragPayload.h"
#include "KvUtils.h"
#include "KvWidgetUtils.h"
#include "ToBAssetInfo.h"
#include "timelineObject/QmClip.h"

namespace preview {

// A renderer shared with the pool jobs; its lock keeps two builds of the same
// renderer from overlapping.
struct RendererSlot {
    std::unique_ptr<BThumbRender> renderer;
    std::mutex lock;
};

namespace {

const char* const kSvgDir = ":/res/svg/monitor/";

void RenderSvg(QPainter* painter, const QString& name, const QRectF& target)
{
    QSvgRenderer svg(QString::fromLatin1(kSvgDir) + name);
    svg.render(painter, target);
}

QPoint Rounded(const QPointF& p) { return QPoint(qRound(p.x()), qRound(p.y())); }

bool Contains(const QRect& rect, const QPoint& p)
{
    return !rect.isNull() && p.x() >= rect.left() && p.x() <= rect.right() + 1 && p.y() >= rect.top() &&
           p.y() <= rect.bottom() + 1;
}

}  // namespace

// ================================================================ trim bar

BAssetPreviewControlWidget::BAssetPreviewControlWidget(QWidget* parent) : QWidget(parent)
{
    kivo::InitMonitorResources();
    // The trim signals carry int64_t, which queued receivers and spies
    // can only copy once it is registered.
    qRegisterMetaType<int64_t>("int64_t");
    setMouseTracking(true);
}

int64_t BAssetPreviewControlWidget::TimeOfX(double x) const
{
    if (m_scale <= 0) {
        return 0;
    }
    return static_cast<int64_t>((x - m_rulerRect.left()) / m_scale);
}

void BAssetPreviewControlWidget::UpdateScale()
{
    m_scale = m_duration > 0 ? static_cast<double>(static_cast<float>(width() - 40) / static_cast<float>(m_duration))
                             : 0.0;
}

void BAssetPreviewControlWidget::resizeEvent(QResizeEvent* event)
{
    m_rulerRect = QRect(QPoint(20, 12), QPoint(width() - 21, height() - 13));
    UpdateScale();
    QWidget::resizeEvent(event);
}

void BAssetPreviewControlWidget::UpdatePreviewAssetInfo(const AssetItemInfo* item, int64_t current, int64_t duration,
                                                        int64_t trimIn, int64_t trimOut)
{
    if (!item) {
        return;
    }
    m_currentTime = current;
    m_duration = duration;
    m_trimIn = (trimIn >= 0 && trimIn < duration) ? trimIn : 0;
    m_trimOut = (trimIn < trimOut && trimOut < duration) ? trimOut : duration;
    emit SignalPreviewAssetTrimPosChanged(m_trimIn, m_trimOut, false);
    update();
    UpdateScale();
}

void BAssetPreviewControlWidget::ResetPreviewAssetTrim()
{
    m_trimIn = 0;
    m_trimOut = m_duration;
    emit SignalPreviewAssetTrimPosChanged(0, m_duration, true);
    update();
}

void BAssetPreviewControlWidget::SetPreviewAssetTrimInByCurrentTime()
{
    m_trimIn = m_currentTime;
    if (m_trimIn >= m_trimOut) {
        m_trimOut = m_duration;
    }
    emit SignalPreviewAssetTrimPosChanged(m_trimIn, m_trimOut, true);
    update();
}

void BAssetPreviewControlWidget::SetPreviewAssetTrimOutByCurrentTime()
{
    m_trimOut = m_currentTime;
    if (m_trimIn >= m_trimOut) {
        m_trimIn = 0;
    }
    emit SignalPreviewAssetTrimPosChanged(m_trimIn, m_trimOut, true);
    update();
}

void BAssetPreviewControlWidget::OnUpdatePreviewAssetCurrentTime(int64_t current_time)
{
    if (m_pressTarget == PressLeftHandle || m_pressTarget == PressRightHandle) {
        return;
    }
    m_currentTime = current_time;
    update();
}

void BAssetPreviewControlWidget::GetPreviewAssetTrimPos(int64_t& trimIn, int64_t& trimOut) const
{
    trimIn = m_trimIn;
    trimOut = m_trimOut;
}

QRect BAssetPreviewControlWidget::GetPreviewAssetTrimRect() const
{
    const double in = XOfTime(m_trimIn);
    const double out = XOfTime(m_trimOut);
    return QRect(QPoint(qRound(in), m_rulerRect.top()), QSize(qRound(out - in), m_rulerRect.height()));
}

QString BAssetPreviewControlWidget::GetTrimTime(QRect& box) const
{
    box = m_lengthBoxRect;
    return m_lengthText;
}

void BAssetPreviewControlWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_trimInX = XOfTime(m_trimIn);
    m_trimOutX = XOfTime(m_trimOut);
    m_needleX = XOfTime(m_currentTime);
    const int top = m_rulerRect.top();

    // Length box.
    const double span = m_trimOutX - m_trimInX;
    const int w = (m_trimOut - m_trimIn) < 3600000 ? 28 : 50;
    const double offset = span > w + 4 ? 4.0 : static_cast<double>(qRound((span - w) * 0.5));
    int left = qRound(m_trimInX + offset);
    int right = left + w - 1;
    if (m_trimInX > left) {
        left = qRound(m_trimInX);
    }
    if (right - left + 1 > span) {
        right = left + qRound(span) - 1;
    }
    m_lengthBoxRect = QRect(QPoint(left, top + 6), QPoint(right, top + 17));
    QPainterPath box;
    box.addRoundedRect(m_lengthBoxRect, 2, 2);
    painter.fillPath(box, QColor(0, 0, 0, 153));
    m_lengthText = utils::FormatMsToStringSimplify(m_trimOut - m_trimIn);
    QFont font;
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(m_lengthBoxRect, Qt::AlignCenter, m_lengthText);

    // Handles and the lines joining them.
    m_leftHandleRect = QRect(qRound(m_trimInX - 8), top, 8, 32);
    m_rightHandleRect = QRect(qRound(m_trimOutX), top, 8, 32);
    painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 2));
    const int x0 = qRound(m_trimInX);
    const int x1 = x0 + qRound(m_trimOutX - m_trimInX);
    painter.drawLine(x0, top + 1, x1, top + 1);
    painter.drawLine(x0, top + 31, x1, top + 31);
    RenderSvg(&painter,
              m_pressTarget == PressLeftHandle ? QStringLiteral("preview_trim_left_click.svg")
                                               : QStringLiteral("preview_trim_left_default.svg"),
              m_leftHandleRect);
    RenderSvg(&painter,
              m_pressTarget == PressRightHandle ? QStringLiteral("preview_trim_right_click.svg")
                                                : QStringLiteral("preview_trim_right_default.svg"),
              m_rightHandleRect);

    // Shades outside the selection.
    const QColor shade(12, 13, 19, 127);
    if (m_trimInX >= m_rulerRect.left() + 8) {
        painter.fillRect(QRect(m_rulerRect.left(), top, qRound(m_trimInX - m_rulerRect.left() - 8),
                               m_rulerRect.height()),
                         shade);
    }
    if (m_trimOutX <= m_rulerRect.right() - 7) {
        painter.fillRect(QRect(QPoint(qRound(m_trimOutX + 8), top), QPoint(m_rulerRect.right(), m_rulerRect.bottom())),
                         shade);
    }

    // Needle marker.
    const int g = static_cast<int>(m_needleX - 6);
    m_needleRect = QRect(g, 2, 12, 11);
    RenderSvg(&painter, QStringLiteral("preview_ruler.svg"), QRect(g, 2, 12, 41));
}

double BAssetPreviewControlWidget::ClampToRuler(double x) const
{
    return qBound<double>(m_rulerRect.left(), x, m_rulerRect.right() + 1);
}

double BAssetPreviewControlWidget::ClampHandle(double x) const
{
    x = std::max<double>(x, m_rulerRect.left());
    return std::min(x, m_rulerRect.left() + m_duration * m_scale);
}

void BAssetPreviewControlWidget::ClearPress()
{
    m_pressed = false;
    m_moved = false;
    m_pressTarget = PressNone;
}

void BAssetPreviewControlWidget::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressed = false;
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    const QPoint p = Rounded(event->localPos());
    const BTimelineSingle* single = BTimelineSingle::instance();
    if (Contains(m_needleRect, p)) {
        m_pressTarget = PressNeedle;
        emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, true, false);
    } else if (Contains(m_leftHandleRect, p) || Contains(m_rightHandleRect, p)) {
        const bool leftHandle = Contains(m_leftHandleRect, p);
        if (single) {
            setCursor(QCursor(leftHandle ? *single->DragLeft() : *single->DragRight(), -1, -1));
        } else {
            setCursor(Qt::SizeHorCursor);
        }
        m_grabOffset = p.x() - (leftHandle ? m_trimInX : m_trimOutX);
        m_pressTarget = leftHandle ? PressLeftHandle : PressRightHandle;
        emit SignalPreviewAssetSeekTimeChanged(m_currentTime);
        update();
        emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, true, false);
    } else if (Contains(m_rulerRect, p)) {
        m_pressTarget = PressRuler;
        QWidget::mousePressEvent(event);
        emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, true, false);
    } else {
        ClearPress();
        QWidget::mousePressEvent(event);
    }
}

void BAssetPreviewControlWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = Rounded(event->localPos());
    if (!m_pressed) {
        const BTimelineSingle* single = BTimelineSingle::instance();
        if (Contains(m_leftHandleRect, p)) {
            setCursor(single ? QCursor(*single->DragLeft(), -1, -1) : QCursor(Qt::SizeHorCursor));
        } else if (Contains(m_rightHandleRect, p)) {
            setCursor(single ? QCursor(*single->DragRight(), -1, -1) : QCursor(Qt::SizeHorCursor));
        } else {
            setCursor(Qt::ArrowCursor);
        }
        ClearPress();
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_moved = true;
    const double minSpan = kMinSpanMs * m_scale;
    switch (m_pressTarget) {
    case PressNeedle:
        m_needleX = ClampToRuler(p.x());
        m_currentTime = TimeOfX(m_needleX);
        emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, false, false);
        update();
        break;
    case PressLeftHandle: {
        double x = ClampHandle(p.x() - m_grabOffset);
        if (m_trimOutX - x < minSpan) {
            x = m_trimOutX - minSpan;
        }
        m_trimInX = x;
        m_trimIn = TimeOfX(x);
        emit SignalPreviewAssetSeekTimeChanged(m_trimIn);
        update();
        break;
    }
    case PressRightHandle: {
        double x = ClampHandle(p.x() - m_grabOffset);
        if (x - m_trimInX < minSpan) {
            x = m_trimInX + minSpan;
        }
        m_trimOutX = x;
        m_trimOut = TimeOfX(x);
        emit SignalPreviewAssetSeekTimeChanged(m_trimOut);
        update();
        break;
    }
    case PressRuler:
        QWidget::mouseMoveEvent(event);
        emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, false, true);
        ClearPress();
        break;
    default: QWidget::mouseMoveEvent(event); break;
    }
}

void BAssetPreviewControlWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    if (m_pressed) {
        const QPoint p = Rounded(event->localPos());
        if (m_pressTarget == PressRuler && !m_moved) {
            m_needleX = ClampToRuler(p.x());
            m_currentTime = TimeOfX(m_needleX);
            emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, false, true);
        } else if (m_pressTarget == PressLeftHandle || m_pressTarget == PressRightHandle) {
            if (m_needleX < m_trimInX || m_needleX > m_trimOutX) {
                m_needleX = m_trimInX;
            }
            m_currentTime = TimeOfX(m_needleX);
            emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, false, true);
            m_trimIn = TimeOfX(m_trimInX);
            m_trimOut = TimeOfX(m_trimOutX);
            emit SignalPreviewAssetTrimPosChanged(m_trimIn, m_trimOut, true);
        } else if (m_pressTarget == PressNeedle) {
            emit SignalPreviewAssetCurrentTimeChanged(m_currentTime, false, true);
        }
        ClearPress();
        update();
    } else {
        ClearPress();
    }
    QWidget::mouseReleaseEvent(event);
}

// ================================================================ picture

// What one build needs, copied on the GUI thread.
struct BAssetPreviewWidget::AudioLook {
    int fadeIn = 0;
    int fadeOut = 0;
    std::vector<std::pair<long long, double>> keys;  // (ms, dB)
    double constantDb = 0;
    bool upended = false;
    bool valid = false;
};

struct BAssetPreviewWidget::Job {
    std::shared_ptr<RendererSlot> slot;
    int itemType = 0;
    int64_t duration = 0;
    float scale = 0;
    QSize labelSize;
    int bandHeight = 0;
    int lowBandTop = 0;
    int highBandTop = 0;
    QString waveFile;
    AudioLook look;
    std::vector<double> samples;
    double largest = 0;
};

BAssetPreviewWidget::BAssetPreviewWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(20, 12, 20, 12);
    m_pictureLabel = new QLabel(this);
    layout->addWidget(m_pictureLabel);
}

BAssetPreviewWidget::~BAssetPreviewWidget()
{
    if (m_renderer && m_renderer->renderer) {
        m_renderer->renderer->Cancel();
    }
}

void BAssetPreviewWidget::UpdatePreviewAssetInfo(const AssetItemInfo* item, int64_t, int64_t duration,
                                                 const qma::QmPreviewClip* clip)
{
    if (m_renderer) {
        if (m_renderer->renderer) {
            m_renderer->renderer->Cancel();
        }
        m_renderer.reset();
    }
    disconnect(m_thumbConnection);
    // Results of builds for the previous material are dropped.
    ++m_generation;
    m_building = false;
    m_rebuild = false;
    if (!item || !clip) {
        m_previewClip = nullptr;
        return;
    }
    m_duration = duration;
    m_srcPath = item->srcPath;
    m_itemType = static_cast<int>(item->itemType);
    m_displayName = item->displayName;
    m_picture = QImage();
    m_mediaInfo = qma::QmMediaInfo();
    m_previewClip = clip;
    if (!HasStrip()) {
        OnUpdatePreviewImage();
        return;
    }
    // Probing a long file takes a while, and the engine, busy opening it,
    // answers the renderer's set-up late: both run on a pool thread and the
    // strip is built once they are back.
    m_building = true;
    const unsigned generation = m_generation;
    QPointer<BAssetPreviewWidget> self(this);
    const QString path = m_srcPath;
    qma::QmEngine* engine = clip->Engine();
    void* engineItem = clip->Item();
    const qma::QmClipType type = clip->Type();
    QThread* gui = thread();
    (void)QtConcurrent::run([self, path, generation, engine, engineItem, type, gui] {
        qma::QmMediaInfo info;
        if (BMediaSingleton* media = BMediaSingleton::obtain()) {
            media->GetMediaInfo(path, info);
        }
        auto slot = std::make_shared<RendererSlot>();
        slot->renderer = std::make_unique<BThumbRender>(nullptr, engine, engineItem, type, path, info);
        slot->renderer->moveToThread(gui);
        QMetaObject::invokeMethod(
            qApp,
            [self, info, generation, slot] {
                if (self) {
                    self->StartRenderer(info, generation, slot);
                }
            },
            Qt::QueuedConnection);
    });
}

void BAssetPreviewWidget::StartRenderer(const qma::QmMediaInfo& info, unsigned generation,
                                        std::shared_ptr<RendererSlot> slot)
{
    if (generation != m_generation || !m_previewClip) {
        return;  // probed for a material that is gone
    }
    m_building = false;
    m_mediaInfo = info;
    m_renderer = std::move(slot);
    BEngineManager* manager = BEngineManager::Inst();
    if (manager && manager->MainTimeline()) {
        m_thumbConnection = connect(manager->MainTimeline().data(), &BTimeline::sigClipThumb, this, [this](void*) {
            if (m_renderer && m_renderer->renderer) {
                m_renderer->renderer->NoteEngineThumbsReady();
            }
            OnUpdatePreviewImage();
        });
    }
    OnUpdatePreviewImage();
}

BAssetPreviewWidget::AudioLook BAssetPreviewWidget::ReadAudioLook() const
{
    AudioLook look;
    auto* clip = const_cast<qma::QmPreviewClip*>(m_previewClip);
    if (!clip) {
        return look;
    }
    look.valid = true;
    clip->GetMediaParam(qma::MediaParam::FadeIn, &look.fadeIn, nullptr, nullptr);
    clip->GetMediaParam(qma::MediaParam::FadeOut, &look.fadeOut, nullptr, nullptr);
    std::vector<long long> keyTimes;
    if (clip->GetKeyTimes(qma::ParamId(qma::MediaParam::KeyVolume), keyTimes) && keyTimes.size() >= 2) {
        for (long long t : keyTimes) {
            float v = 0;
            long long at = t;
            clip->GetMediaParam(qma::MediaParam::Volume, nullptr, &at, &v);
            look.keys.emplace_back(t, v);
        }
    }
    if (look.keys.size() < 2) {
        look.keys.clear();
        float v = 0;
        long long at = clip->GetInPoint();
        clip->GetMediaParam(qma::MediaParam::Volume, nullptr, &at, &v);
        look.constantDb = v;
    }
    look.upended = clip->IsUpended();
    return look;
}

void BAssetPreviewWidget::OnUpdatePreviewImage()
{
    // A material without length has no strip (the scale would be undefined).
    if (m_previewClip && !HasStrip()) {
        m_picture = QImage();
        m_pictureLabel->setPixmap(QPixmap());
        emit SignalPictureUpdated();
        return;
    }
    if (!m_renderer) {
        return;
    }
    m_scale = static_cast<float>(width()) / static_cast<float>(m_duration);
    if (m_building) {
        m_rebuild = true;
        return;
    }
    StartBuild();
}

bool BAssetPreviewWidget::HasStrip() const
{
    return m_duration > 0 && (m_itemType == 4 || m_itemType == 5 || m_itemType == 9);
}

void BAssetPreviewWidget::StartBuild()
{
    auto job = std::make_shared<Job>();
    job->slot = m_renderer;
    job->itemType = m_itemType;
    job->duration = m_duration;
    job->scale = m_scale;
    job->labelSize = m_pictureLabel->size();
    job->bandHeight = m_bandHeight;
    job->lowBandTop = m_lowBandTop;
    job->highBandTop = m_highBandTop;
    if (m_itemType == 5) {
        // The cache file must exist before the renderer is asked.
        job->waveFile = wavecache::FilePath(m_srcPath, m_mediaInfo);
        if (!QFile::exists(job->waveFile)) {
            QFile file(job->waveFile);
            if (file.open(QIODevice::WriteOnly)) {
                file.close();
            }
        }
        job->slot->renderer->SetWaveDataPath(job->waveFile);
        job->look = ReadAudioLook();
    }
    m_building = true;
    m_rebuild = false;
    const unsigned generation = m_generation;
    QPointer<BAssetPreviewWidget> self(this);
    (void)QtConcurrent::run([job, generation, self] {
        QImage picture;
        bool ok = false;
        {
            std::lock_guard<std::mutex> hold(job->slot->lock);
            ok = job->itemType == 5 ? GetAudioThumbImage(*job, picture) : GetVideoThumbImage(*job, picture);
        }
        if (!ok) {
            picture = QImage();
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, picture, generation] {
                if (self) {
                    self->ShowPicture(picture, generation);
                }
            },
            Qt::QueuedConnection);
    });
}

void BAssetPreviewWidget::ShowPicture(const QImage& picture, unsigned generation)
{
    if (generation != m_generation) {
        return;  // built for a material that is gone
    }
    m_building = false;
    m_picture = picture;
    m_pictureLabel->setPixmap(QPixmap::fromImage(m_picture));
    if (m_rebuild && m_renderer) {
        StartBuild();
    }
    emit SignalPictureUpdated();
}

void BAssetPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_pictureLabel->size().isEmpty()) {
        SetRoundedRectangleWidget(m_pictureLabel, 2);
    }
    m_bandHeight = m_pictureLabel->height();
    m_lowBandTop = static_cast<int>(0.65 * m_bandHeight);
    m_highBandTop = static_cast<int>(0.9 * m_bandHeight);
    OnUpdatePreviewImage();
}

bool BAssetPreviewWidget::GetVideoThumbImage(Job& job, QImage& picture)
{
    BThumbRender* renderer = job.slot->renderer.get();
    return renderer && renderer->FillVideoThumb(0, job.duration, job.scale, picture);
}

bool BAssetPreviewWidget::GetAudioThumbImage(Job& job, QImage& picture)
{
    BThumbRender* renderer = job.slot->renderer.get();
    if (!renderer) {
        return false;
    }
    const int n = static_cast<int>(static_cast<float>(job.duration) * job.scale);
    if (n < 1 || job.labelSize.isEmpty()) {
        return false;
    }
    std::vector<double> buffer(static_cast<size_t>(n));
    double largest = 0;
    if (!renderer->GetAudioThumb(buffer, largest)) {
        return false;
    }
    job.samples = std::move(buffer);
    job.largest = largest;
    QImage image(job.labelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintAudioImage(job, &painter);
    }
    picture = image;
    return true;
}

void BAssetPreviewWidget::PaintAudioImage(const Job& job, QPainter* painter)
{
    const AudioLook& look = job.look;
    if (!look.valid) {
        return;
    }
    const int W = job.labelSize.width();
    const int B = job.labelSize.height();
    painter->setPen(QColor(QStringLiteral("#223452")));
    painter->setBrush(QColor(QStringLiteral("#223452")));
    painter->drawRoundedRect(QRect(0, 0, W, B), 2, 2);
    const double scale = job.scale;
    if (W < 1 || scale * job.largest < 0.0001) {
        return;
    }
    const int H = job.bandHeight;
    const int low = job.lowBandTop;
    const int high = job.highBandTop;
    const int n = static_cast<int>(job.samples.size());
    const float fi = static_cast<float>(look.fadeIn) * job.scale;
    const float fo = static_cast<float>(look.fadeOut) * job.scale;
    QVector<QLine> solidLow, solidMid, solidHigh, dimLow, dimMid, dimHigh;
    const auto add = [B](QVector<QLine>& lines, int x, int from, int to) {
        lines.append(QLine(x, B - from, x, B - to));
    };
    size_t k = 0;
    for (int x = 0; x <= W; x += 2) {
        const int i = x;
        if (i >= n) {
            continue;
        }
        double v = look.constantDb;
        if (!look.keys.empty()) {
            const long long t = static_cast<long long>(x / scale);
            if (t < look.keys.front().first) {
                v = look.keys.front().second;
            } else if (t >= look.keys.back().first) {
                v = look.keys.back().second;
            } else {
                while (k + 1 < look.keys.size() && !(look.keys[k].first <= t && t < look.keys[k + 1].first)) {
                    ++k;
                }
                if (k + 1 >= look.keys.size()) {
                    k = 0;
                    while (k + 1 < look.keys.size() && !(look.keys[k].first <= t && t < look.keys[k + 1].first)) {
                        ++k;
                    }
                }
                const auto& a = look.keys[k];
                const auto& b = look.keys[std::min(k + 1, look.keys.size() - 1)];
                const double span = static_cast<double>(b.first - a.first);
                v = span > 0 ? a.second + (b.second - a.second) * (t - a.first) / span : a.second;
            }
        }
        const double s = job.samples[static_cast<size_t>(look.upended ? n - 1 - i : i)];
        int bar = std::min(H, static_cast<int>(std::pow(10.0, v / 20.0) * H * (s * 0.98 / job.largest)));
        double position = 0;
        double fadeWidth = 0;
        bool fading = false;
        if (fi > x) {
            position = x;
            fadeWidth = fi;
            fading = true;
        } else if (fo > W - x) {
            position = W - x;
            fadeWidth = fo;
            fading = true;
        }
        if (fading) {
            const int widthInt = std::max(1, static_cast<int>(fadeWidth));
            const int env = static_cast<int>(H * std::sin(position * M_PI / (2 * widthInt)));
            if (low > env && bar > env) {
                add(dimLow, x, std::max(env, 0), std::min(bar, low));
            }
            if (bar > low && high > env) {
                add(dimMid, x, std::max(low, env), std::min(bar, high));
            }
            if (bar > high) {
                add(dimHigh, x, std::max(high, env), std::min(bar, H));
            }
            bar = std::min(bar, env);
        }
        if (bar > 0) {
            add(solidLow, x, 0, std::min(bar, low));
        }
        if (bar > low) {
            add(solidMid, x, low, std::min(bar, high));
        }
        if (bar > high) {
            add(solidHigh, x, high, std::min(bar, H));
        }
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto draw = [painter](const QVector<QLine>& lines, const QColor& colour) {
        if (!lines.isEmpty()) {
            painter->setPen(QPen(colour, 1.0));
            painter->drawLines(lines);
        }
    };
    draw(solidLow, QColor(QStringLiteral("#3b5174")));
    draw(solidMid, QColor(QStringLiteral("#FFBC64")));
    draw(solidHigh, QColor(QStringLiteral("#FF646C")));
    draw(dimLow, QColor(20, 31, 49));
    draw(dimMid, QColor(255, 188, 100, 127));
    draw(dimHigh, QColor(254, 99, 107, 127));
    painter->setRenderHint(QPainter::Antialiasing, true);
}

QPixmap BAssetPreviewWidget::GetDragCursor(const QRect& range, const QString& text, const QRect& box)
{
    QPixmap picture = grab(range);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawRoundedRect(QRect(0, 0, range.width() - 1, range.height() - 1), 2, 2);
    QFont font;
    font.setPixelSize(10);
    painter.setFont(font);
    if (m_itemType == 4 || m_itemType == 9) {
        const QRect copy(QPoint(10, 4), box.size());
        QPainterPath path;
        path.addRoundedRect(copy, 2, 2);
        painter.fillPath(path, QColor(0, 0, 0, 153));
        painter.setPen(Qt::white);
        painter.drawText(copy, Qt::AlignCenter, text);
    } else if (m_itemType == 5) {
        painter.setPen(QColor(255, 255, 255, 178));
        painter.drawText(QRect(QPoint(10, 4), range.size()), Qt::AlignLeft, m_displayName);
    }
    return picture;
}

}  // namespace preview

// ================================================================ container

BPlayerPanelAssetPreviewWidget::BPlayerPanelAssetPreviewWidget(QWidget* parent) : QWidget(parent)
{
    // 12 px above and below the 32 px trim handles.
    setFixedHeight(56);
    setAcceptDrops(true);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_inner = new QWidget(this);
    layout->addWidget(m_inner);
    m_picture = new preview::BAssetPreviewWidget(m_inner);
    m_trimBar = new preview::BAssetPreviewControlWidget(m_inner);
    m_picture->move(0, 0);
    m_trimBar->move(0, 0);
    m_inner->installEventFilter(this);
    installEventFilter(this);

    ConnectTimeFeed();
    connect(m_trimBar, &preview::BAssetPreviewControlWidget::SignalPreviewAssetSeekTimeChanged, this,
            &BPlayerPanelAssetPreviewWidget::OnPreviewAssetSeekTimeChanged);
    connect(m_trimBar, &preview::BAssetPreviewControlWidget::SignalPreviewAssetCurrentTimeChanged, this,
            [this](int64_t t, bool record, bool recover) { emit SignalPreviewAssetTimeChanged(t, record, recover); });
    connect(m_trimBar, &preview::BAssetPreviewControlWidget::SignalPreviewAssetTrimPosChanged, this,
            [this](int64_t in, int64_t out, bool emitSig) { emit SignalPreviewAssetTrimChanged(in, out, emitSig); });
}

void BPlayerPanelAssetPreviewWidget::ConnectTimeFeed()
{
    m_timeFeed = connect(this, &BPlayerPanelAssetPreviewWidget::SignalPreviewAssetCurrentTimeUpdated, m_trimBar,
                         [this](const int64_t& t) { m_trimBar->OnUpdatePreviewAssetCurrentTime(t); });
}

void BPlayerPanelAssetPreviewWidget::UpdatePreviewAssetItemInfo(const AssetItemInfo* item, int64_t current,
                                                                int64_t duration, const qma::QmPreviewClip* clip,
                                                                int64_t trimIn, int64_t trimOut)
{
    m_picture->UpdatePreviewAssetInfo(item, current, duration, clip);
    m_trimBar->UpdatePreviewAssetInfo(item, current, duration, trimIn, trimOut);
    m_hasMaterial = item != nullptr;
    if (item) {
        m_asset = BAssetInfo();
        ToBAssetInfo(item, m_asset);
    }
}

void BPlayerPanelAssetPreviewWidget::UpdatePreviewAssetCurrentTime(int64_t time)
{
    emit SignalPreviewAssetCurrentTimeUpdated(time);
}

void BPlayerPanelAssetPreviewWidget::SetCurrentTimeForTrim(bool trimIn)
{
    if (trimIn) {
        m_trimBar->SetPreviewAssetTrimInByCurrentTime();
    } else {
        m_trimBar->SetPreviewAssetTrimOutByCurrentTime();
    }
}

int64_t BPlayerPanelAssetPreviewWidget::TrimIn() const
{
    int64_t in = 0, out = 0;
    m_trimBar->GetPreviewAssetTrimPos(in, out);
    return in;
}

int64_t BPlayerPanelAssetPreviewWidget::TrimOut() const
{
    int64_t in = 0, out = 0;
    m_trimBar->GetPreviewAssetTrimPos(in, out);
    return out;
}

const BAssetInfo& BPlayerPanelAssetPreviewWidget::GetPreviewAssetItemInfo()
{
    int64_t in = 0, out = 0;
    m_trimBar->GetPreviewAssetTrimPos(in, out);
    m_asset.properties.insert(BMaterialMime::kTrimIn, static_cast<qlonglong>(in));
    m_asset.properties.insert(BMaterialMime::kTrimOut, static_cast<qlonglong>(out));
    m_asset.properties.insert(BMaterialMime::kDragSource, QStringLiteral("player"));
    return m_asset;
}

void BPlayerPanelAssetPreviewWidget::OnResetPreviewAssetTrim() { m_trimBar->ResetPreviewAssetTrim(); }

void BPlayerPanelAssetPreviewWidget::OnPreviewAssetSeekTimeChanged(int64_t current_time)
{
    disconnect(m_timeFeed);
    emit SignalPreviewAssetSeekTimeChanged(current_time);
    ConnectTimeFeed();
}

void BPlayerPanelAssetPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture->resize(size());
    m_trimBar->resize(size());
}

void BPlayerPanelAssetPreviewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_inner->geometry().contains(event->pos())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

bool BPlayerPanelAssetPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_inner) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_pressSeen = mouse->button() == Qt::LeftButton;
            m_pressPoint = mouse->pos();
            break;
        }
        case QEvent::MouseButtonRelease: m_pressSeen = false; break;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_pressSeen && (mouse->pos() - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
                StartRangeDrag();
            }
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
std::function<void(QDrag*)>& DragRunner()
{
    static std::function<void(QDrag*)> runner;
    return runner;
}
}  // namespace

void BPlayerPanelAssetPreviewWidget::SetDragRunner(std::function<void(QDrag*)> runner)
{
    DragRunner() = std::move(runner);
}

void BPlayerPanelAssetPreviewWidget::StartRangeDrag()
{
    static const char* const kTransparent[] = {"1 1 1 1", "a c None", "a"};
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The drag carries a token of this process's payload registry, never an
    // address; the token dies with the drag.
    kivo::ScopedDragPayload payload(QVariant::fromValue(GetPreviewAssetItemInfo()));
    mime->setData(QLatin1String(BMaterialMime::kDrag), payload.token());
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap(kTransparent));
    QRect box;
    const QString text = m_trimBar->GetTrimTime(box);
    drag->setDragCursor(m_picture->GetDragCursor(m_trimBar->GetPreviewAssetTrimRect(), text, box), Qt::MoveAction);
    if (DragRunner()) {
        DragRunner()(drag);
    } else {
        drag->exec(Qt::MoveAction);
    }
}
