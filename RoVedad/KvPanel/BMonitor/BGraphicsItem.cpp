#include "BGraphicsItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTailorRectItem.h"
#include "BTimeline.h"
#include "CQmPreviewWidget.h"
#include "QmParams.h"

namespace {

constexpr double kRadToDeg = 57.29577952383886;
constexpr float kDegToRad = 0.017453292f;

int ParamOf(qma::MediaParam p) { return qma::ParamId(p); }

bool Near(const QPointF& a, const QPointF& b, double eps)
{
    return std::abs(a.x() - b.x()) <= eps && std::abs(a.y() - b.y()) <= eps;
}

// Twice the signed area of the triangle (a, b, c).
double Cross(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// Inside the triangle, or within `slack` pixels of one of its edges.
bool InTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c, double slack)
{
    const double area = Cross(a, b, c);
    if (std::abs(area) < 1e-9) {
        return false;
    }
    const double sign = area > 0 ? 1.0 : -1.0;
    const QPointF v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const QPointF& s = v[i];
        const QPointF& e = v[(i + 1) % 3];
        const double len = std::hypot(e.x() - s.x(), e.y() - s.y());
        if (sign * Cross(s, e, p) < -slack * len) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BPointMath::PointInPolygon(const QPointF& p, const QPolygonF& polygon)
{
    if (polygon.size() < 4) {
        return false;
    }
    // The union of the four triangles over any three of the corners is the
    // convex hull of the four points, whatever order they are listed in.
    const QPointF& a = polygon[0];
    const QPointF& b = polygon[1];
    const QPointF& c = polygon[2];
    const QPointF& d = polygon[3];
    constexpr double kSlack = 0.5;
    return InTriangle(p, a, b, c, kSlack) || InTriangle(p, a, b, d, kSlack) || InTriangle(p, a, c, d, kSlack) ||
           InTriangle(p, b, c, d, kSlack);
}

BGraphicsItem::BGraphicsItem(QPointer<BClip> clip_, CQmPreviewWidget* preview, ClickedItemType type, QObject* parent)
    : QObject(parent), QGraphicsItem(nullptr), clip(clip_), itemType(type), previewWidget(preview)
{
    qRegisterMetaType<BMaskInfo>("BMaskInfo");
    maskInfo.scaleX = 1.f;
    maskInfo.scaleY = 1.f;
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges | ItemIsFocusable);
    setAcceptDrops(false);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(false);
    setAcceptedMouseButtons(Qt::LeftButton);
}

BGraphicsItem::~BGraphicsItem() = default;

void BGraphicsItem::SetMaskProperty(float, float, int, QPointF, QPointF) {}
void BGraphicsItem::GetMaskProperty(float&, float&, float&, QPointF&, QPointF&) {}
void BGraphicsItem::SetTailorProperty(float, float, float, float) {}
void BGraphicsItem::GetTailorProperty(float&, float&, float&, float&) {}

void BGraphicsItem::SetSelectState(int state)
{
    prepareGeometryChange();
    selectState = state;
    update();
}

BTimeline* BGraphicsItem::CurrentTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager ? manager->CurTimeline().data() : nullptr;
}

bool BGraphicsItem::HasEngine() const { return clip && CurrentTimeline(); }

long long BGraphicsItem::SeekPos() const
{
    BTimeline* timeline = CurrentTimeline();
    return timeline ? timeline->GetCurSeekPos() : 0;
}

QPointF BGraphicsItem::EnginePos(long long t) const
{
    float x = 0.f;
    float y = 0.f;
    if (clip) {
        clip->GetVertexPos(x, y, t);
    }
    return {x, y};
}

QPointF BGraphicsItem::EngineScale(long long t) const
{
    float x = 1.f;
    float y = 1.f;
    if (clip) {
        clip->GetVertexScale(x, y, t);
    }
    return {x, y};
}

int BGraphicsItem::EngineRotation(long long t) const
{
    int degrees = 0;
    if (clip && clip->GetVertexRotation(degrees, t) != 0) {
        degrees = 0;
    }
    return degrees;
}

QPointF BGraphicsItem::MaskScale(long long t) const
{
    float xy[2] = {1.f, 1.f};
    if (clip) {
        int selector = maskLayerId;
        long long time = t;
        if (clip->GetMediaParam(ParamOf(qma::MediaParam::Scale), &selector, &time, xy) != 0) {
            xy[0] = xy[1] = 1.f;
        }
    }
    return {xy[0], xy[1]};
}

QPointF BGraphicsItem::CentringOffset() const
{
    if (!previewWidget) {
        return {};
    }
    return {static_cast<float>((canvasWidth - previewWidget->width()) * 0.5f),
            static_cast<float>((canvasHeight - previewWidget->height()) * 0.5f)};
}

QRectF BGraphicsItem::MapVertexToWidgetItem(const std::vector<QPointF>& points, QSizeF canvasSize) const
{
    if (!previewWidget || !clip || points.size() < 4) {
        return {};
    }
    const QPointF offset(static_cast<float>((canvasSize.width() - previewWidget->width()) * 0.5f),
                         static_cast<float>((canvasSize.height() - previewWidget->height()) * 0.5f));
    QPointF p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = previewWidget->MapNormalizedToWidget(points[i]) + offset;
    }
    const float width = static_cast<float>(QLineF(p[0], p[3]).length());
    const float height = static_cast<float>(QLineF(p[0], p[1]).length());
    QPointF centre;
    if (QLineF(p[0], p[2]).intersects(QLineF(p[3], p[1]), &centre) != QLineF::BoundedIntersection) {
        centre = (p[0] + p[2]) / 2;
    }
    return {centre.x(), centre.y(), width, height};
}

// ---------------------------------------------------------------- placement

void BGraphicsItem::UpdateItemRect(int canvasW, int canvasH, bool tailorUpdate)
{
    if (!previewWidget || !clip) {
        return;
    }
    if (isPressed || isMoved || pressPositionType != None) {
        RecordClipProperty();
        return;
    }
    if (itemType == BGraphicsScene::ItemOrdinary) {
        canvasWidth = canvasW;
        canvasHeight = canvasH;
        CalcRectItemFromVertex();
    } else if (itemType == BGraphicsScene::ItemTailorRect) {
        if (tailorUpdate) {
            const bool changed = IsUpdateTailorFromVertex(canvasW, canvasH);
            canvasWidth = canvasW;
            canvasHeight = canvasH;
            if (changed) {
                CalcRectItemFromVertex();
            }
            if (BTimeline* timeline = CurrentTimeline()) {
                float ratio = 16.f / 9.f;
                int height = 0;
                timeline->GetPreviewSize(ratio, height);
                recordPreviewRatio = ratio;
            }
        } else {
            // A crop rectangle only follows the picture while crop mode is on.
            canvasWidth = canvasW;
            canvasHeight = canvasH;
        }
    } else if (IsMaskItem()) {
        canvasWidth = canvasW;
        canvasHeight = canvasH;
        CalcMaskItemFromVertex();
    }
    RecordClipProperty();
}

void BGraphicsItem::RecordClipProperty()
{
    if (!HasEngine()) {
        return;
    }
    curTime = SeekPos();
    recordRotation = EngineRotation(curTime);
    recordPos = EnginePos(curTime);
    recordScale = EngineScale(curTime);
    const QList<QPointF> v = clip->GetVertexRect(curTime);
    if (v.size() == 4) {
        recordVertex = {v[0], v[3], v[2], v[1]};
    }
}

void BGraphicsItem::RecordItemProperty()
{
    if (itemType == BGraphicsScene::ItemOrdinary && selectState == 2) {
        recordSceneCenter = mapToScene(boundingRect().center());
    }
}

void BGraphicsItem::CalcRectItemFromVertex()
{
    if (!HasEngine()) {
        return;
    }
    curTime = SeekPos();
    const QList<QPointF> v = clip->GetVertexRect(curTime);
    if (v.size() < 4) {
        return;
    }
    const qma::QmClipType kind = clip->GetClipType();
    if (rectCalcCount <= 0 && kind != qma::ClipVideo && kind != qma::ClipPicture && Near(v[0], {-1, -1}, 1e-5) &&
        Near(v[2], {1, 1}, 1e-5)) {
        SetCustomRect(0, 0, -1, -1);
        SetTailorProperty(0, 0, 1, 1);
        setRotation(0);
        ++rectCalcCount;
        return;
    }
    ++rectCalcCount;
    const int rotation = EngineRotation(curTime);
    qma::QmRectF crop{0.f, 0.f, 1.f, 1.f};
    if (clip->GetTailorRect(crop, curTime) != 0) {
        crop = {0.f, 0.f, 1.f, 1.f};
    }
    const QRectF r = MapVertexToWidgetItem({v.begin(), v.end()}, QSizeF(canvasWidth, canvasHeight));
    if (itemType == BGraphicsScene::ItemTailorRect) {
        UpdateTailorItemInitSize();
    } else {
        UpdateRectItemInitSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
    }
    SetTailorProperty(crop.left, crop.top, crop.right, crop.bottom);
    SetCustomRect(static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                  static_cast<float>(r.height()));
    setRotation(rotation);
}

void BGraphicsItem::UpdateRectItemInitSize(float w, float h)
{
    QPointF s = EngineScale(curTime);
    // A scale the engine reports as zero or less would give no size at scale
    // 1; the smallest scale a drag can leave stands in for it.
    const float sx = std::max(static_cast<float>(s.x()), kMinScale);
    const float sy = std::max(static_cast<float>(s.y()), kMinScale);
    QSizeF size(w, h);
    if (!(s.x() == 1.0 && s.y() == 1.0)) {
        const bool subtitle = clip && clip->GetClipType() == qma::ClipSubtitle;
        size = QSizeF(w / sx, h / (subtitle ? sx : sy));
    }
    SetInitItemSize(QSizeF(static_cast<int>(size.width()), static_cast<int>(size.height())));
}

void BGraphicsItem::UpdateTailorItemInitSize()
{
    const QList<QPointF> u = clip->GetUnCropRect(curTime);
    if (u.size() < 4) {
        return;
    }
    const QRectF r = MapVertexToWidgetItem({u.begin(), u.end()}, QSizeF(canvasWidth, canvasHeight));
    if (auto* tailor = qobject_cast<BTailorRectItem*>(this)) {
        tailor->SetLimitRect(r);
        tailor->SetInitItemSize(r.size());
    }
}

bool BGraphicsItem::IsUpdateTailorFromVertex(int canvasW, int canvasH)
{
    BTimeline* timeline = CurrentTimeline();
    if (!timeline || !clip) {
        return true;
    }
    const long long t = static_cast<long long>(timeline->GetCurPos());
    float ratio = 16.f / 9.f;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    qma::QmRectF crop{0.f, 0.f, 1.f, 1.f};
    if (clip->GetTailorRect(crop, t) != 0) {
        crop = {0.f, 0.f, 1.f, 1.f};
    }
    float il = 0, it = 0, ir = 1, ib = 1;
    GetTailorProperty(il, it, ir, ib);
    if (canvasW != canvasWidth || canvasH != canvasHeight || ratio != recordPreviewRatio) {
        return true;
    }
    if (crop.left == 0.f && crop.top == 0.f && crop.right == 1.f && crop.bottom == 1.f) {
        return true;
    }
    if (std::abs(crop.left - il) > 0.01f || std::abs(crop.top - it) > 0.01f || std::abs(crop.right - ir) > 0.01f ||
        std::abs(crop.bottom - ib) > 0.01f) {
        return true;
    }
    const QList<QPointF> v = clip->GetVertexRect(t);
    if (v.size() == 4) {
        const QPointF recorded[4] = {recordVertex[0], recordVertex[3], recordVertex[2], recordVertex[1]};
        for (int i = 0; i < 4; ++i) {
            if (!Near(v[i], recorded[i], 1e-6)) {
                return true;
            }
        }
        return false;
    }
    return EnginePos(t) != recordPos || EngineScale(t) != recordScale || EngineRotation(t) != recordRotation;
}

void BGraphicsItem::CalcMaskItemFromVertex()
{
    if (!HasEngine()) {
        return;
    }
    curTime = SeekPos();
    int feather = 0;
    int round = 0;
    long long t = curTime;
    clip->GetMediaParam(ParamOf(qma::MediaParam::MaskFeather), &feather, &t, nullptr);
    t = curTime;
    clip->GetMediaParam(ParamOf(qma::MediaParam::MaskRound), &round, &t, nullptr);
    float pos[2] = {0.f, 0.f};
    int selector = maskLayerId;
    t = curTime;
    clip->GetMediaParam(ParamOf(qma::MediaParam::Position), &selector, &t, pos);
    const QPointF scale = MaskScale(curTime);
    int maskRotation = 0;
    selector = maskLayerId;
    t = curTime;
    clip->GetMediaParam(ParamOf(qma::MediaParam::Rotation), &maskRotation, &t, &selector);
    // The engine answers up to the outline's 28 floats; the first eight are
    // the corners E0..E3.
    float corners[28] = {-1, -1, 1, -1, 1, 1, -1, 1};
    selector = maskLayerId;
    clip->GetMediaParam(ParamOf(qma::MediaParam::Corners), &selector, nullptr, corners);
    const int clipRotation = EngineRotation(curTime);

    maskInfo.feather = feather;
    maskInfo.roundness = round;
    maskInfo.posX = pos[0];
    maskInfo.posY = pos[1];
    maskInfo.scaleX = static_cast<float>(scale.x());
    maskInfo.scaleY = static_cast<float>(scale.y());
    maskInfo.rotation = maskRotation;

    const QPointF e[4] = {{corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]},
                          {corners[6], corners[7]}};
    const QRectF m = MapVertexToWidgetItem({e[0], e[3], e[2], e[1]}, QSizeF(canvasWidth, canvasHeight));
    if (maskCalcCount <= 0 && Near(e[0], {-1, -1}, 1e-5) && Near(e[2], {1, 1}, 1e-5)) {
        SetCustomRect(0, 0, -1, -1);
    } else {
        SetCustomRect(static_cast<float>(m.x()), static_cast<float>(m.y()), static_cast<float>(m.width()),
                      static_cast<float>(m.height()));
    }
    ++maskCalcCount;
    SetMaskProperty(feather, round, maskRotation + clipRotation, QPointF(pos[0], pos[1]), scale);
    setRotation(maskRotation + clipRotation);
    UpdateMaskItemInitSize(static_cast<float>(m.width()), static_cast<float>(m.height()));
}

void BGraphicsItem::UpdateMaskItemInitSize(float w, float h)
{
    if (!previewWidget) {
        return;
    }
    const QPointF s = MaskScale(curTime);
    QSizeF size(w, h);
    if (!(s.x() == 1.0 && s.y() == 1.0)) {
        if (itemType == BGraphicsScene::ItemMaskLinear) {
            size = GetInitItemSize();
            if (size.width() < 0 || size.height() < 0) {
                int dw = 0, dh = 0;
                previewWidget->GetEngineDrawArea(dw, dh);
                size = QSizeF(dw, dh);
            }
        } else {
            size = GetInitItemSize();
            if (s.x() > 0 && w > 0) {
                size.setWidth(w / s.x());
            }
            if (s.y() > 0 && h > 0) {
                size.setHeight(h / s.y());
            }
        }
    }
    SetInitItemSize(size);
}

void BGraphicsItem::GetBaseFrameInfo(QPointF& centre, QSizeF& size, int& rotation)
{
    if (!previewWidget || !HasEngine()) {
        return;
    }
    curTime = SeekPos();
    rotation = EngineRotation(curTime);
    const QList<QPointF> u = clip->GetUnCropRect(curTime);
    if (u.size() < 4) {
        return;
    }
    const QRectF f = MapVertexToWidgetItem({u.begin(), u.end()}, QSizeF(canvasWidth, canvasHeight));
    centre = QPointF(f.x(), f.y());
    size = f.size();
}

// ---------------------------------------------------------------- hit tests

BGraphicsItem::PositionType BGraphicsItem::GetMousePressPositionType(QPointF itemPos)
{
    const QList<QRectF> rects = GetItemHandleRect();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        if (r.width() > 0 && r.height() > 0 && r.contains(itemPos)) {
            return static_cast<PositionType>(i);
        }
    }
    return None;
}

QPolygonF BGraphicsItem::GetItemClickedRect(bool useVertex)
{
    if (!previewWidget || !clip) {
        return {};
    }
    if (useVertex) {
        if (!CurrentTimeline()) {
            return {};
        }
        curTime = SeekPos();
        const QList<QPointF> v = clip->GetVertexRect(curTime);
        if (v.size() < 4) {
            return {};
        }
        const QPointF offset = CentringOffset();
        QPolygonF polygon;
        for (int i = 0; i < 4; ++i) {
            polygon << previewWidget->MapNormalizedToWidget(v[i]) + offset;
        }
        return polygon;
    }
    const QRectF b = boundingRect();
    return QPolygonF() << mapToScene(b.topLeft()) << mapToScene(b.topRight()) << mapToScene(b.bottomLeft())
                       << mapToScene(b.bottomRight());
}

bool BGraphicsItem::IsClickedItem(QPointF scenePos, bool multiMode)
{
    if (!clip) {
        return false;
    }
    if (multiMode) {
        return BPointMath::PointInPolygon(scenePos, GetItemClickedRect(true));
    }
    if (itemType == BGraphicsScene::ItemTailorRect) {
        return BPointMath::PointInPolygon(scenePos, GetItemClickedRect(false));
    }
    return GetMousePressPositionType(mapFromScene(scenePos)) != None;
}

// ---------------------------------------------------------------- mouse

void BGraphicsItem::ClearPress()
{
    isPressed = false;
    isMoved = false;
    pressPositionType = None;
}

void BGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        ClearPress();
        return;
    }
    isPressed = true;
    pressPositionType = GetMousePressPositionType(event->pos());
    lastItemPos = event->pos();
    lastScenePos = event->scenePos();
    isMoved = false;
    update();
}

void BGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (selectState == 0 || !isPressed) {
        ClearPress();
        return;
    }
    // The event's own item position can lag behind a rotation made by the
    // previous step; map the scene position with the current transform.
    const QPointF itemPos = mapFromScene(event->scenePos());
    const QPointF dItem = itemPos - lastItemPos;
    const QPointF dScene = event->scenePos() - lastScenePos;
    lastItemPos = itemPos;
    lastScenePos = event->scenePos();
    isMoved = true;
    emit SignalItemPropertyChanged();
    if (pressPositionType != None) {
        prepareGeometryChange();
        ProcessHandleMove(dItem, dScene, lastItemPos, lastScenePos, pressPositionType);
    }
}

void BGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool save = isMoved && pressPositionType != None;
    ClearPress();
    lastItemPos = event->pos();
    lastScenePos = event->scenePos();
    update();
    if (save) {
        emit SignalSaveCurrentOperator();
    }
}

void BGraphicsItem::ProcessHandleMove(const QPointF& dItem, const QPointF& dScene, const QPointF& itemPoint,
                                      const QPointF&, PositionType type)
{
    if (!clip || type == None) {
        return;
    }
    float f = 0, r = 0, q = 0;
    QPointF maskPos, maskScale;
    GetMaskProperty(f, r, q, maskPos, maskScale);
    const QSizeF init = GetInitItemSize();
    const float iw = static_cast<float>(init.width());
    const float ih = static_cast<float>(init.height());
    const float w = static_cast<float>(GetItemSize().width());
    const float h = static_cast<float>(GetItemSize().height());
    const float aspect = (w > 0 && h > 0) ? w / h : 1.f;
    float nw = w;
    float nh = h;
    auto positive = [](float v) { return v > 0 ? v : 0.f; };
    switch (type) {
    case TopLeft:
    case BottomLeft:
        nw = std::max(1.f, static_cast<float>(-2 * itemPoint.x()));
        nh = nw / aspect;
        break;
    case TopRight:
    case BottomRight:
        nw = std::max(1.f, static_cast<float>(2 * itemPoint.x()));
        nh = nw / aspect;
        break;
    case Top: nh = positive(h - 2 * static_cast<float>(dItem.y())); break;
    case Bottom: nh = positive(h + 2 * static_cast<float>(dItem.y())); break;
    case Right: nw = positive(w + 2 * static_cast<float>(dItem.x())); break;
    case Left: nw = positive(w - 2 * static_cast<float>(dItem.x())); break;
    case Rotate: {
        double a1 = std::fmod(std::atan2(itemPoint.y(), itemPoint.x()) * kRadToDeg + 360, 360);
        double a0 = std::fmod(std::atan2(h / 2.0, 0.0) * kRadToDeg + 360, 360);
        const int n = static_cast<int>(rotation() + (a1 - a0));
        setRotation(n);
        ChangeItemClipRotate(n);
        SetMaskProperty(f, r, n, maskPos, maskScale);
        return;
    }
    case Feather: {
        const float p = f / 100.f * 60.f;
        const float l = p - static_cast<float>(dItem.y()) + 22.f;
        const float distance = l > 82.f ? 60.f : (l < 22.f ? 0.f : l - 22.f);
        const float nf = distance / 60.f * 100.f;
        ChangeItemClipFeather(nf);
        SetMaskProperty(nf, r, static_cast<int>(q), maskPos, maskScale);
        return;
    }
    case RoundCorner: {
        const double p = std::sqrt(r / 100.0 * 60 * 60);
        const double l = 22 - std::min(dItem.y(), dItem.x()) + p;
        const float nr = l > 82 ? 100.f : (l < 22 ? 0.f : static_cast<float>((l - 22) * (l - 22) / 3600 * 100));
        ChangeItemClipMaskRound(nr);
        SetMaskProperty(f, nr, static_cast<int>(q), maskPos, maskScale);
        return;
    }
    case Body:
        setPos(scenePos() + dScene);
        if (itemType == BGraphicsScene::ItemOrdinary) {
            ChangeItemClipPos(dScene);
        } else if (IsMaskItem()) {
            ChangeItemClipMaskPos(dScene);
        }
        return;
    default: break;
    }
    if (iw <= 0 || ih <= 0) {
        return;
    }
    // Each side keeps at least kMinSide pixels and each scale stays within
    // [kMinScale, kMaxScale], so no drag leaves a zero scale or size.
    auto limit = [](float& side, float initSide) {
        side = std::max(side, kMinSide);
        float s = side / initSide;
        if (s - kMaxScale > 1e-7f) {
            s = kMaxScale;
            side = kMaxScale * initSide;
        } else if (s < kMinScale) {
            s = kMinScale;
            side = kMinScale * initSide;
        }
        return s;
    };
    const float sx = limit(nw, iw);
    const float sy = limit(nh, ih);
    ChangeItemClipScale(sx, sy);
    SetItemSize(QSizeF(nw, nh));
}

// ---------------------------------------------------------------- announcing

void BGraphicsItem::ChangeItemClipScale(float sx, float sy)
{
    if (IsMaskItem()) {
        maskInfo.scaleX = sx;
        maskInfo.scaleY = sy;
        lastMaskParamId = ParamOf(qma::MediaParam::Scale);
        emit SignalMaskItemValueChanged(maskInfo, lastMaskParamId);
    } else {
        emit SignalRectScaleChanged(sx, sy);
    }
}

void BGraphicsItem::ChangeItemClipRotate(int rotation)
{
    if (IsMaskItem()) {
        QPointF centre;
        QSizeF size;
        int clipRotation = 0;
        GetBaseFrameInfo(centre, size, clipRotation);
        maskInfo.rotation = (rotation - clipRotation) % 360;
        lastMaskParamId = ParamOf(qma::MediaParam::Rotation);
        emit SignalMaskItemValueChanged(maskInfo, lastMaskParamId);
    } else {
        emit SignalRectRotateChanged(rotation % 360);
    }
}

void BGraphicsItem::ChangeItemClipFeather(float feather)
{
    maskInfo.feather = feather;
    lastMaskParamId = ParamOf(qma::MediaParam::MaskFeather);
    emit SignalMaskItemValueChanged(maskInfo, lastMaskParamId);
}

void BGraphicsItem::ChangeItemClipMaskRound(float round)
{
    maskInfo.roundness = round;
    lastMaskParamId = ParamOf(qma::MediaParam::MaskRound);
    emit SignalMaskItemValueChanged(maskInfo, lastMaskParamId);
}

void BGraphicsItem::ChangeItemClipPos(QPointF d)
{
    if (!clip || !previewWidget) {
        return;
    }
    int dw = 0, dh = 0;
    previewWidget->GetEngineDrawArea(dw, dh);
    if (dw <= 0 || dh <= 0) {
        return;
    }
    const float halfW = dw / 2.f;
    const float halfH = dh / 2.f;
    float x = 0.f;
    float y = 0.f;
    if (clip->GetClipType() == qma::ClipThreeSeries) {
        const QPointF o = CentringOffset();
        const QPointF s = scenePos();
        x = static_cast<float>(s.x() - previewWidget->width() / 2.f - o.x()) / halfW;
        y = -static_cast<float>(s.y() - previewWidget->height() / 2.f - o.y()) / halfH;
    } else {
        const QPointF p = EnginePos(CurrentTimeline() ? SeekPos() : 0);
        x = static_cast<float>(p.x()) + static_cast<float>(d.x()) / halfW;
        y = static_cast<float>(p.y()) - static_cast<float>(d.y()) / halfH;
    }
    emit SignalRectTranslationChanged(x, y);
}

void BGraphicsItem::ChangeItemClipMaskPos(QPointF)
{
    QPointF s = scenePos();
    if (itemType == BGraphicsScene::ItemMaskLinear) {
        s.ry() += GetItemSize().height();
    }
    QPointF c(0, 0);
    QSizeF size(-1, -1);
    int k = 0;
    GetBaseFrameInfo(c, size, k);
    if (size.width() <= 0 || size.height() <= 0) {
        return;
    }
    const float t = -k * kDegToRad;
    const float dx = static_cast<float>(s.x() - c.x());
    const float dy = static_cast<float>(s.y() - c.y());
    const float rx = std::cos(t) * dx - std::sin(t) * dy;
    const float ry = std::sin(t) * dx + std::cos(t) * dy;
    maskInfo.posX = rx / static_cast<float>(size.width() / 2);
    maskInfo.posY = -ry / static_cast<float>(size.height() / 2);
    lastMaskParamId = ParamOf(qma::MediaParam::Position);
    emit SignalMaskItemValueChanged(maskInfo, lastMaskParamId);
}

bool BGraphicsItem::ArrowKeyDelta(Qt::Key key, QPointF& delta)
{
    switch (key) {
    case Qt::Key_Left: delta = {-1, 0}; return true;
    case Qt::Key_Up: delta = {0, -1}; return true;
    case Qt::Key_Right: delta = {1, 0}; return true;
    case Qt::Key_Down: delta = {0, 1}; return true;
    default: return false;
    }
}

void BGraphicsItem::ChangeSingleItemPos(Qt::Key key)
{
    QPointF d;
    if (!ArrowKeyDelta(key, d)) {
        return;
    }
    setPos(pos() + d);
    ChangeItemClipPos(d);
}
