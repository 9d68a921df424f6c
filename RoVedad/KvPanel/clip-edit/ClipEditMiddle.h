#pragma once
// The mediator between the timeline's selection and the property area: it
// drops deleted clips, works out the selection kind and hands the clean list
// on. The multi-clip panels bind their values through it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "BClip.h"

class ClipEditMiddle : public QObject {
    Q_OBJECT
public:
    // Selection kind: bit 0 several clips; bit k + 1 for each engine clip
    // kind k (0x4 video, 0x8 audio, 0x10 picture, ... 0x4000 kind 13);
    // 2 for several clips that cannot be edited together.
    using ClipsType = int;

    explicit ClipEditMiddle(QObject* parent = nullptr);

    static ClipsType ClipsToClipsType(const QList<QPointer<BClip>>& clips);
    // Display name of a selection kind; the kind's number for kinds the
    // table does not name.
    static QString GetClipName(ClipsType type);

    QList<QPointer<BClip>> boundClips() const { return m_clips; }

public slots:
    void OnSelectedClipsChanged(QList<QPointer<BClip>> clips);
    // Re-sends the bound clips' values to the multi-clip panels.
    void OnNotify();

signals:
    void ClipsTypeChanged(int type);
    void sigSelectClips(QList<QPointer<BClip>> clips);

private:
    QList<QPointer<BClip>> m_clips;
};
