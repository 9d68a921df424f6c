#include "BTimeline.h"

#include <QDebug>

#include "BFrameGrid.h"
#include "BFrameImage.h"
#include "KivoLog.h"
#include "resources_path.h"

BTimeline::~BTimeline()
{
    // The engine reports from its worker; stop it while this object is whole.
    UnInit();
}

bool BTimeline::Init()
{
    if (!qma::QmTimeline::Init()) {
        blockSignals(true);
        return false;
    }
    connect(this, &BTimeline::sigEnginePlayTime, this, &BTimeline::OnEnginePlayTime, Qt::QueuedConnection);
    connect(this, &BTimeline::sigEnginePlayStopped, this, &BTimeline::OnEnginePlayStopped, Qt::QueuedConnection);
    connect(this, &BTimeline::sigEnginePlayEOF, this, &BTimeline::OnEnginePlayEOF, Qt::QueuedConnection);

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

void BTimeline::SetCurPos(double position, bool snap)
{
    double target = 0;
    if (!BFrameGrid::CursorTarget(m_curPos, position, snap, target)) {
        return;
    }
    const long long pos = static_cast<long long>(target);
    Seek(pos);
    m_curPos = target;
    emit sigCurPos(pos);
}

bool BTimeline::Seek(long long pos)
{
    return qma::QmTimeline::Seek(pos);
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

void BTimeline::SetPreviewSize(float ratio, int height)
{
    m_previewRatio = ratio;
    m_previewHeight = height;
    qma::QmTimeline::SetPreviewSize(ratio, height);
}

void BTimeline::OnEnginePlayTime(long long pos)
{
    if (CurState() == qma::Edit) {
        return;  // a late report after the play ended
    }
    m_curPos = static_cast<double>(pos);
    emit sigCurPos(pos);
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
