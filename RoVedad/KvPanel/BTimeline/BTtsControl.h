// The links between caption clips and the speech clips made from their text.
// The track list records a link when it places a caption's speech; deleting
// captions settles their linked speech first (DeleteCaptionRemind).
//
// Clips are known by id (BClip::GetId) and reached through the watched track
// list, so a link whose clips are gone finds nothing and does nothing.
// The reminder dialog that asks whether the speech goes too is not built
// yet: the remembered answer "ttsLastAction" of the settings "TtsControl"
// (2 keep the speech, 3 delete it too; 2 at first) is applied without
// asking. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class BClip;
class BClipWidget;
class BTrackListWidget;

class BTtsControl : public QObject {
    Q_OBJECT
public:
    static BTtsControl* GetInstance();

    void SetTrackListWidget(BTrackListWidget* list) { m_trackList = list; }
    // Drops the track list and every link (another project opens).
    void ResetBtsControl();

    void AddTtsMap(long long captionId, long long speechId);
    void DetachTtsKey(long long captionId) { m_ttsMap.remove(captionId); }
    void DetachTtsValue(long long speechId);
    // 0 when the caption has no speech.
    long long GetAudioClipIdByCaptionClipId(long long captionId) const { return m_ttsMap.value(captionId, 0); }
    // The smallest caption id linked to the speech, 0 when none.
    long long FindTtsTextIdFromAudioId(long long speechId) const;
    BClipWidget* GetClipWidget(long long clipId) const;

    // Before captions are deleted: their linked speech clips that are not
    // themselves selected are deleted too when the remembered answer is 3.
    void DeleteCaptionRemind(const QList<QPointer<BClipWidget>>& widgets);
    void DeleteCaptionRemind(const QList<QPointer<BClip>>& clips);
    // Whether the last reminder was dismissed (the caller then deletes
    // nothing).
    bool DeleteRemindDlgEscExit() const { return m_remindEscExit; }
    static int GetTtsLastAction();
    static void SetTtsLastAction(int action);

private:
    BTtsControl() = default;

    QMap<long long, long long> m_ttsMap;
    QPointer<BTrackListWidget> m_trackList;
    bool m_remindEscExit = false;
};
