#include "BEngineManager.h"

#include <QTransform>

#include "KivoLog.h"

QPointer<BEngineManager> BEngineManager::m_pInst;
int BEngineManager::m_lastError = 1;

BEngineManager::BEngineManager() : m_draftManager(new BDraftManager(this)) { BDraftManager::SetTimelineAccess(this); }

BEngineManager::~BEngineManager()
{
    KLOG_INFO("");
    if (BDraftManager::timelineAccess() == this) {
        BDraftManager::SetTimelineAccess(nullptr);
    }
    if (m_draftManager) {
        m_draftManager->deleteLater();
    }
}

bool BEngineManager::Register()
{
    KLOG_INFO("");
    if (m_pInst) {
        return true;
    }
    BEngineManager* inst = new BEngineManager();
    m_pInst = inst;
    QPointer<BTimeline> timeline = inst->NewTimeline();
    if (timeline) {
        inst->SetCurTimeline(timeline);
        inst->setMainTimeline(timeline);
        std::lock_guard<std::mutex> lock(inst->m_mediaMutex);
        inst->m_mediaTool = std::make_shared<qma::QmMediaUtil>();
        return true;
    }
    KLOG_INFO("failed to create main timeline");
    BDraftManager::SetTimelineAccess(nullptr);
    inst->deleteLater();
    m_pInst = nullptr;
    return false;
}

void BEngineManager::UnRegister()
{
    BEngineManager* inst = m_pInst.data();
    if (!inst) {
        return;
    }
    for (BTimeline* timeline : inst->m_timelines) {
        timeline->UnInit();
    }
    inst->m_timelines.clear();
    inst->m_mainTimeline = nullptr;
    inst->m_curTimeline = inst->m_mainTimeline;
    {
        std::lock_guard<std::mutex> lock(inst->m_mediaMutex);
        inst->m_mediaTool.reset();
    }
    BDraftManager::SetTimelineAccess(nullptr);
    inst->deleteLater();
    m_pInst = nullptr;
}

bool BEngineManager::IsRegisterd() { return !m_pInst.isNull(); }

BEngineManager* BEngineManager::Inst() { return m_pInst.data(); }

bool BEngineManager::IsCurrentTimelineUseable()
{
    BEngineManager* inst = Inst();
    return inst && inst->m_curTimeline;
}

QPointer<BTimeline> BEngineManager::NewTimeline()
{
    KLOG_INFO("");
    BTimeline* timeline = new BTimeline(this);
    if (!timeline->Init()) {
        m_lastError = timeline->LastError();
        delete timeline;
        return nullptr;
    }
    m_timelines.insert(timeline);
    connect(timeline, &QObject::destroyed, this, [this, timeline] { m_timelines.remove(timeline); });
    return timeline;
}

bool BEngineManager::SetCurTimeline(QPointer<BTimeline> timeline)
{
    KLOG_INFO("");
    if (!timeline || !m_timelines.contains(timeline.data())) {
        return false;
    }
    m_curTimeline = timeline;
    return true;
}

bool BEngineManager::DeleteTimeline(QPointer<BTimeline> timeline)
{
    KLOG_INFO("");
    if (!timeline || !m_timelines.contains(timeline.data()) || timeline == m_mainTimeline ||
        timeline == m_curTimeline) {
        return false;
    }
    timeline->Stop(false);
    timeline->deleteLater();
    return true;
}

bool BEngineManager::setMainTimeline(BTimeline* timeline)
{
    KLOG_INFO("");
    if (!timeline || !m_timelines.contains(timeline)) {
        return false;
    }
    m_mainTimeline = timeline;
    return true;
}

BTimeline* BEngineManager::Pick(BTimeline* timeline) const { return timeline ? timeline : m_curTimeline.data(); }

void BEngineManager::SeekTimeline(long long time, BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->Seek(time);
    }
}

void BEngineManager::PlayTimeline(long long start, long long end, BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->Play(start, end);
    }
}

void BEngineManager::MakeTimeline(const QString& path, const qma::QmMakeConfig& config, BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->Make(path.toUtf8().constData(), config);
    }
}

void BEngineManager::StopMake(BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->StopMake();
    }
}

void BEngineManager::StopMakeAsync(std::function<void()> done, BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->StopMakeAsync(std::move(done));
    } else if (done) {
        done();
    }
}

bool BEngineManager::GetTimelineImgae(long long time, int width, int height, QImage& image, BTimeline* timeline)
{
    BTimeline* t = Pick(timeline);
    return t && t->GetImage(time, width, height, image);
}

void BEngineManager::RequestTimelineImage(long long time, int width, int height, QObject* receiver,
                                          std::function<void(const QImage& image)> done, BTimeline* timeline)
{
    if (BTimeline* t = Pick(timeline)) {
        t->RequestImage(time, width, height, receiver, std::move(done));
        return;
    }
    QMetaObject::invokeMethod(receiver, [done] { done(QImage()); }, Qt::QueuedConnection);
}

std::shared_ptr<qma::QmMediaUtil> BEngineManager::MediaTool() const
{
    std::lock_guard<std::mutex> lock(m_mediaMutex);
    return m_mediaTool;
}

bool BEngineManager::GetMediaInfo(const QString& path, qma::QmMediaInfo& info)
{
    std::shared_ptr<qma::QmMediaUtil> tool = MediaTool();
    return tool && tool->GetMediaInfo(path.toUtf8().toStdString(), &info) == 0;
}

bool BEngineManager::GetFirstFrame(const QString& path, int width, int height, QImage& image)
{
    std::shared_ptr<qma::QmMediaUtil> tool = MediaTool();
    if (!tool) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_firstFrameMutex);
    const qma::QmRgbFrame frame = tool->GetFirstFrame(path.toUtf8().toStdString(), width, height);
    if (!frame.rgbData || frame.width <= 0 || frame.height <= 0 || frame.linesize <= 0) {
        KLOG_ERROR("invalid results, rgbData:{}, width:{}, height:{}, linesize:{}, rotation:{}",
                   static_cast<const void*>(frame.rgbData), frame.width, frame.height, frame.linesize,
                   static_cast<int>(frame.rotation));
        return false;
    }
    QImage wrapped(frame.rgbData, frame.width, frame.height, frame.linesize, QImage::Format_RGB888);
    QImage turned =
        wrapped.transformed(QTransform().rotate(90.0 * static_cast<int>(frame.rotation)), Qt::FastTransformation);
    QImage scaled = turned.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage copy = scaled.copy();
    image.swap(copy);
    return true;
}

bool BEngineManager::ConvertMediaIntoAAC(const QString& source, const QString& target, long long start, long long end)
{
    std::shared_ptr<qma::QmMediaUtil> tool = MediaTool();
    return tool && tool->ConvertMediaIntoAAC(source.toUtf8().constData(), target.toUtf8().constData(), start, end, 1,
                                             16000) == 0;
}

bool BEngineManager::GetAudioWaveData(const QString& path, std::atomic<bool>& cancel, int count,
                                      std::list<float>& values)
{
    std::shared_ptr<qma::QmMediaUtil> tool = MediaTool();
    return tool && tool->GetAudioWaveData(path.toUtf8().constData(), cancel, count, values) == 0;
}

QString BEngineManager::GetCodecName(qma::QmCodec codec)
{
    return QString::fromStdString(qma::QmMediaUtil::GetCodecName(codec));
}

void BEngineManager::initDraftPath(const QString& draftPath, const QString& name, const QString& extra)
{
    setMainTimeline(m_curTimeline.data());
    m_draftManager->initDraftPath(draftPath, name, extra);
}

void BEngineManager::initStoryline() { initDraftPath(QString(), QString(), QString()); }

void BEngineManager::initTtv(const QString& name) { initDraftPath(QString(), name, QString()); }

void BEngineManager::saveOperator(const QString& name) { m_draftManager->saveOperator(name); }

bool BEngineManager::HasLiveMainTimeline() const { return !m_mainTimeline.isNull(); }

qint64 BEngineManager::CurrentTimelineDurationMs() { return m_curTimeline ? m_curTimeline->GetDuration() : -1; }

bool BEngineManager::RenderTimelineImage(qint64 posMs, int width, int height, QImage& image)
{
    BTimeline* t = m_mainTimeline ? m_mainTimeline.data() : m_curTimeline.data();
    return t && t->GetImage(posMs, width, height, image);
}
