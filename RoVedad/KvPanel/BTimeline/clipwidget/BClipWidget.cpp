#include "BClipWidget.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BMissClip.h"
#include "BTimelineSingle.h"
#include "BTimelineWidgetConfig.h"
#include "BTransitionClip.h"
#include "KivoLog.h"
#include "KvUtils.h"
#include "QmParams.h"

namespace {

QPointer<BTimeline> CurrentTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

// Pixels per millisecond of the current timeline; 0 without one.
double Zoom()
{
    const QPointer<BTimeline> timeline = CurrentTimeline();
    return timeline ? timeline->GetCurPixPerMsecond() : 0.0;
}

// Nearest integer, halves up (also below zero).
long long RoundHalfUp(double d) { return static_cast<long long>(std::floor(d + 0.5)); }

// One frame of the 30 fps grid in ms.
constexpr double kFrameMs = 1000.0 / 30.0;

// The sort rule of SortList (descending track) and SortList2 (ascending).
bool Less(const QPointer<BClipWidget>& a, const QPointer<BClipWidget>& b, bool trackDescending)
{
    BClip* ca = a->GetClip();
    BClip* cb = b->GetClip();
    const int ta = ca->GetTrackIndex();
    const int tb = cb->GetTrackIndex();
    if (ta != tb) {
        return trackDescending ? ta > tb : ta < tb;
    }
    const long long ia = ca->GetInPoint();
    const long long ib = cb->GetInPoint();
    if (ia != ib) {
        return ia < ib;
    }
    if (ca->GetClipType() == qma::ClipTransition) {
        auto* t = qobject_cast<BTransitionClip*>(ca);
        return t && t->IsNext(cb);
    }
    if (cb->GetClipType() == qma::ClipTransition) {
        auto* t = qobject_cast<BTransitionClip*>(cb);
        return t && t->IsPre(ca);
    }
    return false;
}

// Dead entries and widgets without a live clip leave the list, so the
// comparison only ever sees live clips.
void DropDead(QList<QPointer<BClipWidget>>& list)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const QPointer<BClipWidget>& w) { return !w || !w->GetClip(); }),
        list.end());
}

}  // namespace

BClipWidget::BClipWidget(QFrame* parent, QPointer<BClip> clip, const BAssetInfo& asset)
    : QFrame(parent), m_clip(clip), m_assetInfo(asset)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    InitConnects();
    m_clipType = m_clip ? m_clip->GetClipType() : 0;
    BClipWidget::UpdateGeo();
    KLOG_DEBUG("BClipWidget {}", displayName().toStdString());
}

BClipWidget::~BClipWidget()
{
    KLOG_DEBUG("~BClipWidget {}", displayName().toStdString());
    KLOG_INFO("Name {} addr {}", displayName().toLocal8Bit().toStdString(), static_cast<const void*>(this));
    DisConnects();
    if (GetSelected()) {
        BClipWidget::SetSelected(false);
    }
    if (m_clip) {
        delete m_clip.data();
        m_clip = nullptr;
    }
    for (QObject* marker : m_keyFrameItems) {
        marker->deleteLater();
    }
    // Announced while this is still a clip widget: holders of guarded
    // pointers drop their entry here, before QWidget's own destroyed()
    // arrives for an object that is only a QWidget any more.
    emit sigClipWidgetDying(this);
}

void BClipWidget::InitConnects()
{
    static const int registered = qRegisterMetaType<QPointer<BClip>>("BClipPtr");
    (void)registered;
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        m_zoomConnection = connect(timeline, &BTimeline::sigPixPerMSecChanged, this, [this] { UpdateGeo(); });
        connect(timeline, &BTimeline::sigCurPos, this, [this](long long pos) { slot_timeline_seekTimeChange(pos); });
        connect(this, &BClipWidget::sigExitPreview, timeline, &BTimeline::ExitPreview);
        connect(timeline, &BTimeline::sigUpendProgress, this, [this](int progress) {
            if (progress == 100) {
                OnRefreshClipThumb();
            }
        });
    }
    if (m_clip) {
        connect(m_clip, &BClip::sigUnpendChange, this, [this] { OnRefreshClipThumb(); });
        m_clipDestroyedConnection = connect(m_clip, &QObject::destroyed, this, &BClipWidget::OnClear);
        connect(m_clip, &BClip::sigAddMark, this, [this] { update(); });
    }
}

void BClipWidget::DisConnects()
{
    if (BEngineManager::Inst() && CurrentTimeline()) {
        disconnect(m_zoomConnection);
    }
    disconnect(m_clipDestroyedConnection);
}

// ------------------------------------------------------------------- identity

long long BClipWidget::GetClipId() const { return m_clip ? m_clip->GetId() : 0; }

int BClipWidget::GetTrackIndex() const { return m_clip ? m_clip->GetTrackIndex() : -1; }

QString BClipWidget::displayName() const
{
    return m_assetInfo.displayName.isEmpty() ? m_assetInfo.itemName : m_assetInfo.displayName;
}

BTimelineWidgetConfig* BClipWidget::Config()
{
    BTimelineWidgetConfig* config = nullptr;
    emit sigGetConfigPointer(&config);
    return config;
}

bool BClipWidget::GetSelected() const { return m_clip && m_clip->Data(QStringLiteral("selected")).toBool(); }

// ------------------------------------------------------------------ selection

void BClipWidget::SetSelected(bool select)
{
    if (!m_clip) {
        return;
    }
    if (select) {
        if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
            emit timeline->sigUnselectAllItem();
        }
        emit sigExitPreview();
    }
    if (m_clip->Data(QStringLiteral("selected")).toBool() != select) {
        m_clip->SetData(QStringLiteral("selected"), select);
        emit sigSelectedChange(select);
        raise();
    }
    update();
}

void BClipWidget::SetSelected(const QSet<long long>* ids)
{
    if (!m_clip || !ids || ids->isEmpty()) {
        return;
    }
    if (ids->contains(m_clip->GetId())) {
        SetSelected(true);
    }
}

void BClipWidget::slot_timelineConfig_movingClipWidgetChanged()
{
    BTimelineWidgetConfig* config = Config();
    if (config && !config->movingClipWidget()) {
        m_selectUIFlag = false;
    }
}

void BClipWidget::slot_timeline_seekTimeChange(double)
{
    if (m_clip && GetSelected()) {
        update();
    }
}

// ------------------------------------------------------------------- geometry

void BClipWidget::UpdateGeo()
{
    if (!m_clip) {
        return;
    }
    const double p = Zoom();
    const int left = static_cast<int>(RoundHalfUp(double(m_clip->GetInPoint()) * p));
    const int right = static_cast<int>(RoundHalfUp(double(m_clip->GetOutPoint()) * p));
    const int rowHeight = parentWidget() ? parentWidget()->property("trackHeight").toInt() : 0;
    setFixedHeight(rowHeight - 8);
    setGeometry(left, 4, right - left + 1, rowHeight - 8);
    update();
}

double BClipWidget::GetLeftPoint() const
{
    if (!m_clip) {
        return x();
    }
    return double(m_clip->GetInPoint()) * Zoom();
}

double BClipWidget::GetRightPoint() const
{
    if (!m_clip) {
        return x() + width();
    }
    return double(m_clip->GetOutPoint()) * Zoom();
}

int BClipWidget::GetMinimumWidth() const { return static_cast<int>(std::ceil(Zoom() * kFrameMs)); }

int BClipWidget::GetProperHandleWidth() const { return width() >= 11 ? 10 : 2; }

void BClipWidget::StorePosition(QWidget* ancestor)
{
    if (!m_clip || !ancestor) {
        return;
    }
    const QPoint m = mapTo(ancestor, pos());
    const QRect rect(x(), m.y(), width(), height());
    m_clip->SetData(QStringLiteral("rect"), rect);
    m_clip->SetData(QStringLiteral("width"), width());
    m_clip->SetData(QStringLiteral("height"), height());
    m_clip->SetData(QStringLiteral("pos"), m);
    m_clip->SetData(QStringLiteral("x"), m.x());
    m_clip->SetData(QStringLiteral("y"), m.y());
}

void BClipWidget::moveEvent(QMoveEvent* event)
{
    update();
    QFrame::moveEvent(event);
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        emit timeline->sigClipMoved(m_clip);
    }
    QWidget* row = parentWidget();
    QWidget* viewport = row ? row->parentWidget() : nullptr;
    StorePosition(viewport ? viewport->parentWidget() : nullptr);
}

void BClipWidget::resizeEvent(QResizeEvent* event)
{
    if (const QPointer<BTimeline> timeline = CurrentTimeline()) {
        const qma::QmTimelineState state = timeline->CurState();
        if (state == qma::Playing || state == qma::Previewing) {
            timeline->Stop(false);
        }
    }
    QFrame::resizeEvent(event);
    QWidget* row = parentWidget();
    StorePosition(row ? row->parentWidget() : nullptr);
}

// ------------------------------------------------------- neighbours and order

QPointer<BClip> BClipWidget::preClip() const
{
    return m_clip ? QPointer<BClip>(dynamic_cast<BClip*>(m_clip->Prev())) : QPointer<BClip>();
}

QPointer<BClip> BClipWidget::nextClip() const
{
    return m_clip ? QPointer<BClip>(dynamic_cast<BClip*>(m_clip->Next())) : QPointer<BClip>();
}

void BClipWidget::raise()
{
    const QPointer<BClip> before = preClip();
    const QPointer<BClip> after = nextClip();
    if ((before && before->GetClipType() == qma::ClipTransition) ||
        (after && after->GetClipType() == qma::ClipTransition)) {
        return;
    }
    QFrame::raise();
}

QList<QPointer<BClipWidget>> BClipWidget::GetConnectClipWidgt(QList<QPointer<BClipWidget>> list,
                                                              QPointer<BClipWidget> w)
{
    QList<QPointer<BClipWidget>> result{w};
    auto isTransition = [](const QPointer<BClipWidget>& x) { return x && x->Type() == qma::ClipTransition; };
    auto add = [&result](const QPointer<BClipWidget>& x) {
        if (!result.contains(x)) {
            result.append(x);
        }
    };
    for (int i = 0; i < result.size(); ++i) {
        const int f = list.indexOf(result.at(i));
        if (f < 0) {
            continue;
        }
        if (f >= 2 && isTransition(list.at(f - 1))) {
            add(list.at(f - 1));
            add(list.at(f - 2));
        }
        if (f < list.size() - 2 && isTransition(list.at(f + 1))) {
            add(list.at(f + 1));
            add(list.at(f + 2));
        }
    }
    SortList(result);
    return result;
}

void BClipWidget::SortList(QList<QPointer<BClipWidget>>& list)
{
    DropDead(list);
    std::stable_sort(list.begin(), list.end(),
                     [](const QPointer<BClipWidget>& a, const QPointer<BClipWidget>& b) { return Less(a, b, true); });
}

void BClipWidget::SortList2(QList<QPointer<BClipWidget>>& list)
{
    DropDead(list);
    std::stable_sort(list.begin(), list.end(),
                     [](const QPointer<BClipWidget>& a, const QPointer<BClipWidget>& b) { return Less(a, b, false); });
}

void BClipWidget::SortListSwitchBack(QList<QPointer<BClipWidget>>& list)
{
    SortList(list);
    for (int j = 0; j < list.size(); ++j) {
        const QPointer<BClipWidget>& w = list.at(j);
        if (w && w->GetClip() && w->GetClip()->GetClipType() == qma::ClipTransition && j + 1 < list.size()) {
            list.swapItemsAt(j, j + 1);
            ++j;
        }
    }
}

bool BClipWidget::operator==(const BClipWidget& other) const
{
    return x() == other.x() && GetTrackIndex() == other.GetTrackIndex();
}

uint qHash(const BClipWidget& widget) { return static_cast<uint>(widget.x() + widget.GetTrackIndex()); }

uint qHash(const QPointer<BClipWidget>& widget) { return widget ? qHash(*widget) : 0u; }

// ------------------------------------------------------------ clip properties

bool BClipWidget::IsSpeeded() const { return m_clip && m_clip->IsSpeeded(); }

bool BClipWidget::HasKeyFrame() const { return m_clip && !m_clip->GetAllKeyframe().isEmpty(); }

bool BClipWidget::IsRotated() const
{
    if (!m_clip) {
        return false;
    }
    int value = 0;
    long long at = 50;
    m_clip->GetMediaParam(qma::MediaParam::Rotation, &value, &at, nullptr);
    return value != 0;
}

void BClipWidget::SetDenoiseLevel(int level)
{
    if (m_clip && (m_clipType == qma::ClipVideo || m_clipType == qma::ClipAudio)) {
        m_clip->SetMediaParam(qma::MediaParam::NoiseLevel, level, 0, nullptr, true);
    }
}

int BClipWidget::GetDenosieLevel() const
{
    int level = 0;
    if (m_clip && (m_clipType == qma::ClipVideo || m_clipType == qma::ClipAudio)) {
        m_clip->GetMediaParam(qma::MediaParam::NoiseLevel, &level, nullptr, nullptr);
    }
    return level;
}

bool BClipWidget::ResumeAudio() { return m_clip && m_clip->AttachAudio(); }

QString BClipWidget::OriginSrcFile() const
{
    if (auto* missing = qobject_cast<BMissClip*>(m_clip.data())) {
        return missing->OriginSrcFile();
    }
    return m_clip ? m_clip->AssetInfo().srcPath : QString();
}

// ---------------------------------------------------------------------- marks

QSet<long long> BClipWidget::GetMarkSet() const { return m_clip ? m_clip->GetMarkSet() : QSet<long long>(); }

void BClipWidget::DeleteMarkPoint(long long time)
{
    if (!m_clip) {
        return;
    }
    m_clip->DeleteMarkPoint(time);
    update();
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("DeleteMarkPoint"));
    }
}

void BClipWidget::ClearMarkPoint()
{
    if (!m_clip) {
        return;
    }
    m_clip->ClearMarkPoint();
    update();
    if (BEngineManager::Inst()) {
        BEngineManager::Inst()->saveOperator(QStringLiteral("ClearMarkPoint"));
    }
}

// ----------------------------------------------------------------- draft JSON

QJsonObject BClipWidget::toJson()
{
    if (!m_clip) {
        return QJsonObject();
    }
    QJsonObject own = m_clip->toJsonObject();
    if (m_clipType != qma::ClipMissing || m_lastJson.isEmpty()) {
        return own;
    }
    // A clip whose file is missing keeps the object it was read from, so
    // its settings come back with the file; its place and asset are its own.
    QJsonObject kept = m_lastJson;
    for (auto it = own.begin(); it != own.end(); ++it) {
        kept.insert(it.key(), it.value());
    }
    return kept;
}

int BClipWidget::fromJson(QJsonObject& obj, QJsonObject& errors)
{
    int result = 0;
    if (m_clipType == qma::ClipMissing) {
        // The engine item of a missing file takes none of the media's
        // settings: they are kept, not applied.
        m_lastJson = obj;
        QJsonObject ignored;
        if (m_clip) {
            m_clip->fromJson(QJsonDocument(obj).toJson(QJsonDocument::Compact).toStdString(), ignored);
        }
        return 0;
    }
    if (m_clip) {
        const QByteArray text = QJsonDocument(obj).toJson(QJsonDocument::Compact);
        result = m_clip->fromJson(text.toStdString(), errors);
    }
    if (!obj.value(QStringLiteral("FromSVDraft")).toBool()) {
        return result;
    }
    if (obj.value(QStringLiteral("upend")).toBool()) {
        if (BTimelineWidgetConfig* config = Config()) {
            config->setClipWidgetListSelected({QPointer<BClipWidget>(this)});
        }
        emit sigUpendVideo(true);
    }
    if (m_clip) {
        for (const QJsonValue& mark : obj.value(QStringLiteral("MarkPointInfo_oldDraft")).toArray()) {
            const double key = mark.toObject().value(QStringLiteral("key")).toDouble();
            // Only times the engine can hold become marks.
            if (std::isfinite(key) && std::fabs(key) <= 9007199254740992.0) {
                m_clip->AddMark(static_cast<long long>(key));
            }
        }
    }
    return result;
}

void BClipWidget::AddDBVolumeTag(QJsonObject& obj) { obj.insert(QStringLiteral("IsDBVolume"), true); }

// ---------------------------------------------------------- deletion, parenting

void BClipWidget::deleteLater()
{
    KLOG_DEBUG("deleteLater {}", displayName().toStdString());
    if (GetSelected()) {
        emit sigSelectedChange(false);
    }
    QObject::deleteLater();
}

void BClipWidget::setParent(QWidget* parent)
{
    KLOG_DEBUG("setParent {}", displayName().toStdString());
    QWidget::setParent(parent);
}

void BClipWidget::OnClear()
{
    CancelJobs();
    m_clip = nullptr;
    deleteLater();
}

// ------------------------------------------------------------------- painting

QColor BClipWidget::BackgroundColor() const
{
    switch (m_clipType) {
    case 1: return QColor(0x2C2D3E);
    case 2: return QColor(0x223452);
    case 3: return QColor(0x37384B);
    case 4: return QColor(0xDDA26B);
    case 5: return QColor(0xBBB140);
    case 6: return QColor(0xD87064);
    case 7: return QColor(0xFF6490);
    case 8: return QColor(0x503685);
    case 9: return QColor(0x706CD7);
    case 10: {
        QColor c(0x222331);
        c.setAlpha(204);
        return c;
    }
    case 11: return QColor(0x42A3B8);
    case 12: return QColor(QStringLiteral("#222331"));
    case 13: return QColor(0x430808);
    default: return QColor(0x404155);
    }
}

void BClipWidget::setPaintRadius(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width(), height()), 2, 2, Qt::AbsoluteSize);
    painter->setClipPath(path, Qt::ReplaceClip);
}

void BClipWidget::paintEventBackGround(QPainter* painter)
{
    const QColor colour = BackgroundColor();
    if (m_clipType == qma::ClipTransition) {
        QColor pen(Qt::white);
        pen.setAlpha(51);
        painter->setPen(pen);
    } else {
        painter->setPen(colour);
    }
    painter->setBrush(colour);
    painter->drawRoundedRect(QRectF(0, 0, width(), height()), 2, 2, Qt::AbsoluteSize);
    if (m_clipType == qma::ClipVideo) {
        painter->fillRect(QRect(0, 42, width(), height()), QColor(0x37384B));
    }
}

void BClipWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        setPaintRadius(&painter);
        paintTitle(&painter);
        paintKeyFrame(&painter);
        paintMarkPoint(&painter);
        paintTrimHandle(&painter);
        paintTranslucent(&painter);
        paintBorder(&painter);
    }
    QFrame::paintEvent(event);
}

void BClipWidget::paintTitle(QPainter* painter)
{
    if (!m_clip || m_isMoving) {
        return;
    }
    int kind = m_clip->GetClipType();
    if (kind == qma::ClipMissing) {
        auto* missing = qobject_cast<BMissClip*>(m_clip.data());
        if (!missing) {
            return;
        }
        kind = missing->OriginClipType();
    }
    const bool active = m_hovered || GetSelected();
    const double p = Zoom();
    if (active && (kind == qma::ClipVideo || kind == qma::ClipPicture)) {
        BTimelineWidgetConfig* config = Config();
        if (config && config->trimingClipWidget() != 0 && !GetSelected()) {
            return;
        }
        const QString text = utils::FormatMsToStringSimplify(m_clip->GetVisibleDuration());
        if (text.isEmpty()) {
            return;
        }
        const QRectF bounds = QFontMetricsF(painter->font()).boundingRect(text);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 128));
        painter->drawRoundedRect(QRectF(12, 3, bounds.width() + 4, bounds.height() + 1), 2, 2);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(14, 3, std::floor(bounds.width() + 1), std::floor(bounds.height())), Qt::AlignCenter,
                          text);
        return;
    }
    if (kind != qma::ClipAudio) {
        return;
    }
    QFont font;
    font.setPixelSize(10);
    painter->setFont(font);
    painter->setPen(QColor(255, 255, 255, 127));
    if (active) {
        const long long shown = p > 0 ? static_cast<long long>(std::floor(width() / p)) : 0;
        const QString text = utils::FormatMsToStringSimplify(shown);
        if (text.isEmpty()) {
            return;
        }
        const QRectF bounds = QFontMetricsF(font).boundingRect(text);
        painter->drawText(QRectF(14, 1, std::floor(bounds.width() + 1), std::floor(bounds.height())), Qt::AlignCenter,
                          text);
        return;
    }
    const QString name = displayName();
    if (!name.isEmpty()) {
        painter->drawText(QRect(14, 5, width(), height() / 2), Qt::AlignLeft | Qt::AlignBottom, name);
    }
}

void BClipWidget::paintKeyFrame(QPainter* painter)
{
    if (!m_clip || !GetSelected()) {
        return;
    }
    for (QObject* marker : m_keyFrameItems) {
        marker->deleteLater();
    }
    m_keyFrameItems.clear();
    const BKeyVariantMap frames = m_clip->GetAllKeyframe();
    if (frames.isEmpty()) {
        return;
    }
    const QPointer<BTimeline> timeline = CurrentTimeline();
    BTimelineWidgetConfig* config = Config();
    if (!timeline || !config) {
        return;
    }
    const double p = timeline->GetCurPixPerMsecond();
    const long long in = m_clip->GetInPoint();
    const long long out = m_clip->GetOutPoint();
    const double cursor = BFrameGrid::Snap(timeline->GetCurPos());
    const double inSnapped = BFrameGrid::Snap(double(in));
    const int trim = config->trimingClipWidget();
    QList<QObject*> plain;
    QList<QObject*> chosen;
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        const long long t = it.key();
        double x = p * double(t) - 6;
        if (trim == -1) {
            x -= property("leftMarginMove").toInt();
        }
        const double y = height() / 2 - 6;
        auto* marker = new QObject(this);
        marker->setProperty("Rect", QRectF(x, y, 12, 12));
        marker->setProperty("timeStamp", t);
        const bool isChosen = std::fabs(double(t) - (cursor - inSnapped)) <= 5 && trim == 0;
        marker->setProperty("isChoose", isChosen);
        marker->setProperty("isBegin", t == 0);
        marker->setProperty("isEnd", t == out - in);
        m_keyFrameItems.insert(t, marker);
        (isChosen ? chosen : plain).append(marker);
    }
    for (QObject* marker : plain) {
        drawKeyFrame(painter, marker);
    }
    for (QObject* marker : chosen) {
        drawKeyFrame(painter, marker);
    }
}

void BClipWidget::drawKeyFrame(QPainter* painter, QObject* marker)
{
    const QRectF r = marker->property("Rect").toRectF();
    QPolygonF polygon;
    polygon << QPointF(r.x() + 6, r.y());
    polygon << QPointF(r.x() + 12, r.y() + 6);
    polygon << QPointF(r.x() + 6, r.y() + 12);
    polygon << QPointF(r.x(), r.y() + 6);
    if (marker->property("isBegin").toBool()) {
        polygon.remove(3);
    } else if (marker->property("isEnd").toBool()) {
        polygon.remove(1);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(marker->property("isChoose").toBool() ? QColor(0xFF6490) : QColor(Qt::white));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    painter->restore();
}

QRectF BClipWidget::MarkRect(long long mark, double& x, double& tipY) const
{
    const QPointer<BTimeline> main =
        BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : QPointer<BTimeline>();
    const double pm = main ? main->GetCurPixPerMsecond() : 0.0;
    x = std::floor(double(m_clip->MarkToTimeline(mark) - m_clip->GetInPoint()) * pm + 0.5);
    tipY = height() >= 51 ? 42 : height();
    return QRectF(x - 3.5, tipY - 10, 7, 10);
}

void BClipWidget::paintMarkPoint(QPainter* painter)
{
    if (!m_clip || m_clip->GetMarkSet().isEmpty()) {
        return;
    }
    painter->save();
    // Asked only for clips with marks: each ask is a round trip to the
    // window system, and every clip under a repaint comes here.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    BTimelineWidgetConfig* config = Config();
    painter->setPen(QColor(0x0C0D13));
    painter->setBrush(QColor(0x7086E9));
    for (long long m : m_clip->GetMarkSet()) {
        double x = 0;
        double b = 0;
        const QRectF hit = MarkRect(m, x, b);
        bool hovered = hit.contains(mouse);
        if (!hovered && config) {
            hovered = std::fabs(double(m_clip->MarkToTimeline(m) - config->hoverNeedlePoint())) < 7;
        }
        QPolygonF pin;
        if (hovered) {
            pin << QPointF(x - 3.5, b - 10) << QPointF(x + 3.5, b - 10) << QPointF(x + 3.5, b - 4) << QPointF(x, b)
                << QPointF(x - 3.5, b - 4);
        } else {
            pin << QPointF(x - 3, b - 8) << QPointF(x + 3, b - 8) << QPointF(x + 3, b - 3) << QPointF(x, b)
                << QPointF(x - 3, b - 3);
        }
        painter->drawPolygon(pin, Qt::OddEvenFill);
    }
    painter->restore();
}

void BClipWidget::paintTrimHandle(QPainter* painter)
{
    if (width() < 40) {
        return;
    }
    BTimelineWidgetConfig* config = Config();
    if (!config || config->movingClipWidget() || config->splitMode()) {
        return;
    }
    if (!(m_hovered || GetSelected()) || config->trimingClipWidget() != 0 || !m_clip) {
        return;
    }
    const int kind = m_clip->GetClipType();
    if (kind == qma::ClipTransition || kind == qma::ClipThreeSeries) {
        return;
    }
    BTimelineSingle* single = BTimelineSingle::instance();
    if (!single) {
        return;
    }
    const QPointer<BClip> before = preClip();
    const QPointer<BClip> after = nextClip();
    if (!(before && before->GetClipType() == qma::ClipTransition)) {
        painter->drawPixmap(QRect(0, 0, 10, height()), *single->ClipLeftTrimHandle(height()));
    }
    if (!(after && after->GetClipType() == qma::ClipTransition)) {
        painter->drawPixmap(QRect(width() - 10, 0, 10, height()), *single->ClipRightTrimHandle(height()));
    }
}

void BClipWidget::paintTranslucent(QPainter* painter)
{
    if (!m_clip || GetSelected()) {
        return;
    }
    const int kind = m_clip->GetClipType();
    if (kind == qma::ClipVideo || kind == qma::ClipAudio || kind == qma::ClipPicture || kind == qma::ClipTransition) {
        return;
    }
    const QColor veil(0x15, 0x16, 0x20, 51);
    painter->setPen(veil);
    painter->setBrush(veil);
    painter->drawRect(rect());
}

void BClipWidget::paintBorder(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    BTimelineWidgetConfig* config = Config();
    const bool selected = GetSelected();
    const int w = width();
    const int h = height();
    if (config && selected && (config->trimingClipWidget() == -1 || config->trimingClipWidget() == 1)) {
        painter->save();
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::white);
        if (config->trimingClipWidget() == -1) {
            painter->drawLine(1, 2, 1, h - 2);
            painter->drawLine(2, 1, 8, 1);
            painter->drawLine(2, h - 1, 8, h - 1);
            painter->drawChord(QRect(0, 0, 2, 2), 90 * 16, 90 * 16);
            painter->drawChord(QRect(0, h - 2, 2, 2), 180 * 16, 90 * 16);
        } else {
            painter->drawLine(w - 1, 2, w - 1, h - 2);
            painter->drawLine(w - 8, 1, w - 2, 1);
            painter->drawLine(w - 8, h - 1, w - 2, h - 1);
            painter->drawChord(QRect(w - 2, 0, 2, 2), 0, 90 * 16);
            painter->drawChord(QRect(w - 2, h - 2, 2, 2), 270 * 16, 90 * 16);
        }
        painter->restore();
        return;
    }
    if (m_clipType == qma::ClipMissing) {
        QPainter own(this);
        own.setPen(QPen(QColor(0x683939), 1, Qt::DotLine));
        own.setBrush(Qt::NoBrush);
        own.drawRoundedRect(QRectF(0, 0, w, h - 2), 2, 2);
        return;
    }
    if (selected || m_selectUIFlag) {
        painter->save();
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(0, 0, w, h), 2, 2);
        painter->restore();
    }
}

// ------------------------------------------------------------------ hit zones

bool BClipWidget::IsCurSorInLeftTrimHand()
{
    const QPointer<BClip> before = preClip();
    if ((before && before->GetClipType() == qma::ClipTransition) || m_clipType == qma::ClipThreeSeries) {
        return false;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    return p.y() >= 0 && p.y() <= height() && p.x() >= 0 && p.x() <= GetProperHandleWidth();
}

bool BClipWidget::IsCurSorInRightTrimHand()
{
    const QPointer<BClip> after = nextClip();
    if ((after && after->GetClipType() == qma::ClipTransition) || m_clipType == qma::ClipThreeSeries) {
        return false;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    return p.y() >= 0 && p.y() <= height() && p.x() >= width() - GetProperHandleWidth() && p.x() <= width();
}

bool BClipWidget::IsMouseInKeyFrameRect(const QPoint& point, long long& time)
{
    if (!m_clip) {
        return false;
    }
    for (auto it = m_keyFrameItems.constEnd(); it != m_keyFrameItems.constBegin();) {
        --it;
        const QRect r = it.value()->property("Rect").toRectF().toRect();
        if (r.contains(point)) {
            time = it.value()->property("timeStamp").toLongLong() + m_clip->GetInPoint();
            return true;
        }
    }
    return false;
}

long long BClipWidget::mouseUnderMarkPoint()
{
    if (!m_clip) {
        return -1;
    }
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (long long m : m_clip->GetMarkSet()) {
        double x = 0;
        double b = 0;
        if (MarkRect(m, x, b).contains(mouse)) {
            return m;
        }
    }
    return -1;
}

QCursor BClipWidget::getCursor()
{
    BTimelineWidgetConfig* config = Config();
    BTimelineSingle* single = BTimelineSingle::instance();
    if (config && config->splitMode()) {
        return QCursor(QPixmap(QStringLiteral(":/res/svg/timeline/mouseSplit.svg")));
    }
    long long time = 0;
    if (IsMouseInKeyFrameRect(mapFromGlobal(QCursor::pos()), time) && GetSelected()) {
        return QCursor(Qt::PointingHandCursor);
    }
    if (single && m_clipType != qma::ClipThreeSeries && m_clipType != qma::ClipBlack) {
        if (IsCurSorInLeftTrimHand()) {
            return QCursor(*single->DragLeft());
        }
        if (IsCurSorInRightTrimHand()) {
            return QCursor(*single->DragRight());
        }
    }
    if (config && single) {
        if (config->trimingClipWidget() == -1) {
            return QCursor(*single->DragLeft());
        }
        if (config->trimingClipWidget() == 1) {
            return QCursor(*single->DragRight());
        }
    }
    return QCursor(Qt::ArrowCursor);
}
