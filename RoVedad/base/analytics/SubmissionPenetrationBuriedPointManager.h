// The feature-usage summary of a project sent with a submission.
//
// The timeline analysis fills the record (the project model calls the
// setters while it walks its timeline); ToJsonObject gives the summary.
#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <mutex>
#include <set>

class SubmissionPenetrationBuriedPointManager {
public:
    static SubmissionPenetrationBuriedPointManager* Instance();

    struct Analysis {
        QString storyId;
        QString cloudDraftId;
        int picCount = 0;
        int videoCount = 0;
        // Decimal material ids per kind.
        QSet<QString> filters, subtitles, bgms, videoupStickers, trans, effects, videos, sounds, flowers, tts, fonts;
        int split = 0, rotate = 0, audioRecord = 0, screenRecord = 0, speed = 0;
        bool useCloneVoice = false;
        double duration = 0;
        double shotDuration = 0;
        std::set<int> features;
        int videoTracks = 0;
        int audioTracks = 0;
    };

    void Reset();
    // Replaces the recorded analysis (the timeline walk builds one and hands it over).
    void SetAnalysis(const Analysis& analysis);
    Analysis GetAnalysis() const;
    bool UseCloneVoice() const;

    QJsonObject ToJsonObject() const;

    // A non-empty text is stored under "cover_templates"; an empty one removes it.
    static void AddCoverTemplatesId(QJsonObject* analysis, const QString& ids);
    static QString ToStringArray(const QSet<QString>& values, const QString& separator);

private:
    mutable std::mutex m_mutex;
    Analysis m_analysis;
};
