// Swaps the source material of a clip on the timeline for another asset
// while the clip keeps its place, length, trims and every other setting its
// model JSON carries; the transitions beside it are re-created around the
// new clip and the other clips of the row stay where they were. One per
// track list; GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include "BAssetInfo.h"

class BClipWidget;
class BTrackListWidget;

class BMaterilReplacement : public QObject {
    Q_OBJECT
public:
    explicit BMaterilReplacement(QObject* parent);

    // Replaces the clip's material; false (nothing changed) when the clip is
    // gone, longer than the asset, or the new clip cannot be made. sourceIn
    // (ms, when not negative) is where the clip's range starts in the new
    // media, as picked in the preview; otherwise the old trims are kept.
    bool replacemend(QPointer<BClipWidget> clipWidget, BAssetInfo asset, long long sourceIn = -1);
    // The drop-on-clip hook: declines every drop.
    bool replacement(BAssetInfo, QPointF) { return false; }
    // The clip widgets whose rectangle, grown by 2 px, contains point.
    QList<QPointer<BClipWidget>> ContainsClipWidget(QPoint point) const;

private:
    BTrackListWidget* mTrackListWidget = nullptr;
};
