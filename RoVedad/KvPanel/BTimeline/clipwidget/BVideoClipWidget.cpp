#include "BVideoClipWidget.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BThumbJob.h"
#include "BThumbRender.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "KivoLog.h"

namespace {

QPointer<BTimeline> MainTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : QPointer<BTimeline>();
}

QThreadPool* ThumbPool()
{
    BTimelineSingle* single = BTimelineSingle::instance();
    return single ? single->threadPool(1) : nullptr;
}

}  // namespace

BVideoClipWidget::BVideoClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BAudioClipWidget(parent, clip, asset)
{
    KLOG_SCOPE();
    m_videoRunnable = new BVideoClipWidgetRunnable([this] { UpdateThumb(); });
    InitVideoConnects();
}

BVideoClipWidget::~BVideoClipWidget()
{
    KLOG_SCOPE();
    CancelJobs();
    DisVideoConnects();
    delete m_videoRunnable;
    m_videoRunnable = nullptr;
}

void BVideoClipWidget::CancelJobs()
{
    m_videoQuit = true;
    if (m_videoRunnable && !m_videoRunnable->IsQuit()) {
        KLOG_DEBUG("WaitFor Thumb Done..");
        m_videoRunnable->Quit(ThumbPool());
        KLOG_DEBUG("end wait Thumb..");
    }
    BAudioClipWidget::CancelJobs();
}

void BVideoClipWidget::InitVideoConnects()
{
    m_videoConnections << connect(this, &BVideoClipWidget::sigRepaintThumb, this, [this] { update(); });
    m_videoConnections << connect(m_videoRunnable, &BThumbJob::SigThumbReady, this,
                                  &BVideoClipWidget::sigRepaintThumb);
    if (const QPointer<BTimeline> timeline = MainTimeline()) {
        m_videoConnections << connect(timeline, &BTimeline::sigClipThumb, this, &BVideoClipWidget::OnVideoThumbReady);
    }
}

void BVideoClipWidget::DisVideoConnects()
{
    for (const QMetaObject::Connection& c : m_videoConnections) {
        disconnect(c);
    }
    m_videoConnections.clear();
}

void BVideoClipWidget::StartThread()
{
    BTimelineWidgetConfig* config = Config();
    if ((config && config->movingClipWidget()) || !m_clip || m_videoQuit) {
        return;
    }
    const QPointer<BTimeline> timeline = MainTimeline();
    if (!timeline || !IsInVisibleRange()) {
        return;
    }
    const QPair<long long, long long> range = timeline->GetVisibleTimeRange();
    {
        QMutexLocker lock(&m_inputMutex);
        m_inputs.pixPerMs = timeline->GetCurPixPerMsecond();
        m_inputs.visibleStart = range.first;
        m_inputs.visibleEnd = range.second > range.first ? range.second : m_clip->GetOutPoint();
        m_inputs.inPoint = m_clip->GetInPoint();
        m_inputs.outPoint = m_clip->GetOutPoint();
        m_inputs.trimIn = m_clip->GetTrimIn();
    }
    if (m_videoRunnable) {
        m_videoRunnable->Schedule(ThumbPool());
    }
}

void BVideoClipWidget::UpdateThumb()
{
    QMutexLocker lock(&m_videoMutex);
    const std::shared_ptr<BThumbRender> render = m_thumbRender;
    if (m_videoQuit || !render) {
        return;
    }
    Inputs in;
    {
        QMutexLocker inputLock(&m_inputMutex);
        in = m_inputs;
    }
    const double z = in.pixPerMs;
    if (!(z > 0)) {
        return;
    }
    const long long visibleStart = std::max(in.visibleStart, in.inPoint);
    const long long visibleEnd = std::min(in.outPoint, in.visibleEnd);
    const long long f = visibleStart + in.trimIn - in.inPoint;
    const long long e = in.trimIn + visibleEnd - in.inPoint;
    if (z == m_stripPixPerMs && f == m_stripStart && e == m_stripEnd && !m_forceRefresh) {
        return;
    }
    // The cell grid is anchored at source time 0.
    const double g = std::trunc(std::floor(z * f / 60.0)) * 60.0 / z;
    QImage strip;
    render->FillVideoThumb(static_cast<long long>(g), e, z, strip);
    if (!strip.isNull()) {
        const int x = static_cast<int>((f - g) * z);
        m_strip = strip.copy(x, 0, std::max(0, strip.width() - x), BThumbRender::kCellHeight);
    }
    m_visibleStart = visibleStart;
    m_visibleEnd = visibleEnd;
    m_forceRefresh = false;
    m_stripStart = f;
    m_stripEnd = e;
    m_stripPixPerMs = z;
}

QImage BVideoClipWidget::Strip(long long* start, double* pixPerMs)
{
    QMutexLocker lock(&m_videoMutex);
    if (start) {
        *start = m_stripStart;
    }
    if (pixPerMs) {
        *pixPerMs = m_stripPixPerMs;
    }
    return m_strip;
}

void BVideoClipWidget::OnVideoThumbReady(void* media)
{
    if ((m_clip && !m_clip->IsClip(media)) || !m_thumbRender) {
        return;
    }
    KLOG_INFO("Refresh whole video thumb");
    m_thumbRender->NoteEngineThumbsReady();
    m_forceRefresh = true;
    StartThread();
}

void BVideoClipWidget::OnRefreshClipThumb()
{
    if (!m_thumbRender) {
        return;
    }
    m_forceRefresh = true;
    KLOG_INFO("Refresh whole video thumb");
    BAudioClipWidget::OnRefreshClipThumb();
    StartThread();
}

void BVideoClipWidget::OnTimeRangeChange()
{
    BAudioClipWidget::OnTimeRangeChange();
    StartThread();
}

void BVideoClipWidget::resizeEvent(QResizeEvent* event)
{
    BAudioClipWidget::resizeEvent(event);
    StartThread();
}

void BVideoClipWidget::moveEvent(QMoveEvent* event)
{
    BAudioClipWidget::moveEvent(event);
    QTimer::singleShot(0, this, [this] { StartThread(); });
}

void BVideoClipWidget::paintEvent(QPaintEvent* event)
{
    if (GetIsMoving()) {
        return;
    }
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintAudioThumb(event, &painter);
        const QPointer<BTimeline> timeline = MainTimeline();
        if (timeline && m_clip && m_videoMutex.tryLock()) {
            const double z = timeline->GetCurPixPerMsecond();
            const double zs = m_stripPixPerMs;
            const long long p = static_cast<long long>(timeline->GetCurPos());
            const long long trimIn = m_clip->GetTrimIn();
            const long long trimOut = m_clip->GetTrimOut();
            const int xs = static_cast<int>(std::max(0LL, trimIn - m_stripStart) * zs + 1);
            const int w = static_cast<int>(zs * (std::min(m_stripEnd, trimOut) - m_stripStart) - xs);
            const double c = p >= 0 ? (z - zs) * (p - m_visibleStart) : 0;
            const int xt = static_cast<int>(z * (m_stripStart - trimIn) + c + 1);
            m_lastTarget = QRectF(xt, 0, w, BThumbRender::kCellHeight);
            m_lastSource = QRectF(xs, 0, w, BThumbRender::kCellHeight);
            m_lastStrip = m_strip;
            m_videoMutex.unlock();
        }
        if (!m_lastStrip.isNull() && m_lastTarget.width() > 0) {
            painter.drawImage(m_lastTarget, m_lastStrip, m_lastSource);
        }
    }
    BClipWidget::paintEvent(event);
}
