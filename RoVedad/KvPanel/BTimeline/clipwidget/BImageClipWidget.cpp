#include "BImageClipWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "KivoLog.h"

BImageClipWidget::BImageClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BResizableClipWidget(parent, clip, asset)
{
    QImage picture(asset.coverPath);
    if (picture.isNull()) {
        picture = QImage(asset.srcPath);
    }
    if (!picture.isNull()) {
        const QSize size = asset.type == qma::ClipPicture ? QSize(60, 42) : QSize(60, 36);
        m_thumb = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (m_thumb.isNull()) {
        KLOG_ERROR("image({}) thumb is null !", Type());
    }
}

void BImageClipWidget::paintTiles(QPainter* painter, int y)
{
    const int w = width();
    const int tile = m_thumb.width();
    int x = 1;
    while (x + tile < w - 1) {
        painter->drawImage(x, y, m_thumb);
        x += tile;
    }
    if (x < w - 1) {
        painter->drawImage(QPoint(x, y), m_thumb, QRect(0, 0, w - 1 - x, m_thumb.height()));
    }
}

void BImageClipWidget::paintEvent(QPaintEvent* event)
{
    if (GetIsMoving()) {
        return;
    }
    const bool image = m_clip && m_clip->GetClipType() == qma::ClipPicture;
    if ((image && m_thumb.isNull()) || (!image && (height() <= 50 || m_thumb.isNull()))) {
        BResizableClipWidget::paintEvent(event);
        return;
    }
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintEventBackGround(&painter);
        if (image) {
            paintTiles(&painter, 0);
        } else {
            const int w = width(), h = height();
            painter.setPen(QColor(0x2C2D3E));
            painter.setBrush(QColor(0x2C2D3E));
            painter.drawRect(QRect(QPoint(0, 11), QPoint(w - 1, h - 12)));
            painter.setPen(QColor(0x151620));
            painter.setBrush(QColor(0x151620));
            painter.drawRoundedRect(QRectF(1, 12, w - 2, h - 24), 2, 2);
            paintTiles(&painter, 11);
        }
    }
    BClipWidget::paintEvent(event);
}

BThreeSeriesClipWidget::BThreeSeriesClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BImageClipWidget(parent, clip, asset)
{
    if (BEngineManager::Inst()) {
        if (const QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline()) {
            connect(timeline, &BTimeline::sigRemoveClip, this, &BThreeSeriesClipWidget::OnDeleteThis);
        }
    }
}

void BThreeSeriesClipWidget::OnDeleteThis() { deleteLater(); }

void BThreeSeriesClipWidget::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
