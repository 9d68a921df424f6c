#include "BMissClipWidget.h"

#include <QPainter>

#include "BMissClip.h"

BMissClipWidget::BMissClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : BResizableClipWidget(parent, clip, asset)
{
}

int BMissClipWidget::fromJson(QJsonObject& obj, QJsonObject& errors)
{
    (void)errors;
    QJsonObject ignored;
    BResizableClipWidget::fromJson(obj, ignored);
    m_lastJson = obj;
    auto* missing = qobject_cast<BMissClip*>(m_clip.data());
    if (!missing) {
        return 0;
    }
    // Only the three origin keys may set the clip's properties; they are
    // read at the top level and, as older drafts wrote them, in "AssetInfo".
    // A clip saved while its file was there carries them empty: the clip
    // then keeps the kind, file and length it was made with.
    const QJsonObject asset = obj.value(QStringLiteral("AssetInfo")).toObject();
    const auto value = [&obj, &asset](const char* key) {
        const QString name = QLatin1String(key);
        return obj.contains(name) ? obj.value(name) : asset.value(name);
    };
    const QJsonValue type = value("originClipType");
    if (type.isDouble() && type.toInt() > 0) {
        missing->SetOriginClipType(type.toInt());
    }
    const QJsonValue src = value("originSrcFile");
    if (src.isString() && !src.toString().isEmpty()) {
        missing->SetOriginSrcFile(src.toString());
    }
    const QJsonValue duration = value("originDuration");
    if (duration.isDouble() && duration.toDouble() > 0) {
        missing->SetOriginDuration(static_cast<qint64>(duration.toDouble()));
    }
    return 0;
}

QJsonObject BMissClipWidget::toJson()
{
    const QJsonObject readAsset = m_lastJson.value(QStringLiteral("AssetInfo")).toObject();
    QJsonObject out = BResizableClipWidget::toJson();
    if (!m_clip) {
        return out;
    }
    if (out.isEmpty()) {
        out = m_lastJson;
    }
    QJsonObject asset = out.value(QStringLiteral("AssetInfo")).toObject();
    for (auto it = readAsset.begin(); it != readAsset.end(); ++it) {
        if (!asset.contains(it.key())) {
            asset.insert(it.key(), it.value());
        }
    }
    out.insert(QStringLiteral("AssetInfo"), asset);
    AddDBVolumeTag(out);
    if (!out.contains(QStringLiteral("BSpeedInfo"))) {
        out.insert(QStringLiteral("BSpeedInfo"), QJsonObject{{QStringLiteral("speedCurveTypeName"), QString()},
                                                             {QStringLiteral("BSpeedType"), 1},
                                                             {QStringLiteral("speedRate"), 1.0},
                                                             {QStringLiteral("pointListX"), 0},
                                                             {QStringLiteral("pointListY"), 0}});
    }
    return out;
}

int BMissClipWidget::OriginClipType() const
{
    const auto* missing = qobject_cast<const BMissClip*>(m_clip.data());
    return missing ? missing->OriginClipType() : 0;
}

void BMissClipWidget::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }

void BPlaceholderClipWidget::paintEvent(QPaintEvent* event)
{
    if (!GetIsMoving()) {
        QPainter painter(this);
        paintEventBackGround(&painter);
        paintBorder(&painter);
    }
    QFrame::paintEvent(event);
}

void BPlaceholderClipWidget::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void BPlaceholderClipWidget::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void BPlaceholderClipWidget::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
