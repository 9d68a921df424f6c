#pragma once
// The clips the user copied or cut on one timeline, as entries holding a
// snapshot of each clip's editor-side state and its engine item, which the
// engine keeps alive while the entry exists so that a paste can copy it.
// The item is kept and released through the timeline of the clip it came
// from, whichever timeline is current; removing an entry, clearing the
// clipboard or destroying it releases the items. Main thread only.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <string>

#include "BAssetInfo.h"
#include "BClipRecords.h"

class BClip;
class BTimeline;

enum BClipboardType : int32_t {
    BClipboardNone = 0,
    BClipboardClips = 1,  // the paste commands act only on this type
};

class BClipBoardInfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void* ClipIndex() const { return m_clipIndex; }
    void SetClipIndex(void* index) { m_clipIndex = index; }
    int TrackIndex() const { return m_trackIndex; }
    void SetTrackIndex(int index) { m_trackIndex = index; }
    BAssetInfo AssetInfo() const { return m_assetInfo; }
    void SetAssetInfo(const BAssetInfo& info) { m_assetInfo = info; }
    QMap<long long, QList<QPair<int, QVariant>>>& GetKeyFrames() { return m_keyFrames; }
    void SetKeyFrames(const QMap<long long, QList<QPair<int, QVariant>>>& frames) { m_keyFrames = frames; }
    QSet<long long> GetMarkSet() const { return m_markSet; }
    long long GetpointIn() const { return m_pointIn; }
    long long GetpointOut() const { return m_pointOut; }
    long long GetTrimIn() const { return m_trimIn; }
    long long GetTrimOut() const { return m_trimOut; }
    long long GetClipDuration() const { return m_pointOut - m_pointIn; }
    long long GetId() const { return m_id; }
    bool IsCloneId() const { return m_cloneId; }
    bool IsFreezeImage() const { return m_freezeImage; }
    BSpeedInfo SpeedInfo() const { return m_speedInfo; }
    void SetSpeedInfo(const BSpeedInfo& info) { m_speedInfo = info; }
    SBMatting MattingInfo() const { return m_matting; }
    void SetMatting(const SBMatting& info) { m_matting = info; }
    long long FontId() const { return m_fontId; }
    void SetFontId(long long id) { m_fontId = id; }
    long long NetworkFontId() const { return m_networkFontId; }
    void SetNetworkFontId(long long id) { m_networkFontId = id; }
    std::string GetJsonObject() const { return m_clipJson; }

    // Filled by BClipboard when the entry is added.
    QJsonObject m_transitionJson;
    QPointer<BClip> m_srcClip;
    BAssetInfo m_assetInfo;
    void* m_clipIndex = nullptr;
    int m_trackIndex = 0;
    QSet<long long> m_markSet;
    QMap<long long, QList<QPair<int, QVariant>>> m_keyFrames;
    long long m_pointIn = 0;
    long long m_pointOut = 0;
    long long m_trimIn = 0;
    long long m_trimOut = 0;
    long long m_id = 0;
    bool m_cloneId = false;
    bool m_freezeImage = false;
    BSpeedInfo m_speedInfo;
    SBMatting m_matting;
    long long m_fontId = 0;
    long long m_networkFontId = 0;
    std::string m_clipJson;
    int m_clipType = 0;
    // The timeline whose engine keeps the item for this entry; null once
    // released, or when that timeline is gone (and its engine with it).
    QPointer<BTimeline> m_keeper;
};

class BClipboard : public QObject {
    Q_OBJECT
public:
    explicit BClipboard(QObject* parent = nullptr);
    ~BClipboard() override;

    BClipboardType Type() const { return m_type; }
    void SetType(BClipboardType type) { m_type = type; }

    BClipBoardInfo* AddBoardInfo(BClip* clip, const BAssetInfo& asset, QSet<long long> marks, bool cloneId);
    // Transition form: only for a transition clip with both neighbours given.
    BClipBoardInfo* AddBoardInfo(BClip* clip, const BAssetInfo& asset, QSet<long long> marks, bool cloneId,
                                 const QJsonObject& json, BClip* before, BClip* after);
    // Removes every entry; with remember, (id, clone flag) of each goes into
    // the recovery set, which is emptied first.
    void ClearBoardInfo(bool remember);
    void RemoveBoardInfoIndex(BClipBoardInfo* info);
    int Count() const { return m_infos.size(); }
    BClipBoardInfo* GetBoardInfoIndex(int index) const;
    QList<BClipBoardInfo*> GetInfoList() const { return m_infos; }
    QSet<long long> infoIdSet() const;
    QSet<QPair<long long, bool>>& RecoveryList() { return m_recovery; }

private:
    // Lets the keeping timeline release the entry's item, unless an entry
    // still listed holds the same item.
    void Release(BClipBoardInfo* info);

    BClipboardType m_type = BClipboardClips;
    QList<BClipBoardInfo*> m_infos;
    QSet<QPair<long long, bool>> m_recovery;
};
