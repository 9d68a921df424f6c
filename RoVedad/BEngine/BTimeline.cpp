#include "BTimeline.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <algorithm>

#include "BClip.h"
#include "BClipboard.h"
#include "BFrameGrid.h"
#include "BFrameImage.h"
#include "BTrack.h"
#include "KivoLog.h"
#include "KvDevTools.h"
#include "resources_path.h"

namespace {

bool InSnappedRange(double pos, long long start, long long end)
{
    return pos >= BFrameGrid::Snap(static_cast<double>(start)) && pos <= BFrameGrid::Snap(static_cast<double>(end));
}

}  // namespace

BTimeline::~BTimeline()
{
    KLOG_INFO("~BTimeline");
    blockSignals(true);
    // A preview clip still shown lives on the engine's preview track; release
    // it while the engine is there.
    delete m_previewClip;
    m_previewClip = nullptr;
    // The engine reports from its worker; stop it while this object is whole.
    UnInit();
}

bool BTimeline::Init()
{
    if (!qma::QmTimeline::Init()) {
        blockSignals(true);
        return false;
    }
    // Records of the hub signals, for receivers on other threads.
    qRegisterMetaType<BMaskInfo>("BMaskInfo");
    qRegisterMetaType<BTailorType>("BTailorType");
    qRegisterMetaType<BClipOperateParas>("BClipOperateParas");
    qRegisterMetaType<QSet<int>>("QSet<int>");
    qRegisterMetaType<qma::QmTimelineState>("qma::QmTimelineState");

    connect(this, &BTimeline::sigEnginePlayTime, this, &BTimeline::OnEnginePlayTime, Qt::QueuedConnection);
    connect(this, &BTimeline::sigEnginePlayStopped, this, &BTimeline::OnEnginePlayStopped, Qt::QueuedConnection);
    connect(this, &BTimeline::sigEnginePlayEOF, this, &BTimeline::OnEnginePlayEOF, Qt::QueuedConnection);
    connect(this, &BTimeline::sigEnginePreviewEOF, this, &BTimeline::OnPreviewPlayEOF, Qt::QueuedConnection);

    RegisterPlayTime([this](long long pos) { emit sigEnginePlayTime(pos); });
    RegisterPlayStop([this] { emit sigEnginePlayStopped(); });
    RegisterPlayEOF([this] { emit sigEnginePlayEOF(); });
    RegisterPreviewEOF([this] { emit sigEnginePreviewEOF(); });
    RegisterPlayCancel([this] { OnEnginePlayCanceled(); });
    RegisterMakeProc([this](long long pos, int percent) { OnEngineMakeProgress(pos, percent); });
    RegisterStateChange([this](qma::QmTimelineState state) { OnStateChange(state); });
    RegisterMakeDone([this] { OnEngineMakeDone(); });
    RegisterClipThumb([this](void* item) { OnClipThumb(item); });
    RegisterUpendProc([this](int percent) { emit sigUpendProgress(percent); });
    RegisterUpendFail([this] { emit sigUpendFail(); });
    RegisterCanvas(this, [this] { emit sigTexureUpdate(); });

    const QString resources = kivo::ResourceUtil::GetResourceDir();
    SetDefaultFont((resources + "/Font/Source Han Sans CN Medium.ttf").toUtf8().constData());
    QByteArray effects = (resources + "/res/").toUtf8();
    SetMovieParam(51, 0, 0, effects.data());
    blockSignals(false);
    return true;
}

// ---------------------------------------------------------------- cursor

void BTimeline::SetCurPos(double position, bool snap)
{
    if (m_previewClip &&
        (position < static_cast<double>(m_previewStart - 1) || position > static_cast<double>(m_previewEnd + 1))) {
        return;
    }
    double target = 0;
    if (!BFrameGrid::CursorTarget(m_curPos, position, snap, target)) {
        return;
    }
    const long long pos = static_cast<long long>(target);
    Seek(pos);
    m_curPos = target;
    emit sigCurPos(pos);
    EmitPreviewPlayPos(target);
}

void BTimeline::EmitPreviewPlayPos(double pos)
{
    if (PreviewRuns() && InSnappedRange(pos, m_previewStart, m_previewEnd)) {
        emit sigPreviewPlayPos(static_cast<long long>(pos - static_cast<double>(m_previewStart)));
    }
}

bool BTimeline::Seek(long long pos) { return qma::QmTimeline::Seek(pos); }

double BTimeline::GetTimelineCurPos() const
{
    return PreviewRuns() ? static_cast<double>(m_posBeforePreview) : m_curPos;
}

void BTimeline::PreviewSeek(long long offset)
{
    if (PreviewRuns() && m_previewStart + offset <= m_previewEnd + 1) {
        SetCurPos(static_cast<double>(m_previewStart + offset), true);
    }
}

void BTimeline::PreviewTrimSeek(long long offset)
{
    if (!PreviewRuns() || offset < -1 || m_previewStart + offset > m_previewEnd + 1) {
        return;
    }
    double target = 0;
    if (!BFrameGrid::CursorTarget(m_curPos, static_cast<double>(m_previewStart + offset), true, target)) {
        return;
    }
    const long long pos = static_cast<long long>(target);
    Seek(pos);
    m_curPos = target;
    emit sigCurPos(pos);
}

void BTimeline::PreviewPlay(long long offset)
{
    KLOG_INFO("Preview play asset, type: {}, srcPath : {}, preview clip's begin pos: {} ms, end pos {} ms",
              static_cast<int>(m_previewAsset.itemType), m_previewAsset.srcPath.toStdString(), m_previewStart,
              m_previewEnd);
    if (offset == -1) {
        offset = GetCurSeekPos() - m_previewStart;
    }
    if (!PreviewRuns()) {
        return;
    }
    if (m_previewStart + offset < m_previewEnd) {
        KLOG_INFO("Preview start at {} ms", m_previewStart + offset);
        Preview(m_previewStart + offset, m_previewEnd);
        return;
    }
    if (m_previewStart <= m_previewEnd + 1) {
        SetCurPos(static_cast<double>(m_previewStart), true);
    }
    Preview(m_previewStart, m_previewEnd);
}

void BTimeline::Stop(bool pause)
{
    emit sigPlayStoped();
    if (pause) {
        Pause();
    } else {
        qma::QmTimeline::Stop();
    }
    SetCurPos(m_curPos, true);
}

void BTimeline::StopMake()
{
    qma::QmTimeline::Stop();
    emit sigMakeStop();
}

void BTimeline::StopMakeAsync(std::function<void()> done)
{
    qma::QmTimeline::StopAsync([this, done = std::move(done)] {
        emit sigMakeStop();
        if (done)
            done();
    });
}

long long BTimeline::GetDuration()
{
    const long long duration = qma::QmTimeline::GetDuration();
    if (duration != m_lastDuration) {
        emit sigDurationChanged(duration);
        emit sigTimelineDurationChanged(duration);
        m_lastDuration = duration;
    }
    return duration;
}

// ---------------------------------------------------------------- engine relays

void BTimeline::OnEnginePlayTime(long long pos)
{
    if (CurState() == qma::Edit) {
        return;  // a late report after the play ended
    }
    m_curPos = static_cast<double>(pos);
    emit sigCurPos(pos);
    EmitPreviewPlayPos(m_curPos);
    emit sigCurPlayPos(pos);
}

void BTimeline::OnEnginePlayStopped()
{
    emit sigPlayStoped();
    emit sigCurPos(static_cast<long long>(m_curPos));
}

void BTimeline::OnEnginePlayEOF()
{
    qDebug() << "OnEnginePlayEOF" << qma::QmTimeline::GetDuration() << m_curPos;
    GetDuration();
    emit sigPlayEOF();
}

void BTimeline::OnPreviewPlayEOF()
{
    if (!PreviewRuns()) {
        return;
    }
    if (m_previewStart <= m_previewEnd + 1) {
        SetCurPos(static_cast<double>(m_previewStart), true);
    }
    emit sigPreviewEOF();
    QTimer::singleShot(200, this, [this] { emit sigRepaint(); });
}

// ---------------------------------------------------------------- clip bookkeeping

void BTimeline::OnClipAdded(QPointer<BClip> clip)
{
    QSet<int> tracks;
    if (clip) {
        tracks.insert(clip->GetTrackIndex());
    }
    emit sigShotOperation(QStringLiteral("clipAdd"), tracks);
    emit sigClipAdd(clip);
}

void BTimeline::OnClipToRemove(QPointer<BClip> clip) { emit sigClipToRemove(clip); }

void BTimeline::OnClipRemoved(int trackIndex)
{
    emit sigShotOperation(QStringLiteral("clipRemove"), QSet<int>{trackIndex});
    emit sigClipRemoved();
    GetDuration();
}

void BTimeline::OnAddingFirstAsset(qma::QmClipType type, long long duration)
{
    const bool timed = type == qma::ClipVideo || type == qma::ClipAudio;
    emit sigTimelineDurationChanged(timed ? duration : 5000);
}

void BTimeline::OnAddingFirstAssets(long long duration) { emit sigTimelineDurationChanged(duration); }

void BTimeline::OnClipDurationChanged(long long duration) { emit sigClipDurationEdited(duration); }

void BTimeline::RemoveThreeSeriesClip()
{
    // The timeline's widgets drop their clips of the kind first; what they
    // leave is removed here, so the kind is gone from the model either way.
    emit sigRemoveClip(qma::ClipThreeSeries);
    for (const QPointer<BClip>& clip : GetClipsByType(qma::ClipThreeSeries)) {
        delete clip.data();
    }
}

// ---------------------------------------------------------------- tracks

BTrack* BTimeline::InsertTrack(int index) { return new BTrack(index, this, this); }

QList<BTrack*> BTimeline::Tracks() const
{
    QList<BTrack*> tracks;
    auto* self = const_cast<BTimeline*>(this);
    const int count = self->TrackCount();
    for (int i = 0; i < count; ++i) {
        if (auto* track = dynamic_cast<BTrack*>(self->Track(i))) {
            tracks.append(track);
        }
    }
    return tracks;
}

bool BTimeline::IsTrackExist(long long& trackId, int& index)
{
    index = -1;
    for (BTrack* track : Tracks()) {
        if (track->TrackId() == trackId) {
            index = track->Index();
            return true;
        }
    }
    return false;
}

bool BTimeline::IsTrackEmpty(long long& trackId) const
{
    for (BTrack* track : Tracks()) {
        if (track->TrackId() == trackId) {
            return track->GetClips().isEmpty();
        }
    }
    return false;
}

// ---------------------------------------------------------------- clip queries

QList<QPointer<BClip>> BTimeline::GetClipsByType(qma::QmClipType type)
{
    QList<QPointer<BClip>> result;
    for (BTrack* track : Tracks()) {
        for (const QPointer<BClip>& clip : track->GetClips()) {
            if (clip && clip->GetClipType() == type) {
                result.append(clip);
            }
        }
    }
    return result;
}

QList<QPointer<BClip>> BTimeline::GetClipsExcType(qma::QmClipType type)
{
    QList<QPointer<BClip>> result;
    for (BTrack* track : Tracks()) {
        for (const QPointer<BClip>& clip : track->GetClips()) {
            if (clip && clip->GetClipType() != type) {
                result.append(clip);
            }
        }
    }
    return result;
}

QList<QPointer<BClip>> BTimeline::GetClipsByTypeId(QPointer<BClip> clip, bool includeSelf)
{
    QList<QPointer<BClip>> result;
    if (!clip) {
        return result;
    }
    const long long id = clip->GetId();
    const qma::QmClipType type = clip->GetClipType();
    for (BTrack* track : Tracks()) {
        for (const QPointer<BClip>& other : track->GetClips()) {
            if (!other || other->GetId() != id || other->GetClipType() != type) {
                continue;
            }
            if (other.data() == clip.data() && !includeSelf) {
                continue;
            }
            result.append(other);
        }
    }
    return result;
}

QList<QPointer<BClip>> BTimeline::GetClipsByTrack(QPointer<BClip> clip, bool includeSelf, bool sort)
{
    QList<QPointer<BClip>> result;
    if (!clip) {
        return result;
    }
    for (BTrack* track : Tracks()) {
        const QList<QPointer<BClip>> clips = track->GetClips();
        if (!clips.contains(clip)) {
            continue;
        }
        for (const QPointer<BClip>& other : clips) {
            if (!other || other->GetClipType() != clip->GetClipType()) {
                continue;
            }
            if (other.data() == clip.data() && !includeSelf) {
                continue;
            }
            result.append(other);
        }
        break;
    }
    if (sort) {
        std::sort(result.begin(), result.end(),
                  [](const QPointer<BClip>& a, const QPointer<BClip>& b) { return a->GetInPoint() < b->GetInPoint(); });
    }
    return result;
}

QPointer<BClip> BTimeline::GeFirstVideo()
{
    QPointer<BClip> result;
    long long resultIn = 0;
    for (BTrack* track : Tracks()) {
        for (const QPointer<BClip>& clip : track->GetClips()) {
            if (!clip || clip->GetClipType() != qma::ClipVideo) {
                continue;
            }
            const long long in = clip->GetInPoint();
            if (!result || in < resultIn) {
                result = clip;
                resultIn = in;
            }
            break;  // only the first video clip of a track counts
        }
    }
    return result;
}

bool BTimeline::IsEmpty() const
{
    for (BTrack* track : Tracks()) {
        for (const QPointer<BClip>& clip : track->GetClips()) {
            if (clip) {
                return false;
            }
        }
    }
    return true;
}

bool BTimeline::IsHaveClip()
{
    for (BTrack* track : Tracks()) {
        if (!track->GetClips().isEmpty()) {
            return true;
        }
    }
    return false;
}

bool BTimeline::IsPosHaveClipType(qma::QmClipType& type, double time) const
{
    for (BTrack* track : Tracks()) {
        for (qma::QmClip* clip : static_cast<qma::QmTrack*>(track)->GetClips()) {
            if (clip && clip->Type() == type && static_cast<double>(clip->GetInPoint()) < time &&
                time < static_cast<double>(clip->GetOutPoint())) {
                return true;
            }
        }
    }
    return false;
}

bool BTimeline::IsCurPosHaveClipType(qma::QmClipType& type) const { return IsPosHaveClipType(type, m_curPos); }

// ---------------------------------------------------------------- edits and frames

bool BTimeline::MoveClip(BClip* clip, int trackIndex, long long position, bool)
{
    if (!clip) {
        return false;
    }
    qma::QmClipMoving move;
    move.clip = clip;
    move.trackIndex = trackIndex;
    move.time = position;
    return MoveClips({move});
}

bool BTimeline::GetImage(long long time, int width, int height, QImage& image)
{
    int w = 0;
    int h = 0;
    uint8_t* data = qma::QmTimeline::GetImage(time, w, h);
    if (!data) {
        data = qma::QmTimeline::GetImage(time, w, h);
    }
    KLOG_INFO("data is null: {}", data == nullptr);
    if (!data) {
        return false;
    }
    image = BFrameImageFromRgb32(data, w, h, width, height);
    delete[] data;
    return true;
}

void BTimeline::RequestImage(long long time, int width, int height, QObject* receiver,
                             std::function<void(const QImage& image)> done)
{
    QPointer<QObject> target(receiver);
    qma::QmTimeline::RequestImage(time, [target, width, height, done](uint8_t* data, int w, int h) {
        const QImage image = BFrameImageFromRgb32(data, w, h, width, height);
        delete[] data;
        // Handed over on the receiver's thread, where target may be read.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, image, done] {
                if (target)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

// ---------------------------------------------------------------- view state

void BTimeline::SetCurPixPerMSecond(double pixPerMs)
{
    m_pixPerMs = pixPerMs;
    emit sigPixPerMSecChanged(pixPerMs);
}

void BTimeline::SetVisibleTimeRange(const QPair<long long, long long>& range)
{
    if (range.first == m_visibleRange.first && range.second == m_visibleRange.second) {
        return;
    }
    m_visibleRange = range;
    emit sigTimeRangeChange();
}

bool BTimeline::SetPreviewSize(float ratio, int height)
{
    if (ratio == m_previewRatio && height == m_previewHeight) {
        return true;
    }
    LogTimer timer(QStringLiteral("SetPreviewSize"));
    m_previewRatio = ratio;
    m_previewHeight = height;
    return qma::QmTimeline::SetPreviewSize(ratio, height);
}

bool BTimeline::PostPreviewSize(float ratio, int height)
{
    if (ratio == m_previewRatio && height == m_previewHeight) {
        return true;
    }
    m_previewRatio = ratio;
    m_previewHeight = height;
    return qma::QmTimeline::PostPreviewSize(ratio, height);
}

// ---------------------------------------------------------------- other

QPointer<BClipboard> BTimeline::Clipboard()
{
    if (!m_clipboard) {
        m_clipboard = new BClipboard(this);
    }
    return m_clipboard;
}

QString BTimeline::GetTimelineValueUid()
{
    QString value;
    emit sigGetTimelineValueUid(value);
    qDebug() << "GetTimelineValueUid" << value;
    return value;
}
