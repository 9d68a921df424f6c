#pragma once
// The one object through which the editor reaches the engine: it owns the
// live timelines (current and main), the draft manager and the media tool,
// from Register to UnRegister. Everything but the media calls runs on the
// main thread.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

#include "BDraftManager.h"
#include "BTimeline.h"
#include "QmMediaUtil.h"

class BEngineManager : public QObject, public BDraftTimelineAccess {
    Q_OBJECT
public:
    ~BEngineManager() override;

    // Creates the instance, its main timeline and the media tool; true also
    // when already registered. On failure m_lastError holds the engine error.
    static bool Register();
    // Releases the engine timelines and the media tool and schedules the
    // instance for deletion; Inst() is null from the moment it returns. Media
    // calls already running keep their own reference to the media tool.
    static void UnRegister();
    static bool IsRegisterd();
    static BEngineManager* Inst();
    static bool IsCurrentTimelineUseable();
    static int m_lastError;

    QPointer<BTimeline> NewTimeline();
    bool SetCurTimeline(QPointer<BTimeline> timeline);
    // Stops a timeline made by NewTimeline and schedules its deletion. The
    // main and the current timeline are refused (false), as is a timeline
    // that is not the manager's.
    bool DeleteTimeline(QPointer<BTimeline> timeline);
    bool setMainTimeline(BTimeline* timeline);
    QPointer<BTimeline> CurTimeline() const { return m_curTimeline; }
    QPointer<BTimeline> MainTimeline() const { return m_mainTimeline; }

    void SeekTimeline(long long time, BTimeline* timeline = nullptr);
    void PlayTimeline(long long start, long long end, BTimeline* timeline = nullptr);
    void MakeTimeline(const QString& path, const qma::QmMakeConfig& config, BTimeline* timeline = nullptr);
    void StopMake(BTimeline* timeline = nullptr);
    // StopMake without waiting (BTimeline::StopMakeAsync); without a
    // timeline done is called at once.
    void StopMakeAsync(std::function<void()> done, BTimeline* timeline = nullptr);
    bool GetTimelineImgae(long long time, int width, int height, QImage& image, BTimeline* timeline = nullptr);
    // GetTimelineImgae without waiting on the engine (BTimeline::RequestImage);
    // without a timeline done gets a null image, also later and queued.
    void RequestTimelineImage(long long time, int width, int height, QObject* receiver,
                              std::function<void(const QImage& image)> done, BTimeline* timeline = nullptr);

    // Media calls; these may run on worker threads.
    bool GetMediaInfo(const QString& path, qma::QmMediaInfo& info);
    bool GetFirstFrame(const QString& path, int width, int height, QImage& image);
    bool ConvertMediaIntoAAC(const QString& source, const QString& target, long long start, long long end);
    bool GetAudioWaveData(const QString& path, std::atomic<bool>& cancel, int count, std::list<float>& values);
    QString GetCodecName(qma::QmCodec codec);

    BDraftManager* getDraftManager() const { return m_draftManager; }
    void initDraftPath(const QString& draftPath, const QString& name, const QString& extra);
    void initStoryline();
    void initTtv(const QString& name);
    void saveOperator(const QString& name);

    // Draft storage's view of the timelines.
    bool HasLiveMainTimeline() const override;
    qint64 CurrentTimelineDurationMs() override;
    bool RenderTimelineImage(qint64 posMs, int width, int height, QImage& image) override;

private:
    BEngineManager();
    BTimeline* Pick(BTimeline* timeline) const;
    std::shared_ptr<qma::QmMediaUtil> MediaTool() const;

    QSet<BTimeline*> m_timelines;
    QPointer<BTimeline> m_curTimeline;
    QPointer<BTimeline> m_mainTimeline;
    // Shared with running media jobs, so releasing it here never frees it
    // under one of them.
    mutable std::mutex m_mediaMutex;
    std::shared_ptr<qma::QmMediaUtil> m_mediaTool;
    // The media tool keeps one first-frame buffer: first-frame calls take
    // turns until their copy is made.
    std::mutex m_firstFrameMutex;
    BDraftManager* m_draftManager = nullptr;

    static QPointer<BEngineManager> m_pInst;
};
