// The clip widgets of still images (kind 3) and stickers (kind 6), which
// repeat one small thumbnail of the material along the clip, and of
// three-series overlays (kind 7), which also remove themselves when the
// current timeline drops all three-series clips (a portrait or square
// aspect ratio). GUI thread only.
#pragma once

#include <QImage>

#include "BResizableClipWidget.h"

class BImageClipWidget : public BResizableClipWidget {
    Q_OBJECT
public:
    BImageClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);

    bool IsImageThumbInvalid() const { return m_thumb.isNull(); }
    const QImage& Thumb() const { return m_thumb; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Tiles from x = 1 to width - 2 at y.
    void paintTiles(QPainter* painter, int y);

    QImage m_thumb;
};

class BThreeSeriesClipWidget : public BImageClipWidget {
    Q_OBJECT
public:
    BThreeSeriesClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset);

public slots:
    // Scheduled with deleteLater: the signal that asks for it may still be
    // on the stack.
    void OnDeleteThis();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
