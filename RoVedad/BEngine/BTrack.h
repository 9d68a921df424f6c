#pragma once
// One track of the editor's timeline: a Qt object that is also an engine
// track of a BTimeline. Every structural edit asks the engine track for an
// item, wraps it in a clip object of the right kind and brings the clip's
// editor-side state in line with where it came from. It also answers
// placement queries and decides whether a transition fits at a time.

#include <QList>
#include <QObject>
#include <QPointer>

#include "BAssetInfo.h"
#include "timelineObject/QmTimeline.h"

class BTimeline;
class BClip;
class BClipboard;
class BClipBoardInfo;

class BTrack : public QObject, public qma::QmTrack {
    Q_OBJECT
    Q_PROPERTY(int trackIndex READ trackIndex)
public:
    // Creates the engine track at index (1-based; 0 inserts at the front) of
    // the timeline (may be null). IsValid() tells whether the engine made it.
    BTrack(int index, BTimeline* timeline, QObject* parent = nullptr);
    ~BTrack() override;

    int trackIndex() { return Index(); }

    // Why the last transition check for a time refused: 0 fits, 1 no clips,
    // 2 no suitable pair of neighbours, 3 a neighbour under 200 ms, 4 a
    // neighbour is a black block.
    enum FailReason { FailNone = 0, FailNoClips = 1, FailNoPair = 2, FailTooShort = 3, FailBlackBlock = 4 };

    // Makes a clip of the asset at time. A transition goes between the clips
    // at time when the check allows; a black block starts at time; any other
    // clip starts and ends on the 30 fps grid. Null when refused.
    QPointer<BClip> InsertClip(const BAssetInfo& asset, long long time);
    // The length a new transition of this asset takes: a transition that the
    // track list restores from a draft (its itemName ends with
    // "kivo-from-draft", which is removed here) keeps a duration of 100 to
    // 10000 ms; any other gets 1000 ms.
    static int TransitionDurationFor(BAssetInfo& asset);
    // The clips in track order (a new list on every call).
    QList<QPointer<BClip>> GetClips();
    // The first clip that is not a transition with in <= time <= out.
    QPointer<BClip> GetClipByPos(long long time);
    // 1 past the greatest out point; 0 without clips.
    long long GetClipsMaxOutPoint();
    // Checks whether a transition fits at time; the answer is GetFailReason().
    // The clip at time pairs with its previous neighbour when time lies in its
    // first half (the middle included), else with its next one.
    void CheckAbleAddTransition(long long time);
    // Checks the pair of clip positions (in GetClips order); answers the fail
    // reason. Neighbours join under the same gap rule as
    // BTransitionClip::IsValid.
    int CheckAbleAddTransition(int prevPos, int nextPos);
    int GetFailReason() const { return m_failReason; }

    // Asks the engine track for an item of the asset's file and kind at time
    // and wraps it; null when the engine makes none.
    QPointer<BClip> CreateClip(const BAssetInfo& asset, long long time, bool notify);
    // Wraps an engine item in a clip of the kind's class, applies the kind's
    // length rule (keepLength keeps the engine's length, except for the
    // three-series overlay and the black block) and takes the asset record.
    // With notify the current timeline hears of the new clip (never for a
    // black block). Null for a null item.
    QPointer<BClip> CreateClip(void* item, const QString& name, int type, const BAssetInfo& asset, bool notify,
                               bool keepLength);

    // The right part of the split; the clip keeps the left part.
    QPointer<BClip> SplitClip(QPointer<BClip> clip, long long time);
    // Splits at time and puts a 3000 ms still of that frame into freeze.
    QPointer<BClip> FreezeClip(QPointer<BClip> clip, long long time, QPointer<BClip>& freeze);
    QPointer<BClip> UpendClip(QPointer<BClip> clip, bool reversed);
    QPointer<BClip> CopyClip(QPointer<BClip> clip, long long time);
    // Moves the clip's engine item onto this track at time and wraps it in a
    // new clip object; the old object no longer owns the item. Null, with the
    // old object keeping its item, when the engine refused the move.
    QPointer<BClip> MoveClip(QPointer<BClip> clip, long long time);
    QPointer<BClip> PasteClip(BClipBoardInfo* info, long long time);
    QPointer<BClip> PasteClip(BClipboard* clipboard, long long time, int index);
    QPointer<BClip> DetachClipAudio(QPointer<BClip> clip);
    void CloneClipMark(QPointer<BClip> source, QPointer<BClip> target);

private:
    // The current timeline hears that a clip this track made is gone.
    void OnClipDestroyed();

    int m_failReason = 0;
    // Set while the track goes away: its clips leave without notices.
    bool m_closing = false;
};
