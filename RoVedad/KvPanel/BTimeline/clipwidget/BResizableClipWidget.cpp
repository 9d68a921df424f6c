#include "BResizableClipWidget.h"

#include <QFontMetricsF>
#include <QPainter>

#include "BClip.h"
#include "BTimelineSingle.h"

// "PingFang SC" is not on Linux; the CJK family Debian ships stands in.
const char* const kDefaultFontFamily = "Noto Sans CJK SC";

namespace {

bool IsIconKind(int k) { return k == 6 || k == 7 || k == 8 || k == 9 || k == 11 || k == 13; }

bool IsCaptionKind(int k) { return k == 4 || k == 5; }

// A JSON number as a 32-bit integer; 0 when absent, not integral or out of range.
int Int32Of(const QJsonValue& v)
{
    const double d = v.toDouble();
    if (!v.isDouble() || d != static_cast<double>(static_cast<long long>(d)) || d < INT32_MIN || d > INT32_MAX) {
        return 0;
    }
    return static_cast<int>(d);
}

}  // namespace

BResizableClipWidget::BResizableClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BClipWidget(parent, clip, asset)
{}

int BResizableClipWidget::fromJson(QJsonObject& obj, QJsonObject& errors)
{
    const int trimOut = Int32Of(obj.value(QStringLiteral("trimOut")));
    const int trimIn = Int32Of(obj.value(QStringLiteral("trimIn")));
    if (m_clip) {
        m_clip->UpdateTrimOut(trimOut);
        m_clip->UpdateTrimIn(trimIn);
    }
    return BClipWidget::fromJson(obj, errors);
}

void BResizableClipWidget::paintEvent(QPaintEvent* event)
{
    if (GetIsMoving()) {
        return;
    }
    const int k = m_clipType;
    if (k > 13 || k == 0 || k == 1 || k == 2 || k == 3 || k == 10 || k == 12) {
        BClipWidget::paintEvent(event);
        return;
    }
    const int w = width();
    const int h = height();
    if (w < 2) {
        return;
    }
    BTimelineSingle* single = BTimelineSingle::instance();
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintEventBackGround(&painter);
        const QString text = k == 13 ? tr("file missing") : displayName();
        QFont font(QString::fromLatin1(kDefaultFontFamily));
        font.setWeight(QFont::Normal);
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const double tw = QFontMetricsF(font).horizontalAdvance(text);
        if (h > 50) {
            painter.setPen(QColor(QStringLiteral("#2C2D3E")));
            painter.setBrush(QColor(QStringLiteral("#2C2D3E")));
            if (k == 8 || k == 9 || k == 11) {
                const int iconKind = m_clip ? m_clip->GetClipType() : k;
                if (single) {
                    painter.drawPixmap(QRect(4, 6, 13, 13), *single->ClipIcon(iconKind));
                }
                if (w >= 16) {
                    painter.setPen(Qt::white);
                    painter.drawText(QRectF(20, 4, tw + 1, 14), Qt::AlignLeft, text);
                }
            } else if (IsCaptionKind(k)) {
                painter.fillRect(QRect(0, 11, w, h - 22), QColor(0x2C2D3E));
                painter.setPen(QColor(QStringLiteral("#151620")));
                painter.setBrush(QColor(QStringLiteral("#151620")));
                painter.drawRoundedRect(QRectF(2, 13, w - 4, h - 26), 2, 2);
                painter.setPen(Qt::white);
                painter.drawText(QRectF(2, 13, w - 4, h - 26), Qt::AlignCenter | Qt::TextWordWrap, text);
            } else if (k == 13) {
                if (single) {
                    painter.drawPixmap(QRect((w - 28) / 2, 7, 29, 29), *single->ClipSrcMissBig());
                }
                painter.setPen(Qt::white);
                painter.drawText(QRectF(0, 0, w, h - 7), Qt::AlignHCenter | Qt::AlignBottom, text);
            }
        } else {
            if (IsIconKind(k) && single) {
                painter.drawPixmap(QRect(4, 6, 13, 13), *single->ClipIcon(k));
            }
            if (w >= 4) {
                const int d = IsIconKind(k) ? 20 : 8;
                painter.drawText(QRectF(d, 4, w - d - 4, 14), Qt::AlignLeft, text);
            }
        }
    }
    BClipWidget::paintEvent(event);
}
