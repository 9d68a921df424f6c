#include "SubmissionPenetrationBuriedPointManager.h"

#include <QStringList>
#include <cmath>

SubmissionPenetrationBuriedPointManager* SubmissionPenetrationBuriedPointManager::Instance()
{
    static SubmissionPenetrationBuriedPointManager instance;
    return &instance;
}

void SubmissionPenetrationBuriedPointManager::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_analysis = Analysis();
}

void SubmissionPenetrationBuriedPointManager::SetAnalysis(const Analysis& analysis)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_analysis = analysis;
}

SubmissionPenetrationBuriedPointManager::Analysis SubmissionPenetrationBuriedPointManager::GetAnalysis() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_analysis;
}

bool SubmissionPenetrationBuriedPointManager::UseCloneVoice() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_analysis.useCloneVoice;
}

QString SubmissionPenetrationBuriedPointManager::ToStringArray(const QSet<QString>& values, const QString& separator)
{
    QStringList list;
    for (const QString& v : values)
        list << v;
    return list.join(separator);
}

void SubmissionPenetrationBuriedPointManager::AddCoverTemplatesId(QJsonObject* analysis, const QString& ids)
{
    if (!analysis)
        return;
    if (ids.isEmpty())
        analysis->remove(QStringLiteral("cover_templates"));
    else
        analysis->insert(QStringLiteral("cover_templates"), ids);
}

QJsonObject SubmissionPenetrationBuriedPointManager::ToJsonObject() const
{
    const Analysis a = GetAnalysis();
    // Ids are joined in ascending order so the summary is stable.
    auto joined = [](const QSet<QString>& s) {
        QStringList l(s.begin(), s.end());
        std::sort(l.begin(), l.end(), [](const QString& x, const QString& y) {
            return x.size() != y.size() ? x.size() < y.size() : x < y;
        });
        return l.join(QLatin1Char(','));
    };
    QJsonObject o;
    if (!a.storyId.isEmpty())
        o.insert(QStringLiteral("storyid"), a.storyId);
    if (!a.cloudDraftId.isEmpty())
        o.insert(QStringLiteral("cloud_draft_id"), a.cloudDraftId);
    o.insert(QStringLiteral("pic_count"), a.picCount);
    o.insert(QStringLiteral("video_count"), a.videoCount);
    o.insert(QStringLiteral("filters"), joined(a.filters));
    o.insert(QStringLiteral("subtitles"), joined(a.subtitles));
    o.insert(QStringLiteral("bgms"), joined(a.bgms));
    o.insert(QStringLiteral("videoup_stickers"), joined(a.videoupStickers));
    o.insert(QStringLiteral("trans"), joined(a.trans));
    o.insert(QStringLiteral("effects"), joined(a.effects));
    o.insert(QStringLiteral("videos"), joined(a.videos));
    o.insert(QStringLiteral("sounds"), joined(a.sounds));
    o.insert(QStringLiteral("flowers"), joined(a.flowers));
    if (!a.tts.isEmpty())
        o.insert(QStringLiteral("tts"), joined(a.tts));
    if (!a.fonts.isEmpty())
        o.insert(QStringLiteral("fonts"), joined(a.fonts));
    o.insert(QStringLiteral("split"), a.split);
    o.insert(QStringLiteral("rotate"), a.rotate);
    o.insert(QStringLiteral("audio_record"), a.audioRecord);
    o.insert(QStringLiteral("screen_record"), a.screenRecord);
    o.insert(QStringLiteral("speed"), a.speed);
    o.insert(QStringLiteral("use_clone_voice"), a.useCloneVoice ? 1 : 0);
    o.insert(QStringLiteral("duration"), static_cast<qint64>(std::llround(a.duration)));
    o.insert(QStringLiteral("shot_duration"), static_cast<qint64>(std::llround(a.shotDuration)));
    QStringList features;
    for (int f : a.features)
        features << QString::number(f);
    o.insert(QStringLiteral("features"), features.join(QLatin1Char(',')));
    o.insert(QStringLiteral("video_tracks"), a.videoTracks);
    o.insert(QStringLiteral("audio_tracks"), a.audioTracks);
    return o;
}
