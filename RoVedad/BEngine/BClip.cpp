#include "BClip.h"

#include <QDebug>

#include <cmath>

#include "BDraftClip.h"
#include "BEngineManager.h"
#include "BFrameGrid.h"
#include "BKeyframeManager.h"
#include "BTimeline.h"
#include "BTrack.h"

namespace {

using qma::MediaParam;

// The engine track of an editor track (none for a null track).
qma::QmTrack* EngineTrack(BTrack* track) { return track ? static_cast<qma::QmTrack*>(track) : nullptr; }

// The current timeline, when the engine manager and one exist.
BTimeline* CurrentTimeline()
{
    BEngineManager* manager = BEngineManager::Inst();
    return manager ? manager->CurTimeline().data() : nullptr;
}

}  // namespace

BClip::BClip(void* item, qma::QmClipType type, const char* name, BTrack* track, QObject* parent)
    : QObject(parent), qma::QmClip(item, type, name, EngineTrack(track))
{
    Construct();
}

BClip::BClip(const char* path, qma::QmClipType type, long long time, const QString& name, BTrack* track,
             QObject* parent)
    : QObject(parent), qma::QmClip(path, name.toUtf8().constData(), type, time, EngineTrack(track))
{
    Construct();
}

void BClip::Construct()
{
    const qma::QmClipType type = Type();
    if (type != qma::ClipTransition) {
        InitKeyframeManager();
        if (type == qma::ClipVideo || type == qma::ClipAudio) {
            m_speedInfo.speedDuration = static_cast<double>(GetVisibleDuration());
        }
    }
    fileNamePath = QString::fromUtf8(GetSrcFile());
    m_id = BNextClipId();
    m_draftClip = std::make_shared<BDraftClip>(this);
    SetClipEventCallback([this](qma::ClipEvent event, int param) { OnClipEvent(event, param); });
}

BClip::~BClip()
{
    // Nothing reaches the clip from the engine while it is torn down.
    SetClipEventCallback(nullptr);
    m_keyframeManager.reset();
    m_draftClip.reset();
    if (BTimeline* timeline = CurrentTimeline()) {
        timeline->OnClipToRemove(QPointer<BClip>(this));
    }
}

// ---------------------------------------------------------------- clip events

void BClip::OnClipEvent(qma::ClipEvent event, int param)
{
    switch (event) {
    case qma::EventUpend: emit signalUpend(); return;
    case qma::EventMute: emit signalMute(); return;
    case qma::EventAudioAttach: emit signalAudioAttach(); return;
    case qma::EventAudioDetach: emit signalAudioDetach(); return;
    case qma::EventSpeed: emit signalSpeed(); return;
    case qma::EventFont: emit signalFont(); return;
    case qma::EventPosition: emit signalPosition(); return;
    case qma::EventVertexPos: emit signalVertexPos(); return;
    case qma::EventVertexScale: emit signalVertexScale(); return;
    case qma::EventVertexRotation: emit signalVertexRotation(); return;
    case qma::EventVertexRect: emit signalVertexRect(); return;
    case qma::EventPropMatting: emit signalPropMatting(); return;
    case qma::EventMediaParam: break;
    default: return;  // movie parameters and anything else: nothing
    }
    switch (static_cast<MediaParam>(param)) {
    case MediaParam::Opacity: emit signalOpacity(); break;
    case MediaParam::Scale: emit signalZoom(); break;
    case MediaParam::Position: emit signalPos(); break;
    case MediaParam::Rotation: emit signalAngle(); break;
    case MediaParam::FlipX: emit signalFlipX(); break;
    case MediaParam::FlipY: emit signalFlipY(); break;
    case MediaParam::Volume: emit signalVolume(); break;
    case MediaParam::FadeIn: emit signalFadeIn(); break;
    case MediaParam::FadeOut: emit signalFadeOut(); break;
    case MediaParam::NoiseLevel: emit signalNoiseCancel(); break;
    case MediaParam::ColorTemp: emit signalColorTemp(); break;
    case MediaParam::ColorHue: emit signalColorHue(); break;
    case MediaParam::ColorBright: emit signalColorBright(); break;
    case MediaParam::ColorContrast: emit signalColorContrast(); break;
    case MediaParam::ColorHighlight: emit signalColorHighLght(); break;
    case MediaParam::ColorShadow: emit signalColorShadow(); break;
    case MediaParam::ColorSaturation: emit signalColorSature(); break;
    case MediaParam::ColorSharpness: emit signalColorSharp(); break;
    case MediaParam::ColorVignette: emit signalColorVignette(); break;
    case MediaParam::FontName: emit signalSubttFontName(); break;
    case MediaParam::FontFile: emit signalPropSubttFont(); break;
    case MediaParam::CaptionColor: emit signalSubttColor(); break;
    case MediaParam::CaptionBold: emit signalSubttBold(); break;
    case MediaParam::CaptionUnderline: emit signalSubttUnder(); break;
    case MediaParam::CaptionItalic: emit signalSubttItalic(); break;
    case MediaParam::CaptionSpacing: emit signalSubttTextSpac(); break;
    case MediaParam::CaptionLineSpacing: emit signalSubttLineSpac(); break;
    case MediaParam::CaptionAlign: emit signalSubttAlign(); break;
    case MediaParam::CaptionOutline: emit signalSubttOutlineEnable(); break;
    case MediaParam::CaptionOutlineColor: emit signalSubttOutlineColor(); break;
    case MediaParam::CaptionOutlineWidth: emit signalSubttOutlineThick(); break;
    case MediaParam::CaptionShadow: emit signalSubttShadowEnable(); break;
    case MediaParam::CaptionShadowColor: emit signalSubttShadowColor(); break;
    case MediaParam::CaptionShadowAlpha: emit signalSubttShadowOpac(); break;
    case MediaParam::CaptionShadowBlur: emit signalSubttShadowBlur(); break;
    case MediaParam::CaptionShadowDistance: emit signalSubttShadowDis(); break;
    case MediaParam::CaptionShadowAngle: emit signalSubttShadowAngle(); break;
    case MediaParam::CaptionBox: emit signalSubttBorderEnable(); break;
    case MediaParam::CaptionBoxColor: emit signalSubttBorderColor(); break;
    case MediaParam::CaptionBoxAlpha: emit signalSubttBorderOpac(); break;
    case MediaParam::FilterIntensity: emit signalFilterIntensity(); break;
    case MediaParam::EffectIntensity: emit signalEffectIntensity(); break;
    default: break;
    }
    emit signalMediaParamChanged(param);
}

// ---------------------------------------------------------------- overridables

int BClip::UpdateInPoint(long long time) { return qma::QmClip::UpdateInPoint(time); }

QPair<int64_t, int64_t> BClip::GetDurationLimits() { return {0, 0}; }

void BClip::Clone(BClip* other)
{
    if (!other || other == this) {
        return;
    }
    CloneKeyframeManager(other->m_keyframeManager);
    SetMattingInfo(other->m_mattingInfo);
    m_speedInfo = other->m_speedInfo;
    network_font_id = other->network_font_id;
    font_id = other->font_id;
}

bool BClip::CanBeSwitched() { return Type() == qma::ClipVideo || Type() == qma::ClipPicture; }

bool BClip::Upend(bool reverse, bool notify)
{
    if (reverse != IsUpended()) {
        emit sigUnpendChange();
    }
    const QSet<long long> marks = m_markSet;
    const long long oldTrimIn = GetTrimIn();
    const bool result = qma::QmClip::Upend(reverse, notify);
    const long long shift = GetTrimIn() - oldTrimIn;
    QSet<long long> moved;
    for (long long mark : marks) {
        moved.insert(mark + shift);
    }
    SetMarkSet(moved);
    return result;
}

bool BClip::OpenPropMatting(bool open)
{
    m_mattingInfo.mattingOpen = open ? 1 : 0;
    return qma::QmClip::OpenPropMatting(open);
}

bool BClip::SetPropMattingColor(long long colour)
{
    m_mattingInfo.mattingColor = colour;
    return qma::QmClip::SetPropMattingColor(colour);
}

bool BClip::SetPropMattingTolerance(float value)
{
    m_mattingInfo.mattingTolerance = value;
    return qma::QmClip::SetPropMattingTolerance(value);
}

bool BClip::SetPropMattingSoftness(float value)
{
    m_mattingInfo.mattingSoftness = value;
    return qma::QmClip::SetPropMattingSoftness(value);
}

bool BClip::SetPropMattingRadius(float value)
{
    m_mattingInfo.mattingRadius = value;
    return qma::QmClip::SetPropMattingRadius(value);
}

void BClip::PostPropMatting(int paramId, float value)
{
    switch (paramId) {
    case qma::ParamId(MediaParam::ChromaTolerance): m_mattingInfo.mattingTolerance = value; break;
    case qma::ParamId(MediaParam::ChromaSoftness): m_mattingInfo.mattingSoftness = value; break;
    case qma::ParamId(MediaParam::ChromaRadius): m_mattingInfo.mattingRadius = value; break;
    default: return;
    }
    PostMediaParam(paramId, 0, 0, &value, sizeof value);
    Raise(qma::EventPropMatting, 0);
}

// ---------------------------------------------------------------- structure

void BClip::ChangeParent(QPointer<BTrack> track)
{
    if (!track || !qobject_cast<BTrack*>(parent())) {
        return;
    }
    qma::QmClip::ChangeParent(static_cast<qma::QmTrack*>(track.data()));
    setParent(track.data());
}

void BClip::RemoveSwtichClipAt(long long time)
{
    const long long sum = GetInPoint() + GetOutPoint();
    const long long mid = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
    qma::QmClip* transition = time < mid ? PrevSwitch() : NextSwitch();
    if (!transition) {
        return;
    }
    // The engine item goes now, so the track no longer lists the transition;
    // the clip object follows once control is back in the event loop, where
    // whoever still points at it sees it gone.
    transition->Clear();
    if (auto* clip = dynamic_cast<BClip*>(transition)) {
        clip->deleteLater();
    }
}

void BClip::UpdateAssetInfo(const BAssetInfo& info) { m_assetInfo = info; }

// ---------------------------------------------------------------- identity and times

QString BClip::GetName() const { return QString::fromUtf8(Name().c_str()); }

QString BClip::GetSrcFilePath()
{
    fileNamePath = QString::fromUtf8(GetSrcFile());
    return fileNamePath;
}

long long BClip::GetOriginTrimIn() { return GetOriginTime(GetTrimIn()); }

long long BClip::GetOriginTrimOut() { return GetOriginTime(GetTrimOut()); }

long long BClip::GetOriginDuration() { return GetOriginTrimOut() - GetOriginTrimIn(); }

double BClip::SpeedDuration()
{
    m_speedInfo.speedDuration = static_cast<double>(GetVisibleDuration()) * m_speedInfo.speedRate;
    return m_speedInfo.speedDuration;
}

bool BClip::IsClipUnderPreview(bool useSeekPos)
{
    BTimeline* timeline = CurrentTimeline();
    if (!timeline) {
        return false;
    }
    const double pos = useSeekPos ? static_cast<double>(timeline->GetCurSeekPos()) : timeline->GetCurPos();
    return static_cast<double>(GetInPoint()) <= pos && pos < static_cast<double>(GetOutPoint());
}

// ---------------------------------------------------------------- audio

int BClip::GetAudioChannels()
{
    int value = 0;
    const int rc = GetMediaParam(MediaParam::Channels, &value, nullptr, nullptr);
    qDebug() << "GetAudioChannels" << rc;
    return rc == 0 ? value : 0;
}

int BClip::GetAudioSampRate()
{
    int value = 0;
    const int rc = GetMediaParam(MediaParam::SampleRate, &value, nullptr, nullptr);
    qDebug() << "GetAudioSampRate" << rc;
    return rc == 0 ? value : 0;
}

void BClip::UpdateFadeDuration()
{
    if (Type() != qma::ClipVideo && Type() != qma::ClipAudio) {
        return;
    }
    int fadeIn = 0;
    int fadeOut = 0;
    GetMediaParam(MediaParam::FadeIn, &fadeIn, nullptr, nullptr);
    GetMediaParam(MediaParam::FadeOut, &fadeOut, nullptr, nullptr);
    const long long d = GetVisibleDuration();
    if (d >= static_cast<long long>(fadeIn) + fadeOut) {
        return;
    }
    if (d <= 2 * static_cast<long long>(std::min(fadeIn, fadeOut))) {
        const int half = static_cast<int>(d / 2);
        SetMediaParam(MediaParam::FadeIn, half, 0, nullptr, true);
        SetMediaParam(MediaParam::FadeOut, half, 0, nullptr, true);
    } else if (fadeOut < fadeIn) {
        SetMediaParam(MediaParam::FadeIn, static_cast<int>(d - fadeOut), 0, nullptr, true);
    } else {
        SetMediaParam(MediaParam::FadeOut, static_cast<int>(d - fadeIn), 0, nullptr, true);
    }
}

// ---------------------------------------------------------------- speed and keying

bool BClip::SetSpeed(const BSpeedInfo& info, bool apply)
{
    m_speedInfo = info;
    bool ok = true;
    if (apply) {
        qma::QmSpeedInfo engine;
        engine.type = m_speedInfo.speedType;
        engine.rate = m_speedInfo.speedRate;
        for (const QPointF& p : m_speedInfo.pointList) {
            engine.points.push_back({static_cast<float>(p.x()), static_cast<float>(p.y()), 1});
        }
        ok = qma::QmClip::SetSpeed(engine);
    }
    // Key-frame times depend on the speed.
    RefreshAllKeyframe();
    return ok;
}

void BClip::SetMattingInfo(const SBMatting& info)
{
    m_mattingInfo = info;
    qma::QmClip::OpenPropMatting(info.mattingOpen == 1);
    qma::QmClip::SetPropMattingColor(info.mattingColor);
    qma::QmClip::SetPropMattingTolerance(info.mattingTolerance);
    qma::QmClip::SetPropMattingSoftness(info.mattingSoftness);
    qma::QmClip::SetPropMattingRadius(info.mattingRadius);
}

// ---------------------------------------------------------------- geometry

void BClip::SetVertexRect(const QList<QPointF>& points, long long time)
{
    QList<qma::QmPointF> engine;
    for (const QPointF& p : points) {
        engine.append({static_cast<float>(p.x()), static_cast<float>(p.y())});
    }
    qma::QmClip::SetVertexRect(engine, time);
}

static QList<QPointF> ToQPoints(const QList<qma::QmPointF>& points)
{
    QList<QPointF> result;
    if (points.size() < 4) {
        return result;
    }
    for (const qma::QmPointF& p : points) {
        result.append(QPointF(p.x, p.y));
    }
    return result;
}

QList<QPointF> BClip::GetVertexRect(long long time) { return ToQPoints(qma::QmClip::GetVertexRect(time)); }

QList<QPointF> BClip::GetUnCropRect(long long time) { return ToQPoints(qma::QmClip::GetUnCropRect(time)); }

// ---------------------------------------------------------------- marks

void BClip::AddMark(long long time)
{
    qDebug() << "AddMark" << time;
    m_markSet.insert(time);
    emit sigAddMark();
}

void BClip::DeleteMarkPoint(long long time) { m_markSet.remove(time); }

void BClip::ClearMarkPoint() { m_markSet.clear(); }

void BClip::SetMarkSet(const QSet<long long>& marks)
{
    m_markSet = marks;
    m_markSet.detach();
}

long long BClip::MarkToTimeline(long long mark)
{
    return static_cast<long long>(double(GetInPoint()) + double(mark) - m_speedInfo.speedRate * double(GetTrimIn()));
}

void BClip::RemoveOverBorderMark()
{
    const long long trimIn = GetTrimIn();
    const long long trimOut = GetTrimOut();
    for (auto it = m_markSet.begin(); it != m_markSet.end();) {
        if (*it < trimIn || *it > trimOut) {
            it = m_markSet.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- key frames

void BClip::InitKeyframeManager()
{
    m_keyframeManager = std::make_shared<BKeyframeManager>(this);
    BKeyframeCallback callback;
    callback.updateButtonStatus = [this](bool reset) { emit SignalUpdateButtonStatus(reset); };
    callback.updateKeyframe = [this](long long timestamp, bool remove) {
        emit SignalUpdateKeyframe(timestamp, remove);
    };
    m_keyframeManager->RegisterCallback(callback);
}

void BClip::CloneKeyframeManager(const std::shared_ptr<BKeyframeManager>& other)
{
    if (m_keyframeManager && other && other != m_keyframeManager) {
        *m_keyframeManager = *other;
    }
}

bool BClip::AddKeyframe(long long time, int paramId, const QVariant& value, bool atGivenTime)
{
    BKeyValue converted = int32_t(0);
    switch (value.userType()) {
    case QMetaType::Int: converted = int32_t(value.toInt()); break;
    case QMetaType::Double:
    case QMetaType::Float: converted = value.toFloat(); break;
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        converted = std::make_pair(static_cast<float>(p.x()), static_cast<float>(p.y()));
        break;
    }
    default: break;
    }
    return AddKeyframeInteranal(time, paramId, converted, atGivenTime);
}

bool BClip::AddKeyframeInteranal(long long time, int paramId, const BKeyValue& value, bool atGivenTime)
{
    return m_keyframeManager ? m_keyframeManager->AddKeyframe(time, paramId, value, atGivenTime) : false;
}

bool BClip::DeleteKeyframeByParam(int paramId)
{
    return m_keyframeManager ? m_keyframeManager->DeleteKeyframeByParam(paramId) : false;
}

bool BClip::DeleteKeyframe(long long time, int paramId)
{
    return m_keyframeManager ? m_keyframeManager->DeleteKeyframe(time, paramId) : false;
}

bool BClip::DeleteAllKeyframe() { return m_keyframeManager ? m_keyframeManager->DeleteAllKeyframe() : false; }

void BClip::DeleteKeyframeByTimestamp(long long time)
{
    if (!m_keyframeManager) {
        return;
    }
    const QList<int> ids = m_keyframeManager->GetParamIDByTime(time);
    for (int id : ids) {
        if (m_keyframeManager->DeleteKeyframe(time, id)) {
            emit sigDeleteKeyframe(id, time);
        }
    }
}

bool BClip::IsKeyframe(int paramId, long long time)
{
    return m_keyframeManager ? m_keyframeManager->IsKeyframe(paramId, time) : false;
}

bool BClip::HasKeyframe(int paramId) { return m_keyframeManager ? m_keyframeManager->HasKeyframe(paramId) : false; }

bool BClip::HasKeyframe(const QList<int>& paramIds)
{
    return m_keyframeManager ? m_keyframeManager->HasKeyframe(paramIds) : false;
}

long long BClip::GetParamPreTimestamp(int paramId, long long time)
{
    return m_keyframeManager ? m_keyframeManager->GetParamPreTimestamp(paramId, time) : -1;
}

long long BClip::GetParamNextTimestamp(int paramId, long long time)
{
    return m_keyframeManager ? m_keyframeManager->GetParamNextTimestamp(paramId, time) : -1;
}

QList<long long> BClip::GetParamTimestamp(int paramId)
{
    return m_keyframeManager ? m_keyframeManager->GetParamTimestamp(paramId) : QList<long long>();
}

void BClip::RefreshTimeStmpByID(int paramId)
{
    if (m_keyframeManager) {
        m_keyframeManager->RefreshTimeStmpByID(paramId);
    }
}

void BClip::RefreshAllKeyframe()
{
    if (m_keyframeManager) {
        m_keyframeManager->RefreshAllKeyframe();
    }
}

void BClip::OnInOutPointChanged()
{
    if (m_keyframeManager) {
        m_keyframeManager->OnInOutPointChanged();
    }
}

BKeyVariantMap BClip::GetAllKeyframe()
{
    BKeyVariantMap result;
    if (!m_keyframeManager) {
        return result;
    }
    const QMap<long long, QList<int>> frames = m_keyframeManager->GetAllKeyframe();
    const long long inPoint = GetInPoint();
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        const int frame = BFrameGrid::FrameNum(static_cast<double>(it.key() + inPoint));
        const long long query = static_cast<long long>(frame / BFrameGrid::kFramesPerMs);
        QList<QPair<int, QVariant>> values;
        for (int id : it.value()) {
            int intValue = 0;
            long long time = query;
            float buffer[2] = {0.f, 0.f};
            GetMediaParam(id, &intValue, &time, buffer);
            QVariant value;
            const auto param = static_cast<MediaParam>(id);
            if (param == MediaParam::Position || param == MediaParam::Scale) {
                value = QPointF(buffer[0], buffer[1]);
            } else if (param == MediaParam::Volume) {
                value = buffer[0];
            } else {
                value = intValue;
            }
            values.append({id, value});
        }
        result.insert(it.key(), values);
    }
    return result;
}

BKeyValueMap BClip::GetAllKeyframeInternal()
{
    if (!m_keyframeManager) {
        return {};
    }
    m_keyframeManager->RefreshAllKeyframe();
    return m_keyframeManager->GetAllKeyframeInternal();
}

void BClip::ResetAllUIKeyframe(const BKeyVariantMap& frames)
{
    if (!m_keyframeManager) {
        return;
    }
    m_keyframeManager->DeleteAllKeyframe();
    QMap<long long, QList<int>> times;
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        QList<int> ids;
        for (const auto& pair : it.value()) {
            ids.append(pair.first);
        }
        times.insert(it.key(), ids);
    }
    m_keyframeManager->ResetAllUIKeyframe(times, {});
}

void BClip::UpdateKeyframeByTrim(int64_t value, bool isLeft)
{
    qDebug() << "UpdateKeyframeByTrim" << value << (isLeft ? "true" : "false");
    RefreshAllKeyframe();
}

int BClip::VariantType(const std::type_info& type)
{
    if (type == typeid(int32_t)) {
        return QMetaType::Int;
    }
    if (type == typeid(float)) {
        return QMetaType::Double;
    }
    if (type == typeid(std::pair<float, float>)) {
        return QMetaType::QPointF;
    }
    return 0;
}

// ---------------------------------------------------------------- draft

int BClip::fromJson(const std::string& json, QJsonObject& errors)
{
    return m_draftClip ? m_draftClip->fromJson(json, errors) : 0;
}

std::string BClip::toJson() { return m_draftClip ? m_draftClip->toJson() : std::string("{}"); }

QJsonObject BClip::toJsonObject() { return m_draftClip ? m_draftClip->toJsonObject() : QJsonObject(); }
