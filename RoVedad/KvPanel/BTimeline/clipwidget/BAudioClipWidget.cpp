#include "BAudioClipWidget.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BMediaSingleton.h"
#include "BThumbJob.h"
#include "BThumbRender.h"
#include "BTimeline.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "KivoLog.h"
#include "QmParams.h"

namespace {

QPointer<BTimeline> MainTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : QPointer<BTimeline>();
}

QThreadPool* Pool(int purpose)
{
    BTimelineSingle* single = BTimelineSingle::instance();
    return single ? single->threadPool(purpose) : nullptr;
}

}  // namespace

BAudioClipWidget::BAudioClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BClipWidget(parent, clip, asset)
{
    KLOG_SCOPE();
    if (m_clip) {
        BMediaSingleton::obtain()->GetMediaInfo(m_clip->GetFileNamePath(), m_mediaInfo);
    }
    InitThumbnail();
    m_runnable = new BAudioClipWidgetRunnable([this] { GetAudioWavePixData(); });
    InitAudioConnects();
}

BAudioClipWidget::~BAudioClipWidget()
{
    KLOG_SCOPE();
    CancelJobs();
    DisAudioConnects();
    delete m_runnable;
    m_runnable = nullptr;
}

void BAudioClipWidget::CancelJobs()
{
    if (m_thumbRender) {
        m_thumbRender->Cancel();
    }
    m_quit = true;
    if (m_runnable && !m_runnable->IsQuit()) {
        KLOG_DEBUG("WaitFor Thumb Done..");
        m_runnable->Quit(Pool(0));
        KLOG_DEBUG("end wait Thumb..");
    }
}

void BAudioClipWidget::InitThumbnail()
{
    if (!m_clip) {
        return;
    }
    const bool video = m_clip->GetClipType() == qma::ClipVideo;
    m_waveHeight = video ? 14 : 24;
    m_warnHeight = static_cast<int>(0.65 * m_waveHeight);
    m_clipHeight = static_cast<int>(0.9 * m_waveHeight);
    m_duration = SourceDuration();
    m_thumbRender = std::make_shared<BThumbRender>(nullptr, m_clip.data(), m_mediaInfo);
}

void BAudioClipWidget::InitAudioConnects()
{
    m_connections << connect(m_runnable, &BThumbJob::SigThumbReady, this, [this] { update(); });
    if (m_thumbRender) {
        m_connections << connect(m_thumbRender.get(), &BThumbRender::SigWaveDataReady, this,
                                 &BAudioClipWidget::OnRefreshClipThumb);
    }
    if (const QPointer<BTimeline> timeline = MainTimeline()) {
        m_connections << connect(timeline, &BTimeline::sigPixPerMSecChangingDone, this,
                                 &BAudioClipWidget::OnRefreshClipThumb, Qt::UniqueConnection);
        m_connections << connect(timeline, &BTimeline::sigTimeRangeChange, this,
                                 &BAudioClipWidget::OnTimeRangeChange, Qt::UniqueConnection);
    }
    if (m_clip) {
        m_connections << connect(m_clip, &BClip::signalVolume, this, [this] { update(); });
    }
}

void BAudioClipWidget::DisAudioConnects()
{
    for (const QMetaObject::Connection& c : m_connections) {
        disconnect(c);
    }
    m_connections.clear();
}

long long BAudioClipWidget::SourceDuration() const
{
    // The engine knows an audio item's source length only once it is open.
    const long long engine = m_clip ? m_clip->GetDuration() : 0;
    if (engine > 0) {
        return engine;
    }
    return m_mediaInfo.nAudioStreams > 0 && m_mediaInfo.audios[0].llDuration > 0 ? m_mediaInfo.audios[0].llDuration
                                                                                 : m_mediaInfo.llDuration;
}

bool BAudioClipWidget::IsInVisibleRange() const
{
    const QPointer<BTimeline> timeline = MainTimeline();
    if (!timeline || !m_clip) {
        return false;
    }
    const QPair<long long, long long> range = timeline->GetVisibleTimeRange();
    if (range.second <= range.first) {
        return true;  // no range known yet: everything counts as visible
    }
    return m_clip->GetOutPoint() >= range.first && m_clip->GetInPoint() <= range.second;
}

void BAudioClipWidget::StartThread()
{
    BTimelineWidgetConfig* config = Config();
    if ((config && config->movingClipWidget()) || !m_clip || m_quit) {
        return;
    }
    const QPointer<BTimeline> timeline = MainTimeline();
    if (!timeline || !IsInVisibleRange()) {
        return;
    }
    m_duration = SourceDuration();
    m_inputPixPerMs = timeline->GetCurPixPerMsecond();
    if (m_runnable) {
        m_runnable->Schedule(Pool(0));
    }
}

void BAudioClipWidget::RefreshClipThumb()
{
    if (m_runnable && !m_quit) {
        if (const QPointer<BTimeline> timeline = MainTimeline()) {
            m_inputPixPerMs = timeline->GetCurPixPerMsecond();
        }
        m_runnable->Schedule(Pool(0));
        KLOG_DEBUG("RefreshClipThumb, active threads: {}", Pool(0) ? Pool(0)->activeThreadCount() : 0);
    }
}

void BAudioClipWidget::OnRefreshClipThumb()
{
    KLOG_INFO("Refresh whole audio thumb");
    if (m_quit || !m_clip) {
        return;
    }
    m_waveValid = false;
    StartThread();
}

void BAudioClipWidget::OnTimeRangeChange() { StartThread(); }

std::vector<double> BAudioClipWidget::WaveData(double* pixPerMs, double* peak)
{
    QMutexLocker lock(&m_mutex);
    if (pixPerMs) {
        *pixPerMs = m_dataPixPerMs;
    }
    if (peak) {
        *peak = m_peakValue;
    }
    return m_waveData;
}

void BAudioClipWidget::GetAudioWavePixData()
{
    QMutexLocker lock(&m_mutex);
    const std::shared_ptr<BThumbRender> render = m_thumbRender;
    if (m_quit || !render) {
        return;
    }
    const double z = m_inputPixPerMs;
    const long long duration = m_duration;
    if (std::fabs(z - m_dataPixPerMs) <= 2.220446049250313e-16 && m_dataDuration == duration && m_waveValid) {
        return;
    }
    const long long n = static_cast<long long>(duration * z);
    if (m_quit || n <= 0) {
        return;
    }
    m_workData.assign(static_cast<size_t>(n), 0.0);
    double peak = 0;
    const bool ok = render->GetAudioThumb(m_workData, peak);
    m_waveValid = ok;
    if (ok) {
        m_workData.swap(m_waveData);
        m_peakValue = peak;
        m_dataPixPerMs = z;
        m_dataDuration = duration;
    }
}

void BAudioClipWidget::moveEvent(QMoveEvent* event)
{
    BClipWidget::moveEvent(event);
    QTimer::singleShot(0, this, [this] { StartThread(); });
}

void BAudioClipWidget::paintEvent(QPaintEvent* event)
{
    if (GetIsMoving()) {
        return;
    }
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintAudioThumb(event, &painter);
    }
    BClipWidget::paintEvent(event);
}

void BAudioClipWidget::paintAudioThumb(QPaintEvent* event, QPainter* painter)
{
    paintEventBackGround(painter);
    const QPointer<BTimeline> timeline = MainTimeline();
    if (!m_clip || m_clip->IsAudioDetached() || m_clip->IsTrackMuted() || m_clip->IsAudioMuted() || !timeline) {
        return;
    }
    int fadeIn = 0, fadeOut = 0;
    m_clip->GetMediaParam(qma::MediaParam::FadeIn, &fadeIn, nullptr, nullptr);
    m_clip->GetMediaParam(qma::MediaParam::FadeOut, &fadeOut, nullptr, nullptr);
    // Volume key points: (source time, dB).
    std::vector<long long> keyTimes;
    std::vector<std::pair<long long, double>> keys;
    if (m_clip->GetKeyTimes(qma::ParamId(qma::MediaParam::KeyVolume), keyTimes) && keyTimes.size() >= 2) {
        for (long long t : keyTimes) {
            float v = 0;
            long long at = t;
            m_clip->GetMediaParam(qma::MediaParam::Volume, nullptr, &at, &v);
            keys.emplace_back(t, v);
        }
    }
    double constantDb = 0;
    if (keys.size() < 2) {
        float v = 0;
        long long at = m_clip->GetInPoint();
        m_clip->GetMediaParam(qma::MediaParam::Volume, nullptr, &at, &v);
        constantDb = v;
    }
    const bool upended = m_clip->IsUpended();
    const long long trimIn = m_clip->GetTrimIn();
    const double z = timeline->GetCurPixPerMsecond();
    const long long pos = std::max(0LL, static_cast<long long>(timeline->GetCurPos()));
    const long long inPoint = m_clip->GetInPoint();

    if (!m_mutex.tryLock()) {
        return;  // the job's SigThumbReady repaints later
    }
    const double zd = m_dataPixPerMs;
    const int d = static_cast<int>((z - zd) * (pos - inPoint) + 1);
    const int w = width();
    if (w < 3 || zd * m_peakValue < 0.0001 || m_waveData.empty()) {
        m_mutex.unlock();
        return;
    }
    const int H = m_waveHeight, W65 = m_warnHeight, W90 = m_clipHeight;
    const int B = height() - 1;
    QVector<QLine> base, loud, clip, dim, fadedLoud, fadedClip;
    const auto add = [B](QVector<QLine>& lines, int x, int from, int to) { lines.append(QLine(x, B - from, x, B - to)); };
    const int count = static_cast<int>(m_waveData.size());
    const int offset = static_cast<int>(trimIn * zd + 1);
    const int left = std::max(event->rect().left(), d);
    const int right = std::min(event->rect().right() + 1, w - 2 + d);
    size_t segment = 0;
    for (int x = left; x <= right; x += 2) {
        const int r = x - d;
        int i = r + offset;
        if (i < 0 || i >= count) {
            continue;
        }
        if (upended) {
            i = count - 1 - i;
        }
        double db = constantDb;
        if (keys.size() >= 2) {
            const long long t = static_cast<long long>(trimIn + r / zd);
            if (t <= keys.front().first) {
                db = keys.front().second;
            } else if (t >= keys.back().first) {
                db = keys.back().second;
            } else {
                db = 0;
                for (size_t k = segment; k + 1 < keys.size(); ++k) {
                    if (keys[k].first <= t && t < keys[k + 1].first) {
                        const double f = double(t - keys[k].first) / double(keys[k + 1].first - keys[k].first);
                        db = keys[k].second + f * (keys[k + 1].second - keys[k].second);
                        segment = k;
                        break;
                    }
                }
            }
        }
        const int A = std::min(H, static_cast<int>(std::pow(10.0, db / 20) * m_waveData[size_t(i)] * 0.98 /
                                                   m_peakValue * H));
        const int D = std::min(r, w - r);
        const int E = D <= 1 ? 2 - static_cast<int>(std::sqrt(double((4 - D) * D))) : 0;
        int C = A;
        const bool inFadeIn = zd * fadeIn > r;
        const bool inFadeOut = !inFadeIn && zd * fadeOut > (w - 2) - r;
        if (inFadeIn || inFadeOut) {
            const int q = inFadeIn ? r : (w - 2) - r;
            const int L = static_cast<int>(zd * (inFadeIn ? fadeIn : fadeOut));
            const int F = L == 0 ? 0 : static_cast<int>(std::sin(q * M_PI / (2.0 * L)) * H);
            if (F < W65 && F < A) {
                add(dim, x, std::max(F, E), std::min(A, W65));
            }
            if (A > W65 && F < W90) {
                add(fadedLoud, x, std::max(W65, F), std::min(A, W90));
            }
            if (A > W90) {
                add(fadedClip, x, std::max(W90, F), std::min(A, H));
            }
            C = std::min(A, F);
        }
        if (C > E) {
            add(base, x, E, std::min(C, W65));
        }
        if (C > W65) {
            add(loud, x, W65, std::min(C, W90));
        }
        if (C > W90) {
            add(clip, x, W90, std::min(C, H));
        }
    }
    m_mutex.unlock();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto draw = [painter](const QVector<QLine>& lines, const QColor& colour) {
        if (!lines.isEmpty()) {
            painter->setPen(QPen(colour, 1));
            painter->drawLines(lines);
        }
    };
    draw(base, m_clip->GetClipType() == qma::ClipVideo ? QColor(0x666780) : QColor(0x3B5174));
    draw(loud, QColor(0xFFBC64));
    draw(clip, QColor(0xFF646C));
    draw(dim, QColor(20, 31, 49));
    draw(fadedLoud, QColor(255, 188, 100, 127));
    draw(fadedClip, QColor(254, 99, 107, 127));
    painter->restore();
}
