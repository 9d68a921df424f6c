#include "BGraphicsMultiItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "BClip.h"
#include "BGraphicsItem.h"
#include "BEngineManager.h"
#include "BSelectedRectItem.h"
#include "BTimeline.h"
#include "CKvWidgetContainer.h"
#include "CQmPreviewWidget.h"
#include "SuerMessageBox.h"
#include "QmParams.h"

namespace {

constexpr double kRadToDeg = 57.29577952383886;

double AngleOf(float x, float y) { return std::fmod(std::atan2(y, x) * kRadToDeg + 360, 360); }

}  // namespace

BGraphicsMultiItem::BGraphicsMultiItem(QSize size, QObject* parent)
    : QObject(parent), QGraphicsItemGroup(nullptr), sceneSize(size)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    svgRenderer.load(QStringLiteral(":/res/svg/mask/MaskRotate.svg"));
}

BGraphicsMultiItem::~BGraphicsMultiItem() { RemoveAllSingleItem(); }

float BGraphicsMultiItem::PreviewRatio()
{
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    float ratio = 16.f / 9.f;
    if (timeline) {
        int height = 0;
        timeline->GetPreviewSize(ratio, height);
    }
    return ratio;
}

QList<BSelectedRectItem*> BGraphicsMultiItem::Members() const
{
    QList<BSelectedRectItem*> members;
    for (const QPointer<BSelectedRectItem>& item : clipItems) {
        if (item) {
            members << item.data();
        }
    }
    return members;
}

QList<BSelectedRectItem*> BGraphicsMultiItem::ActiveMembers() const
{
    QList<BSelectedRectItem*> members;
    const bool several = clipItems.size() > 1;
    for (const QPointer<BSelectedRectItem>& item : clipItems) {
        if (item && item->Clip() && (!several || item->SelectState() != 0)) {
            members << item.data();
        }
    }
    return members;
}

QPointer<BSelectedRectItem> BGraphicsMultiItem::IsContainClipItem(QPointer<BClip> clip) const
{
    if (!clip) {
        return {};
    }
    QPointer<BSelectedRectItem> item = clipItems.value(clip->GetId());
    return item && item->Clip() == clip ? item : QPointer<BSelectedRectItem>();
}

// ---------------------------------------------------------------- members

void BGraphicsMultiItem::SetMultiCurrentClips(QList<QPointer<BClip>> clips, QSize size)
{
    if (clips.isEmpty()) {
        RemoveAllSingleItem();
        currentClips.clear();
        return;
    }
    AddSingleClipItems(clips, size);
    currentClips = clips;
}

bool BGraphicsMultiItem::IsDisableSingleClip(QPointer<BClip> clip) const
{
    if (!clip) {
        return true;
    }
    switch (clip->GetClipType()) {
    case qma::ClipAudio:
    case qma::ClipEffect:
    case qma::ClipFilter:
    case qma::ClipColor:
    case qma::ClipTransition:
    case qma::ClipThreeSeries: return true;
    default: break;
    }
    return !clip->IsClipUnderPreview(true);
}

void BGraphicsMultiItem::AddSingleClipItems(QList<QPointer<BClip>> clips, QSize size)
{
    RemoveAllSingleItem();
    if (clips.isEmpty()) {
        return;
    }
    ReCalcMultiClipItemRect(clips);
    for (const QPointer<BSelectedRectItem>& frame : qAsConst(pendingItems)) {
        if (!frame) {
            continue;
        }
        if (scene()) {
            frame->SetSelectState(2);
            frame->UpdateItemRect(size.width(), size.height(), false);
        }
        frame->SetGroupScale(static_cast<float>(scale()));
        addToGroup(frame);
        frame->RecordItemProperty();
    }
    if (clipItems.size() == 1 && clipItems.first()) {
        clipItems.first()->SetSelectState(3);
    }
    pendingItems.clear();
    frameRect = QRectF(-groupSize.width() / 2, -groupSize.height() / 2, groupSize.width(), groupSize.height());
    sceneSize = size;
    previewRatio = PreviewRatio();
}

void BGraphicsMultiItem::ReCalcMultiClipItemRect(QList<QPointer<BClip>> clips)
{
    QList<float> xs;
    QList<float> ys;
    for (const QPointer<BClip>& clip : qAsConst(clips)) {
        if (IsDisableSingleClip(clip)) {
            continue;
        }
        auto* frame = new BSelectedRectItem(clip.data(), previewWidget, nullptr);
        if (scene()) {
            scene()->addItem(frame);
            frame->SetSelectState(2);
            const QRectF sr = scene()->sceneRect();
            frame->UpdateItemRect(static_cast<int>(sr.width()), static_cast<int>(sr.height()), false);
        }
        pendingItems << frame;
        const long long id = clip->GetId();
        clipItems.insert(id, frame);
        connect(clip.data(), &QObject::destroyed, this, [this, id] { DropGoneMember(id); });
        const QRectF b = frame->boundingRect();
        for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
            const QPointF s = frame->mapToScene(corner);
            xs << static_cast<float>(s.x());
            ys << static_cast<float>(s.y());
        }
    }
    prepareGeometryChange();
    setScale(1);
    setRotation(0);
    if (!xs.isEmpty()) {
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        const float width = std::abs(xs.last() - xs.first());
        const float height = std::abs(ys.last() - ys.first());
        setPos(static_cast<float>(xs.first() + width / 2), static_cast<float>(ys.first() + height / 2));
        groupSize = QSizeF(width, height);
        initialSize = groupSize;
        frameRect = QRectF(-width / 2.0, -height / 2.0, width, height);
    } else {
        setPos(0, 0);
        groupSize = QSizeF(-1, -1);
        frameRect = QRectF(0.5, 0.5, -1, -1);
    }
    update();
}

void BGraphicsMultiItem::DropGoneMember(long long id)
{
    QPointer<BSelectedRectItem> frame = clipItems.value(id);
    if (!frame || frame->Clip()) {
        return;  // another live clip holds the id now
    }
    clipItems.remove(id);
    pendingItems.removeAll(frame);
    removeFromGroup(frame);
    delete frame.data();
}

void BGraphicsMultiItem::RemoveAllSingleItem()
{
    for (const QPointer<BSelectedRectItem>& frame : qAsConst(clipItems)) {
        if (frame && frame->Clip()) {
            disconnect(frame->Clip().data(), &QObject::destroyed, this, nullptr);
        }
        if (frame) {
            removeFromGroup(frame);
            pendingItems.removeAll(frame);
            delete frame.data();
        }
    }
    for (const QPointer<BSelectedRectItem>& frame : qAsConst(pendingItems)) {
        delete frame.data();
    }
    clipItems.clear();
    pendingItems.clear();
    prepareGeometryChange();
    groupSize = QSizeF(-1, -1);
    frameRect = QRectF(0.5, 0.5, -1, -1);
}

void BGraphicsMultiItem::UpdateSingleClipItems(QList<QPointer<BClip>> clips, QSize size)
{
    if (pressed || moved || operateType != 0) {
        return;
    }
    const float ratio = PreviewRatio();
    bool rebuild = clips.size() != currentClips.size() || size != sceneSize || ratio != previewRatio;
    QList<QPointer<BClip>> working = clips;
    if (!rebuild) {
        for (const QPointer<BClip>& clip : clips) {
            if (!clip || !currentClips.contains(clip) || IsDisableSingleClip(clip)) {
                working.removeAll(clip);
                rebuild = true;
                continue;
            }
            QPointer<BSelectedRectItem> member = IsContainClipItem(clip);
            if (!member) {
                rebuild = true;
                break;
            }
            if (IsUpdateSingleItem(member)) {
                rebuild = true;
                break;
            }
        }
        if (!rebuild && clipItems.size() == 1 && clipItems.first()) {
            clipItems.first()->SetSelectState(3);
        }
    }
    if (rebuild) {
        AddSingleClipItems(working, size);
    }
    sceneSize = size;
    previewRatio = ratio;
}

bool BGraphicsMultiItem::IsUpdateSingleItem(QPointer<BSelectedRectItem> item)
{
    if (!item || !item->Clip()) {
        return false;
    }
    BClip* clip = item->Clip();
    const QPointF pos = item->RecordedPos();
    const QPointF scl = item->RecordedScale();
    const int rot = item->RecordedRotation();
    const auto vertex = item->RecordedVertex();  // engine order: V0, V3, V2, V1
    BEngineManager* manager = BEngineManager::Inst();
    BTimeline* timeline = manager ? manager->CurTimeline().data() : nullptr;
    const long long t = timeline ? static_cast<long long>(timeline->GetCurPos()) : 0;
    float px = 0, py = 0, sx = 1, sy = 1;
    int r = 0;
    clip->GetVertexPos(px, py, t);
    clip->GetVertexScale(sx, sy, t);
    if (clip->GetVertexRotation(r, t) != 0) {
        r = 0;
    }
    const QList<QPointF> v = clip->GetVertexRect(t);
    item->RecordClipProperty();
    item->RecordItemProperty();
    constexpr float kEps = 1e-6f;
    if (v.size() == 4) {
        // Each corner against the same corner as recorded.
        const QPointF recorded[4] = {vertex[0], vertex[3], vertex[2], vertex[1]};
        for (int i = 0; i < 4; ++i) {
            if (std::abs(recorded[i].x() - v[i].x()) > kEps || std::abs(recorded[i].y() - v[i].y()) > kEps) {
                return true;
            }
        }
        return false;
    }
    return std::abs(pos.x() - px) > kEps || std::abs(pos.y() - py) > kEps || std::abs(scl.x() - sx) > kEps ||
           std::abs(scl.y() - sy) > kEps || rot != r;
}

// ---------------------------------------------------------------- hit areas

bool BGraphicsMultiItem::IsInScaleArea(QPointF p)
{
    const qreal s = scale() > 0 ? scale() : 1;
    const float d = static_cast<float>(handleSize / s);
    const QRectF& f = frameRect;
    const QPointF corners[4] = {f.topLeft(), f.topRight(), f.bottomRight(), f.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        if (QRectF(corners[i].x() - d / 2, corners[i].y() - d / 2, d, d).contains(p)) {
            operateType = i + 1;
            return true;
        }
    }
    return false;
}

bool BGraphicsMultiItem::IsInRotationArea(QPointF p) const
{
    return QRectF(RotateIconPos(), QSizeF(rotateIconSize + 5, rotateIconSize + 5)).contains(p);
}

QPointF BGraphicsMultiItem::RotateIconPos() const
{
    const qreal s = scale() > 0 ? scale() : 1;
    return {frameRect.x() + frameRect.width() / 2 - rotateIconSize * 0.5,
            frameRect.y() + frameRect.height() + rotateSpacing * 0.5 / s};
}

bool BGraphicsMultiItem::IsInMoveArea(QPointF p) const { return frameRect.contains(p); }

bool BGraphicsMultiItem::IsClickedItem(QPointF scenePos)
{
    const QPointF p = mapFromScene(scenePos);
    const QRectF& f = frameRect;
    const qreal m = handleSize / 2.0;
    const QRectF outer = f.adjusted(-m, -m, m, m);
    const QRectF iconSquare(f.x() + f.width() / 2 - rotateIconSize / 2.0, f.y() + f.height(), rotateIconSize + 5,
                            rotateIconSize + 5);
    if (!outer.contains(p) && !iconSquare.contains(p)) {
        return false;
    }
    for (const QPointer<BSelectedRectItem>& item : qAsConst(clipItems)) {
        if (item && item->Clip() && item->IsClickedItem(scenePos, false)) {
            return true;
        }
    }
    if (IsInRotationArea(p)) {
        return true;
    }
    return IsInScaleArea(p);
}

// ---------------------------------------------------------------- mouse

void BGraphicsMultiItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        pressed = false;
        moved = false;
        operateType = 0;
        return;
    }
    pressed = true;
    const QPointF p = event->pos();
    if (IsInRotationArea(p)) {
        operateType = 5;
    } else if (!IsInScaleArea(p) && IsInMoveArea(p)) {
        operateType = 6;
    }
    lastPos = p;
    lastScenePos = event->scenePos();
    QGraphicsItem::mousePressEvent(event);
}

void BGraphicsMultiItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!pressed || IsClipHasKeyFrame()) {
        pressed = false;
        moved = false;
        operateType = 0;
        event->ignore();
        return;
    }
    emit SignalItemPropertyChanged();
    const QPointF delta = event->scenePos() - lastScenePos;
    lastPos = event->pos();
    lastScenePos = event->scenePos();
    moved = true;
    prepareGeometryChange();
    switch (operateType) {
    case 1:
    case 2:
    case 3:
    case 4: ProcessHandleMove(delta, {}); break;
    case 5: {
        // Mapped with the current transform: the event's own item position
        // can lag behind the rotation of the previous step.
        const QPointF p = mapFromScene(event->scenePos());
        const double a = AngleOf(static_cast<float>(p.x()), static_cast<float>(p.y()));
        const double a0 = AngleOf(0.f, static_cast<float>(frameRect.height() * 0.5));
        const int newRotation = static_cast<int>(rotation() + a - a0) % 360;
        const float d = static_cast<float>(newRotation - rotation());
        setRotation(newRotation);
        AdjustSingleItemRotation(d);
        break;
    }
    case 6:
        setPos(scenePos() + delta);
        AdjustSingleItemPos(delta);
        break;
    default: break;
    }
}

void BGraphicsMultiItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!pressed) {
        pressed = false;
        moved = false;
        operateType = 0;
        return;
    }
    const bool save = moved && operateType != 0;
    pressed = false;
    moved = false;
    operateType = 0;
    update();
    QGraphicsItem::mouseReleaseEvent(event);
    if (save) {
        emit SignalSaveCurrentOperator();
    }
}

// ---------------------------------------------------------------- edits

bool BGraphicsMultiItem::IsClipHasKeyFrame()
{
    int first = -1;
    int second = -1;
    switch (operateType) {
    case 1:
    case 2:
    case 3:
    case 4: first = qma::ParamId(qma::MediaParam::Scale); break;
    case 5: first = qma::ParamId(qma::MediaParam::Rotation); break;
    case 6: break;
    default: return false;
    }
    second = qma::ParamId(qma::MediaParam::Position);
    QString detail;
    for (BSelectedRectItem* member : ActiveMembers()) {
        BClip* clip = member->Clip();
        if (first >= 0 && clip->HasKeyframe(first)) {
            detail = tr("The selected track material contains a key frame for this property");
            break;
        }
        if (clip->HasKeyframe(second)) {
            detail = tr("The selected track material contains key frames");
            break;
        }
    }
    if (detail.isEmpty()) {
        return false;
    }
    SuerMessageBox box(tr("Multi-selection adjustment of properties containing key frames is not supporteds"), detail,
                       SuerMessageBox::BoxTypeNoticeNoIcon, CKvWidgetContainer::GetInstance()->WindowOfPage(1));
    box.exec();
    return true;
}

QPointF BGraphicsMultiItem::SceneDeltaToEngine(QPointF delta) const
{
    int dw = 0, dh = 0;
    if (previewWidget) {
        previewWidget->GetEngineDrawArea(dw, dh);
    }
    if (dw <= 0 || dh <= 0) {
        return {};
    }
    return {static_cast<float>(delta.x()) / (dw * 0.5f), -static_cast<float>(delta.y()) / (dh * 0.5f)};
}

bool BGraphicsMultiItem::AdjustSingleItemPos(QPointF delta)
{
    const QList<BSelectedRectItem*> members = ActiveMembers();
    if (members.isEmpty()) {
        return false;
    }
    const QPointF d = SceneDeltaToEngine(delta);
    for (BSelectedRectItem* member : members) {
        BClip* clip = member->Clip();
        float x = 0, y = 0;
        clip->GetVertexPos(x, y, 0);
        clip->SetVertexPos(x + static_cast<float>(d.x()), y + static_cast<float>(d.y()), 0, true);
        member->RecordClipProperty();
        member->RecordItemProperty();
    }
    return true;
}

void BGraphicsMultiItem::AdjustSingleItemRotation(float delta)
{
    const QList<BSelectedRectItem*> members = ActiveMembers();
    const bool several = clipItems.size() > 1;
    for (BSelectedRectItem* member : members) {
        BClip* clip = member->Clip();
        int r = 0;
        if (clip->GetVertexRotation(r, 0) != 0) {
            r = 0;
        }
        clip->SetVertexRotation(static_cast<int>(static_cast<float>(r) + delta), 0, true);
        if (several) {
            const QPointF now = mapToScene(member->mapToParent(member->boundingRect().center()));
            const QPointF d = SceneDeltaToEngine(now - member->RecordedSceneCenter());
            const QPointF p = member->RecordedPos();
            clip->SetVertexPos(static_cast<float>(p.x() + d.x()), static_cast<float>(p.y() + d.y()), 0, true);
        }
        member->RecordClipProperty();
        member->RecordItemProperty();
    }
}

bool BGraphicsMultiItem::AdjustSingleItemScale(float ratio)
{
    const QList<BSelectedRectItem*> members = ActiveMembers();
    if (members.isEmpty()) {
        return false;
    }
    auto inRange = [](float s) { return s >= kMinMemberScale && s <= kMaxMemberScale; };
    const float factor = 1.f + ratio;
    if (clipItems.size() == 1) {
        BSelectedRectItem* member = members.first();
        const float initW = static_cast<float>(member->GetInitItemSize().width());
        if (initW <= 0) {
            return false;
        }
        const float newScale =
            static_cast<float>(member->boundingRect().width() * scale() * factor) / initW;
        if (!inRange(newScale)) {
            return false;
        }
        member->Clip()->SetVertexScale(newScale, newScale, 0, true);
        member->RecordClipProperty();
        return true;
    }
    // Every member's limit is checked before any clip is written, so a step
    // is taken by all members or by none.
    QList<float> scales;
    for (BSelectedRectItem* member : members) {
        const float s = static_cast<float>(member->RecordedScale().x()) * factor;
        if (!inRange(s)) {
            return false;
        }
        scales << s;
    }
    // Members keep their places relative to the frame's centre at the new
    // scale.
    const QPointF centre = mapToScene(QPointF(0, 0));
    for (int i = 0; i < members.size(); ++i) {
        BSelectedRectItem* member = members[i];
        const QPointF old = member->RecordedSceneCenter();
        const QPointF now = centre + (old - centre) * factor;
        const QPointF d = SceneDeltaToEngine(now - old);
        const QPointF p = member->RecordedPos();
        member->Clip()->SetVertexPos(static_cast<float>(p.x() + d.x()), static_cast<float>(p.y() + d.y()), 0, true);
        member->Clip()->SetVertexScale(scales[i], scales[i], 0, true);
        member->SetGroupScale(static_cast<float>(scale() * factor));
        member->RecordClipProperty();
    }
    return true;
}

void BGraphicsMultiItem::ProcessHandleMove(QPointF delta, QPointF)
{
    const float w = static_cast<float>(frameRect.width());
    const float h = static_cast<float>(frameRect.height());
    QPointF v;
    switch (operateType) {
    case 1: v = {-w / 2, -h / 2}; break;
    case 2: v = {w / 2, -h / 2}; break;
    case 3: v = {w / 2, h / 2}; break;
    case 4: v = {-w / 2, h / 2}; break;
    default: return;
    }
    const float len = static_cast<float>(std::hypot(v.x(), v.y()));
    if (len <= 0 || initialSize.width() <= 0) {
        return;
    }
    v /= len;
    const float t = static_cast<float>(rotation()) * 0.017453292f;
    const float rx = std::cos(t) * static_cast<float>(v.x()) - std::sin(t) * static_cast<float>(v.y());
    const float ry = std::sin(t) * static_cast<float>(v.x()) + std::cos(t) * static_cast<float>(v.y());
    const float d = rx * static_cast<float>(delta.x()) + ry * static_cast<float>(delta.y());
    const float sign = (operateType == 1 || operateType == 4) ? -1.f : 1.f;
    const float growth = sign * static_cast<float>(v.x()) * d;
    const float current = static_cast<float>(scale());
    float step = growth / static_cast<float>(initialSize.width());
    float newScale = current + step;
    if (newScale < 0.1f) {
        newScale = 0.1f;
        step = 0.1f - current;
    }
    const bool ok = AdjustSingleItemScale(step / current);
    setScale(ok ? newScale : std::min(newScale, current));
    for (BSelectedRectItem* member : ActiveMembers()) {
        member->RecordItemProperty();
    }
}

void BGraphicsMultiItem::ChangeMultiItemsPos(Qt::Key key)
{
    operateType = 6;
    if (IsClipHasKeyFrame()) {
        operateType = 0;
        return;
    }
    QPointF d;
    if (!BGraphicsItem::ArrowKeyDelta(key, d)) {
        operateType = 0;
        return;
    }
    setPos(pos() + d);
    AdjustSingleItemPos(d);
    operateType = 0;
}

// ---------------------------------------------------------------- drawing

QRectF BGraphicsMultiItem::boundingRect() const
{
    const QRectF& f = frameRect;
    return {f.x() - 4, f.y() - 4, f.width() + 8, f.height() + 38};
}

void BGraphicsMultiItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (frameRect.width() < 1 || frameRect.height() < 1) {
        return;
    }
    const qreal s = scale() > 0 ? scale() : 1;
    const qreal f = operateType == 0 ? 1.0 : 0.7;
    const QColor colour(255, 255, 255, static_cast<int>(255 * f));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colour, 1 / s));
    painter->drawRect(frameRect);
    painter->setPen(QPen(colour, handleSize / s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPoint(frameRect.topLeft());
    painter->drawPoint(frameRect.bottomLeft());
    painter->drawPoint(frameRect.bottomRight());
    painter->drawPoint(frameRect.topRight());
    rotateIconPos = RotateIconPos();
    const bool hover = f < 1;
    if (hover != hoverIcon) {
        hoverIcon = hover;
        svgRenderer.load(hover ? QStringLiteral(":/res/svg/mask/MaskRotateHover.svg")
                               : QStringLiteral(":/res/svg/mask/MaskRotate.svg"));
    }
    const QSize icon = svgRenderer.defaultSize();
    svgRenderer.render(painter, QRectF(rotateIconPos.x(), rotateIconPos.y(), icon.width() / s, icon.height() / s));
}
