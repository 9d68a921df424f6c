#include "BDraftClip.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <variant>

#include "BAssetInfo.h"
#include "BCaptionClip.h"
#include "BClip.h"
#include "BDraftJson.h"
#include "KivoLog.h"
#include "qmaCoreApi.h"

using BDraftJson::Read;
using qma::DraftClips;
using qma::DraftType;
using qma::MediaParam;
using qma::MediaParamInfo;
using qma::ParamId;

namespace {

constexpr int kEngineFailed = static_cast<int>(0x80100001);
// Recorded for a member the reader could not use: wrong type, short array,
// value out of range. The engine's "bad argument" code, so the error map
// keeps one kind of entry.
constexpr int kBadValue = static_cast<int>(0x80100004);

// Parameters the section readers and writers name (the members named after
// a parameter come from the parameter table).
constexpr int kParamReverse = ParamId(MediaParam::Upend);
constexpr int kParamCapText = ParamId(MediaParam::CaptionText);
constexpr int kParamPosition = ParamId(MediaParam::Position);
constexpr int kParamScale = ParamId(MediaParam::Scale);
constexpr int kParamRotation = ParamId(MediaParam::Rotation);
constexpr int kParamMaskType = ParamId(MediaParam::MaskType);
constexpr int kParamMaskFeather = ParamId(MediaParam::MaskFeather);
constexpr int kParamMaskReverse = ParamId(MediaParam::MaskReverse);
constexpr int kParamMaskRoundAngle = ParamId(MediaParam::MaskRound);
// Constant speed rates a draft may set.
constexpr double kMinSpeedRate = 0.01;
constexpr double kMaxSpeedRate = 100.0;
// "metaType" of a key frame: Qt's type ids of int, double and QPointF.
constexpr int kMetaInt = 2;
constexpr int kMetaFloat = 6;
constexpr int kMetaPair = 26;
// In the integer slot of position and scale and as the data of rotation, it
// addresses the clip's mask instead of its picture.
constexpr int kMaskSelector = 100;

bool IsCaptionKind(int kind) { return kind == qma::ClipText || kind == qma::ClipSubtitle; }
bool IsColourKind(int kind) { return kind == qma::ClipVideo || kind == qma::ClipPicture || kind == qma::ClipColor; }

// The members of a rectangle object, left, top, right, bottom: the video
// rectangle's and the crop's.
const char* const kRectKeys[4] = {"L", "T", "R", "B"};
const char* const kCutKeys[4] = {"left", "top", "right", "bottom"};

// Whether the draft of a clip of this kind keeps the row's member.
bool KeptFor(const MediaParamInfo& row, int kind)
{
    switch (row.draftClips) {
    case DraftClips::All: return true;
    case DraftClips::Picture: return IsColourKind(kind);
    case DraftClips::Caption: return IsCaptionKind(kind);
    case DraftClips::NotCaption: return !IsCaptionKind(kind);
    }
    return false;
}

// Calls f with every row of the given draft types that a clip of this kind
// keeps, in table order.
template <class F>
void ForEachMember(int kind, std::initializer_list<DraftType> types, F&& f)
{
    for (const MediaParamInfo& row : qma::kMediaParams) {
        if (KeptFor(row, kind) && std::find(types.begin(), types.end(), row.draftType) != types.end()) {
            f(row);
        }
    }
}

Json::Value ToJsonValue(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return Json::Value(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers stay integers in the draft.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0) {
            return Json::Value(static_cast<Json::Int64>(d));
        }
        return Json::Value(d);
    }
    case QJsonValue::String: return Json::Value(v.toString().toStdString());
    case QJsonValue::Array: {
        Json::Value out(Json::arrayValue);
        for (const QJsonValue& e : v.toArray()) {
            out.append(ToJsonValue(e));
        }
        return out;
    }
    case QJsonValue::Object: {
        Json::Value out(Json::objectValue);
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            out[it.key().toStdString()] = ToJsonValue(it.value());
        }
        return out;
    }
    default: return Json::Value();
    }
}

// The value as the Qt JSON classes hold it after parsing its text: numbers
// become doubles.
QJsonValue ToQJsonValue(const Json::Value& v)
{
    switch (v.type()) {
    case Json::nullValue: return QJsonValue(QJsonValue::Null);
    case Json::intValue: return QJsonValue(static_cast<double>(v.asInt64()));
    case Json::uintValue: return QJsonValue(static_cast<double>(v.asUInt64()));
    case Json::realValue: return QJsonValue(v.asDouble());
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        v.getString(&begin, &end);
        return QJsonValue(QString::fromUtf8(begin, static_cast<int>(end - begin)));
    }
    case Json::booleanValue: return QJsonValue(v.asBool());
    case Json::arrayValue: {
        QJsonArray out;
        for (const Json::Value& e : v) {
            out.append(ToQJsonValue(e));
        }
        return out;
    }
    case Json::objectValue: {
        QJsonObject out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            out.insert(QString::fromStdString(it.name()), ToQJsonValue(*it));
        }
        return out;
    }
    }
    return QJsonValue();
}

// Reads every member of one draft type that a clip of this kind keeps; the
// first failure is the answer (0 when none failed).
template <class F>
int FirstFailure(int kind, DraftType type, F&& read)
{
    int first = 0;
    ForEachMember(kind, {type}, [&](const MediaParamInfo& row) {
        const int rc = read(row);
        if (first == 0) {
            first = rc;
        }
    });
    return first;
}

}  // namespace

BDraftClip::BDraftClip(BClip* clip)
{
    if (clip && clip->GetClipType() != 0) {
        m_clip = clip;
    } else {
        KLOG_ERROR("unexpected clip!");
    }
}

BDraftClip::~BDraftClip() = default;

std::string BDraftClip::ToHex(int id) { return QString::number(static_cast<uint32_t>(id), 16).toStdString(); }

// ------------------------------------------------------------------ writer

std::string BDraftClip::toJson()
{
    // Without an engine item there is nothing to read the clip from.
    if (!m_clip || !m_clip->IsValid()) {
        return "{}";
    }
    // Compact: the text is parsed again at once (the snapshot is written by
    // the draft manager).
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        return b;
    }();
    return Json::writeString(builder, BuildRecord());
}

QJsonObject BDraftClip::toJsonObject()
{
    if (!m_clip || !m_clip->IsValid()) {
        return QJsonObject();
    }
    return ToQJsonValue(BuildRecord()).toObject();
}

Json::Value BDraftClip::BuildRecord()
{
    Json::Value root(Json::objectValue);
    ToJsonProperty(root);
    ToJsonAssetInfo(root);
    root["originTrimIn"] = Json::Int64(m_clip->GetOriginTrimIn());
    root["originTrimOut"] = Json::Int64(m_clip->GetOriginTrimOut());
    ToJsonSpeedInfo(root);
    ToJsonMarkPointInfo(root);
    ToJsonParams(root);
    root["IsDBVolume"] = true;
    ToJsonKeyFrameInfo(root);
    if (SectionKept(MediaParam::MaskType)) {
        ToJsonMaskInfo(root);
    }
    if (SectionKept(MediaParam::ChromaOn)) {
        ToJsonMattingInfo(root);
    }
    root["FreezeImage"] = m_clip->IsFreezeImage();
    return root;
}

void BDraftClip::ToJsonProperty(Json::Value& root)
{
    root["trimIn"] = Json::Int64(m_clip->GetTrimIn());
    root["trimOut"] = Json::Int64(m_clip->GetTrimOut());
    root["inPoint"] = Json::Int64(m_clip->GetInPoint());
    root["outPoint"] = Json::Int64(m_clip->GetOutPoint());
    root["duration"] = Json::Int64(m_clip->GetDuration());
    root["m_id"] = Json::Int64(m_clip->GetId());
    root["fileNamePath"] = m_clip->GetFileNamePath().toStdString();
    root["network_font_id"] = Json::Int64(m_clip->NetworkFontId());
    root["font_id"] = Json::Int64(m_clip->FontId());
}

void BDraftClip::ToJsonAssetInfo(Json::Value& root)
{
    const int kind = m_clip->GetClipType();
    const BAssetInfo info = m_clip->AssetInfo();
    const qint64 visible = kind == qma::ClipTransition ? m_clip->GetVisibleDuration() : 0;
    root["AssetInfo"] = ToJsonValue(BAssetInfoToJson(info, kind, visible));
}

void BDraftClip::ToJsonSpeedInfo(Json::Value& root)
{
    const BSpeedInfo speed = m_clip->SpeedInfo();
    Json::Value info(Json::objectValue);
    info["BSpeedType"] = speed.speedType;
    info["speedRate"] = speed.speedRate;
    info["speedCurveTypeName"] = speed.speedCurveTypeName.toStdString();
    Json::Value xs(Json::arrayValue);
    Json::Value ys(Json::arrayValue);
    for (const QPointF& p : speed.pointList) {
        xs.append(p.x());
        ys.append(p.y());
    }
    info["pointListX"] = xs;
    info["pointListY"] = ys;
    root["BSpeedInfo"] = info;
}

void BDraftClip::ToJsonMarkPointInfo(Json::Value& root)
{
    Json::Value marks(Json::arrayValue);
    for (long long mark : m_clip->GetMarkSet()) {
        Json::Value m(Json::objectValue);
        m["key"] = Json::Int64(mark);
        marks.append(m);
    }
    root["MarkPointInfo"] = marks;
}

void BDraftClip::ToJsonParams(Json::Value& root)
{
    const int kind = m_clip->GetClipType();
    ForEachMember(kind, {DraftType::Int}, [&](const MediaParamInfo& row) { ToJsonInt(root, row); });
    ForEachMember(kind, {DraftType::Int64}, [&](const MediaParamInfo& row) {
        int value = 0;
        long long wide = 0;
        m_clip->GetMediaParam(row.id(), &value, &wide, nullptr);
        root[row.draftKey] = Json::Int64(wide);
    });
    ForEachMember(kind, {DraftType::Double}, [&](const MediaParamInfo& row) {
        int value = 0;
        long long time = 0;
        double number = 0;
        m_clip->GetMediaParam(row.id(), &value, &time, &number);
        root[row.draftKey] = number;
    });
    ForEachMember(kind, {DraftType::Float}, [&](const MediaParamInfo& row) {
        int value = 0;
        long long time = 0;
        float number = 0;
        m_clip->GetMediaParam(row.id(), &value, &time, &number);
        root[row.draftKey] = static_cast<double>(number);
    });
    ToJsonString(root);
    ForEachMember(kind, {DraftType::Points},
                  [&](const MediaParamInfo& row) { ToJsonPointFVec(root, m_clip->GetVertexRect(0), row); });
    ForEachMember(kind, {DraftType::Pair}, [&](const MediaParamInfo& row) { ToJsonPointF(root, 2, row); });
    ForEachMember(kind, {DraftType::Rect}, [&](const MediaParamInfo& row) { ToJsonRect(root, row, kRectKeys); });
    ForEachMember(kind, {DraftType::Cut}, [&](const MediaParamInfo& row) { ToJsonRect(root, row, kCutKeys); });
}

void BDraftClip::ToJsonInt(Json::Value& root, const MediaParamInfo& row)
{
    // The integer starts at 0 and is written whatever the engine answers.
    int value = 0;
    long long time = 0;
    m_clip->GetMediaParam(row.id(), &value, &time, nullptr);
    // An overlay the export hides for its run is saved as the user left it.
    const QVariant hidden = m_clip->property(BClip::kOpacityBeforeExport);
    if (row.id() == qma::ParamId(MediaParam::Opacity) && hidden.isValid())
        value = hidden.toInt();
    root[row.draftKey] = value;
}

void BDraftClip::ToJsonString(Json::Value& root)
{
    ForEachMember(m_clip->GetClipType(), {DraftType::Text}, [&](const MediaParamInfo& row) {
        int value = 0;
        long long time = 0;
        char* text = nullptr;
        // The engine hands out its own copy of the text; it is ours to free.
        const int rc = m_clip->GetMediaParam(row.id(), &value, &time, &text);
        if (rc == 0 && text) {
            root[row.draftKey] = std::string(text);
        }
        std::free(text);
    });
    if (IsCaptionKind(m_clip->GetClipType())) {
        if (auto* caption = qobject_cast<BCaptionClip*>(m_clip)) {
            root["srcFontPath"] = caption->GetDefaultFontPath().toStdString();
        }
    }
}

void BDraftClip::ToJsonPointFVec(Json::Value& root, const QList<QPointF>& points, const MediaParamInfo& row)
{
    Json::Value values(Json::arrayValue);
    for (const QPointF& p : points) {
        values.append(p.x());
        values.append(p.y());
    }
    root[row.draftKey] = values;
}

void BDraftClip::ToJsonPointF(Json::Value& root, int count, const MediaParamInfo& row)
{
    std::vector<float> values(count > 0 ? count : 0, 0.f);
    int value = 0;
    long long time = 0;
    if (m_clip->GetMediaParam(row.id(), &value, &time, values.data()) != 0) {
        return;
    }
    Json::Value out(Json::arrayValue);
    for (float f : values) {
        out.append(static_cast<double>(f));
    }
    root[row.draftKey] = out;
}

void BDraftClip::ToJsonRect(Json::Value& root, const MediaParamInfo& row, const char* const keys[4])
{
    // Left, top, right, bottom; the engine's result is not examined.
    float rect[4] = {0, 0, 1, 1};
    int value = 0;
    long long time = 0;
    m_clip->GetMediaParam(row.id(), &value, &time, rect);
    Json::Value out(Json::objectValue);
    for (int i = 0; i < 4; ++i) {
        out[keys[i]] = static_cast<double>(rect[i]);
    }
    root[row.draftKey] = out;
}

void BDraftClip::ToJsonKeyFrameInfo(Json::Value& root)
{
    Json::Value keys(Json::arrayValue);
    const BKeyValueMap frames = m_clip->GetAllKeyframeInternal();
    for (auto it = frames.constBegin(); it != frames.constEnd(); ++it) {
        for (const QPair<int, BKeyValue>& entry : it.value()) {
            Json::Value key(Json::objectValue);
            key["id"] = ToHex(entry.first);
            key["timeStamp"] = Json::Int64(it.key());
            const BKeyValue& value = entry.second;
            if (const int32_t* i = std::get_if<int32_t>(&value)) {
                key["metaType"] = BClip::VariantType(typeid(int32_t));
                key["value"] = *i;
            } else if (const float* f = std::get_if<float>(&value)) {
                key["metaType"] = BClip::VariantType(typeid(float));
                key["value"] = static_cast<double>(*f);
            } else if (const auto* p = std::get_if<std::pair<float, float>>(&value)) {
                key["metaType"] = BClip::VariantType(typeid(std::pair<float, float>));
                key["pointX"] = static_cast<double>(p->first);
                key["pointY"] = static_cast<double>(p->second);
            }
            keys.append(key);
        }
    }
    root["keyFrameArray"] = keys;
}

void BDraftClip::ToJsonMaskInfo(Json::Value& root)
{
    auto readInt = [this](int id) {
        int value = 0;
        long long time = 0;
        m_clip->GetMediaParam(id, &value, &time, nullptr);
        return value;
    };
    auto readPair = [this](int id, float pair[2]) {
        int selector = kMaskSelector;
        long long time = 0;
        m_clip->GetMediaParam(id, &selector, &time, pair);
    };
    Json::Value mask(Json::objectValue);
    mask["maskType"] = readInt(kParamMaskType);
    mask["maskFeather"] = readInt(kParamMaskFeather);
    float centre[2] = {0, 0};
    readPair(kParamPosition, centre);
    mask["maskCenterX"] = static_cast<double>(centre[0]);
    mask["maskCenterY"] = static_cast<double>(centre[1]);
    float scale[2] = {0, 0};
    readPair(kParamScale, scale);
    mask["maskScaleX"] = static_cast<double>(scale[0]);
    mask["maskScaleY"] = static_cast<double>(scale[1]);
    int rotation = 0;
    int selector = kMaskSelector;
    long long time = 0;
    m_clip->GetMediaParam(kParamRotation, &rotation, &time, &selector);
    mask["maskRotation"] = rotation;
    mask["maskRoundAngle"] = readInt(kParamMaskRoundAngle);
    mask["maskReverse"] = readInt(kParamMaskReverse);
    root[qma::FindMediaParam(kParamMaskType)->draftKey] = mask;
}

void BDraftClip::ToJsonMattingInfo(Json::Value& root)
{
    const SBMatting matting = m_clip->MattingInfo();
    Json::Value out(Json::objectValue);
    out["mattingOpen"] = matting.mattingOpen;
    out["mattingColor"] = Json::Int64(matting.mattingColor);
    out["mattingTolerance"] = static_cast<double>(matting.mattingTolerance);
    out["mattingSoftness"] = static_cast<double>(matting.mattingSoftness);
    out["mattingRadius"] = static_cast<double>(matting.mattingRadius);
    root[qma::FindMediaParam(ParamId(MediaParam::ChromaOn))->draftKey] = out;
}

// ------------------------------------------------------------------ reader

void BDraftClip::update_error_info(const QString& key, const QString& value)
{
    if (m_errors) {
        m_errors->insert(key, value);
    }
}

void BDraftClip::RecordCode(int id, int code) { update_error_info(QString("%1").arg(id), QString::number(code)); }

bool BDraftClip::IsDBVolume(const Json::Value& root)
{
    bool db = false;
    return BDraftJson::Bool(root, "IsDBVolume", db) == Read::Ok && db;
}

QString BDraftClip::GetCapText()
{
    if (!m_clip || !IsCaptionKind(m_clip->GetClipType())) {
        return QString();
    }
    int value = 0;
    long long length = 0;
    const char* text = nullptr;
    if (m_clip->GetMediaParam(kParamCapText, &value, &length, &text) != 0 || !text) {
        return QString();
    }
    return QString::fromUtf8(text);
}

int BDraftClip::fromJson(const std::string& text, QJsonObject& errors)
{
    // The caller's map is used only while the read runs.
    m_errors = &errors;
    struct Forget {
        QJsonObject*& errors;
        ~Forget() { errors = nullptr; }
    } forget{m_errors};
    if (!m_clip) {
        return 1;
    }
    if (text.empty()) {
        return 0;
    }
    Json::Value root;
    std::string parseErrors;
    bool parsed = false;
    try {
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &parseErrors);
    } catch (const std::exception& e) {
        // jsoncpp throws instead of reporting for input nested too deeply.
        parsed = false;
        parseErrors = e.what();
    }
    if (!parsed || !parseErrors.empty() || !root.isObject()) {
        if (parseErrors.empty()) {
            parseErrors = "not a JSON object";
        }
        KLOG_WARN("json parse error {}", parseErrors);
        return 1;
    }

    bool failed = false;
    failed |= FromJsonInt(root) != 0;
    failed |= FromJsonSpeedInfo(root) != 0;
    failed |= FromJsonProperty(root) != 0;
    failed |= FromJsonCutInfo(root) != 0;
    failed |= FromJsonMarkPointInfo(root) != 0;
    failed |= FromJsonParams(root) != 0;
    failed |= FromJsonString(root) != 0;
    failed |= FromJsonPointFVec(root) != 0;
    failed |= FromJsonVideoRect(root) != 0;
    failed |= FromJsonPointF(root) != 0;
    failed |= FromJsonMaskInfo(root) != 0;
    failed |= FromJosnKeyFrameInfo(root) != 0;
    failed |= FromJsonMattingInfo(root) != 0;

    bool freeze = false;
    if (BDraftJson::Bool(root, "FreezeImage", freeze) == Read::Bad) {
        update_error_info("FreezeImage", "failed");
        failed = true;
    }
    m_clip->SetFreezeImage(freeze);
    return failed ? 1 : 0;
}

bool BDraftClip::SectionKept(MediaParam param) const
{
    const MediaParamInfo* row = qma::FindMediaParam(ParamId(param));
    return row && row->draftType == DraftType::Section && KeptFor(*row, m_clip->GetClipType());
}

const Json::Value* BDraftClip::Section(const Json::Value& root, MediaParam param) const
{
    return SectionKept(param) ? BDraftJson::Member(root, qma::FindMediaParam(ParamId(param))->draftKey) : nullptr;
}

namespace {
// The settings of a clip's sound, which a video file keeps in its sound
// stream.
bool IsSoundSetting(MediaParam param)
{
    switch (param) {
    case MediaParam::Volume:
    case MediaParam::FadeIn:
    case MediaParam::FadeOut:
    case MediaParam::Repeat:
    case MediaParam::PitchShift:
    case MediaParam::NoiseLevel:
    case MediaParam::KeyVolume: return true;
    default: return false;
    }
}
}  // namespace

int BDraftClip::ApplyMember(const MediaParamInfo& row, Read read, int absent, const std::function<int()>& set)
{
    switch (read) {
    case Read::Absent: return absent;
    case Read::Bad: RecordCode(row.id(), kBadValue); return kBadValue;
    case Read::Ok: break;
    }
    const int rc = set();
    if (rc == QMA_ERR_STATUS && IsSoundSetting(row.param)) {
        // A video file without a sound stream has nothing to take its sound
        // settings; the engine answers "wrong state" and nothing is lost.
        return 0;
    }
    if (rc != 0) {
        RecordCode(row.id(), rc);
    }
    return rc;
}

int BDraftClip::ReadIntParam(const Json::Value& root, const MediaParamInfo& row)
{
    int32_t value = 0;
    const Read read = BDraftJson::Int32(root, row.draftKey, value);
    return ApplyMember(row, read, 1, [&] { return m_clip->SetMediaParam(row.id(), value, 0, nullptr, true); });
}

int BDraftClip::ReadFloatParam(const Json::Value& root, const MediaParamInfo& row)
{
    float value = 0;
    const Read read = BDraftJson::Float(root, row.draftKey, value);
    return ApplyMember(row, read, 1, [&] { return m_clip->SetMediaParam(row.id(), 0, 0, &value, true); });
}

int BDraftClip::ReadPercentVolume(const Json::Value& root, const MediaParamInfo& row)
{
    // Older drafts kept the volume in percent. A draft without a volume keeps
    // the clip's own (0 dB for a new clip) rather than silencing it.
    int32_t percent = 0;
    const Read read = BDraftJson::Int32(root, row.draftKey, percent);
    return ApplyMember(row, read, 0, [&] {
        float db = percent <= 0 ? -60.f : static_cast<float>(20.0 * std::log10(percent / 100.0));
        return m_clip->SetMediaParam(row.id(), 0, 0, &db, true);
    });
}

int BDraftClip::FromJsonInt(const Json::Value& root) { return ReadIntParam(root, *qma::FindMediaParam(kParamReverse)); }

int BDraftClip::FromJsonParams(const Json::Value& root)
{
    bool failed = false;
    const bool decibels = IsDBVolume(root);
    ForEachMember(m_clip->GetClipType(), {DraftType::Int, DraftType::Float}, [&](const MediaParamInfo& row) {
        int rc = 0;
        if (row.draftType == DraftType::Int) {
            rc = ReadIntParam(root, row);
        } else if (decibels) {
            rc = ReadFloatParam(root, row);
        } else {
            rc = ReadPercentVolume(root, row);  // the volume of drafts without "IsDBVolume"
        }
        failed |= rc != 0;
    });
    return failed ? 1 : 0;
}

int BDraftClip::FromJsonString(const Json::Value& root)
{
    bool failed = false;
    ForEachMember(m_clip->GetClipType(), {DraftType::Text}, [&](const MediaParamInfo& row) {
        std::string text;
        const Read read = BDraftJson::String(root, row.draftKey, text);
        if (read == Read::Ok && row.param == MediaParam::FontFile && BDraftJson::ExistingFile(text).isEmpty()) {
            // A font file that is not on this machine: the caption keeps its
            // current font.
            KLOG_WARN("draft font file not found, kept the current font: {}", text);
            return;
        }
        const int rc = ApplyMember(
            row, read, 0, [&] { return m_clip->SetMediaParam(row.id(), 0, 0, const_cast<char*>(text.c_str()), true); });
        failed |= rc != 0;
    });
    if (IsCaptionKind(m_clip->GetClipType())) {
        if (auto* caption = qobject_cast<BCaptionClip*>(m_clip)) {
            std::string path;
            const Read read = BDraftJson::String(root, "srcFontPath", path);
            if (read == Read::Bad) {
                update_error_info("srcFontPath", "failed");
                failed = true;
            } else if (read == Read::Absent || path.empty()) {
                caption->SetDefaultFontPath(QString());
            } else {
                const QString existing = BDraftJson::ExistingFile(path);
                if (existing.isEmpty()) {
                    KLOG_WARN("draft default font not found, kept the current one: {}", path);
                } else {
                    caption->SetDefaultFontPath(existing);
                }
            }
        }
    }
    return failed ? 1 : 0;
}

int BDraftClip::FromJsonPointFVec(const Json::Value& root)
{
    bool failed = false;
    ForEachMember(m_clip->GetClipType(), {DraftType::Points}, [&](const MediaParamInfo& row) {
        QList<QPointF> points;
        if (ReadPoints(root, row, points) != 0) {
            failed = true;
            return;
        }
        // The engine clip applies them only when there are at least four.
        m_clip->SetVertexRect(points, 0);
    });
    return failed ? 1 : 0;
}

int BDraftClip::ReadPoints(const Json::Value& root, const MediaParamInfo& row, QList<QPointF>& points)
{
    points.clear();
    std::vector<float> values;
    const Read read = BDraftJson::FloatArray(root, row.draftKey, values);
    if (read == Read::Bad) {
        RecordCode(row.id(), kBadValue);
        return kBadValue;
    }
    for (size_t i = 0; i < values.size(); i += 2) {
        const float y = i + 1 < values.size() ? values[i + 1] : 0.f;
        points.append(QPointF(values[i], y));
    }
    return 0;
}

int BDraftClip::FromJsonPointF(const Json::Value& root)
{
    return FirstFailure(m_clip->GetClipType(), DraftType::Pair,
                        [&](const MediaParamInfo& row) { return ReadPairParam(root, row); });
}

int BDraftClip::ReadPairParam(const Json::Value& root, const MediaParamInfo& row)
{
    std::vector<float> values;
    Read read = BDraftJson::FloatArray(root, row.draftKey, values);
    // The engine reads an x and a y: fewer numbers are refused here.
    if (read == Read::Ok && values.size() < 2) {
        read = Read::Bad;
    }
    return ApplyMember(row, read, 0, [&] { return m_clip->SetMediaParam(row.id(), 0, 0, values.data(), true); });
}

int BDraftClip::ReadRect(const Json::Value& root, const MediaParamInfo& row, const char* const keys[4])
{
    const Json::Value* object = BDraftJson::Member(root, row.draftKey);
    if (!object) {
        return 0;  // keeps the clip's rectangle (full frame for a new clip)
    }
    float rect[4] = {0, 0, 1, 1};
    Read read = object->isObject() ? Read::Ok : Read::Bad;
    for (int i = 0; i < 4 && read == Read::Ok; ++i) {
        if (BDraftJson::Float(*object, keys[i], rect[i]) == Read::Bad) {
            read = Read::Bad;
        }
    }
    return ApplyMember(row, read, 0, [&] { return m_clip->SetMediaParam(row.id(), 0, 0, rect, true); });
}

int BDraftClip::FromJsonVideoRect(const Json::Value& root)
{
    return FirstFailure(m_clip->GetClipType(), DraftType::Rect,
                        [&](const MediaParamInfo& row) { return ReadRect(root, row, kRectKeys); });
}

int BDraftClip::FromJsonCutInfo(const Json::Value& root)
{
    return FirstFailure(m_clip->GetClipType(), DraftType::Cut,
                        [&](const MediaParamInfo& row) { return ReadRect(root, row, kCutKeys); });
}

int BDraftClip::FromJsonSpeedInfo(const Json::Value& root)
{
    BSpeedInfo speed;
    speed.speedType = 1;
    speed.speedRate = 1.0;
    bool bad = false;
    const Json::Value* info = BDraftJson::Member(root, "BSpeedInfo");
    if (info && !info->isObject()) {
        bad = true;
    } else if (info) {
        // Members that are absent keep the constant rate 1.0.
        int32_t type = speed.speedType;
        bad |= BDraftJson::Int32(*info, "BSpeedType", type) == Read::Bad;
        bad |= BDraftJson::Double(*info, "speedRate", speed.speedRate) == Read::Bad;
        std::string name;
        bad |= BDraftJson::String(*info, "speedCurveTypeName", name) == Read::Bad;
        speed.speedType = type;
        speed.speedCurveTypeName = QString::fromStdString(name);
        const Json::Value* xs = BDraftJson::Member(*info, "pointListX");
        const Json::Value* ys = BDraftJson::Member(*info, "pointListY");
        if ((xs && !xs->isArray()) || (ys && !ys->isArray())) {
            bad = true;
        } else if (xs) {
            for (Json::ArrayIndex k = 0; k < xs->size(); ++k) {
                float x = 0;
                float y = 0;
                bad |= BDraftJson::ValueFloat((*xs)[k], x) != Read::Ok;
                if (ys && k < ys->size()) {
                    bad |= BDraftJson::ValueFloat((*ys)[k], y) != Read::Ok;
                }
                speed.pointList.append(QPointF(x, y));
            }
        }
        // A rate outside what the editor plays (zero, negative, or so small
        // that the clip's length overflows) is not applied.
        bad |= !(speed.speedRate >= kMinSpeedRate && speed.speedRate <= kMaxSpeedRate);
        bad |= speed.speedType != 1 && speed.speedType != 2;
    }
    if (bad || !m_clip->SetSpeed(speed, true)) {
        update_error_info("speed", "failed");
        return 1;
    }
    return 0;
}

int BDraftClip::FromJsonProperty(const Json::Value& root)
{
    bool bad = false;
    struct Setter {
        const char* key;
        bool isTime;  // within the engine's time range
        std::function<void(long long)> apply;
    };
    BClip* clip = m_clip;
    const Setter setters[] = {
        {"trimOut", true, [clip](long long v) { clip->UpdateTrimOut(v); }},
        {"trimIn", true, [clip](long long v) { clip->UpdateTrimIn(v); }},
        {"inPoint", true, [clip](long long v) { clip->UpdateInPoint(v); }},
        {"outPoint", true, [clip](long long v) { clip->UpdateOutPoint(v); }},
        {"m_id", false, [clip](long long v) { clip->SetId(v); }},
        {"network_font_id", false, [clip](long long v) { clip->SetNetworkFontId(v); }},
        {"font_id", false, [clip](long long v) { clip->SetFontId(v); }},
    };
    for (const Setter& s : setters) {
        int64_t value = 0;
        const Read read = s.isTime ? BDraftJson::Time(root, s.key, value) : BDraftJson::Int64(root, s.key, value);
        if (read == Read::Ok) {
            s.apply(value);
        } else if (read == Read::Bad) {
            update_error_info(s.key, "failed");
            bad = true;
        }
    }
    return bad ? 1 : 0;
}

int BDraftClip::FromJsonMarkPointInfo(const Json::Value& root)
{
    const Json::Value* marks = BDraftJson::Member(root, "MarkPointInfo");
    if (!marks) {
        return 0;
    }
    bool bad = !marks->isArray();
    if (marks->isArray()) {
        for (Json::ArrayIndex i = 0; i < marks->size(); ++i) {
            int64_t key = 0;
            if (BDraftJson::Time((*marks)[i], "key", key) != Read::Ok) {
                bad = true;
                continue;
            }
            m_clip->AddMark(key);
        }
    }
    if (bad) {
        update_error_info("MarkPointInfo", "failed");
    }
    return bad ? 1 : 0;
}

int BDraftClip::FromJsonMaskInfo(const Json::Value& root)
{
    const Json::Value* mask = Section(root, MediaParam::MaskType);
    if (!mask) {
        return 0;
    }
    if (!mask->isObject()) {
        RecordCode(kParamMaskType, kBadValue);
        return kBadValue;
    }
    bool failed = false;
    int32_t type = 0;
    auto readInt = [&](const char* key, int id, int32_t& out) {
        if (BDraftJson::Int32(*mask, key, out) == Read::Bad) {
            RecordCode(id, kBadValue);
            failed = true;
            return false;
        }
        return true;
    };
    auto readFloat = [&](const char* key, int id, float& out) {
        if (BDraftJson::Float(*mask, key, out) == Read::Bad) {
            RecordCode(id, kBadValue);
            failed = true;
            return false;
        }
        return true;
    };
    auto apply = [&](int id, int value, void* data, bool counts) {
        const int rc = m_clip->SetMediaParam(id, value, 0, data, true);
        if (rc != 0 && counts) {
            RecordCode(id, rc);
            failed = true;
        }
    };
    // The mask's setters wait for the engine's drawing thread: a value the
    // clip already has (a clip made anew has no mask) is not set again.
    auto current = [&](int id) {
        int value = 0;
        long long time = 0;
        m_clip->GetMediaParam(id, &value, &time, nullptr);
        return value;
    };
    auto currentPair = [&](int id, float pair[2]) {
        int selector = kMaskSelector;
        long long time = 0;
        pair[0] = pair[1] = 0;
        m_clip->GetMediaParam(id, &selector, &time, pair);
    };
    if (!readInt("maskType", kParamMaskType, type)) {
        return kBadValue;  // nothing sensible can follow without the kind
    }
    if (current(kParamMaskType) != type) {
        apply(kParamMaskType, type, nullptr, true);
    }

    int32_t rotation = 0;
    if (readInt("maskRotation", kParamRotation, rotation)) {
        int selector = kMaskSelector;
        int now = 0;
        long long time = 0;
        m_clip->GetMediaParam(kParamRotation, &now, &time, &selector);
        if (now != rotation) {
            selector = kMaskSelector;
            apply(kParamRotation, rotation, &selector, true);
        }
    }
    int32_t reverse = 0;
    if (readInt("maskReverse", kParamMaskReverse, reverse) && current(kParamMaskReverse) != reverse) {
        apply(kParamMaskReverse, reverse, nullptr, type != 0);
    }
    float centre[2] = {0, 0};
    if (readFloat("maskCenterX", kParamPosition, centre[0]) && readFloat("maskCenterY", kParamPosition, centre[1])) {
        float now[2];
        currentPair(kParamPosition, now);
        if (now[0] != centre[0] || now[1] != centre[1]) {
            apply(kParamPosition, kMaskSelector, centre, true);
        }
    }
    int32_t feather = 0;
    if (readInt("maskFeather", kParamMaskFeather, feather) && current(kParamMaskFeather) != feather) {
        apply(kParamMaskFeather, feather, nullptr, type != 0);
    }
    float scale[2] = {0, 0};
    if (readFloat("maskScaleX", kParamScale, scale[0]) && readFloat("maskScaleY", kParamScale, scale[1])) {
        float now[2];
        currentPair(kParamScale, now);
        if (now[0] != scale[0] || now[1] != scale[1]) {
            apply(kParamScale, kMaskSelector, scale, true);
        }
    }
    if (type == 3) {
        int32_t round = 0;
        if (readInt("maskRoundAngle", kParamMaskRoundAngle, round) && current(kParamMaskRoundAngle) != round) {
            apply(kParamMaskRoundAngle, round, nullptr, true);
        }
    }
    return failed ? 1 : 0;
}

int BDraftClip::FromJosnKeyFrameInfo(const Json::Value& root)
{
    const Json::Value* keys = BDraftJson::Member(root, "keyFrameArray");
    if (!keys) {
        return 0;
    }
    bool failed = !keys->isArray();
    if (keys->isArray()) {
        for (Json::ArrayIndex i = 0; i < keys->size(); ++i) {
            const Json::Value& key = (*keys)[i];
            int32_t id = 0;
            const Json::Value* idValue = BDraftJson::Member(key, "id");
            if (!idValue) {
                failed = true;
                continue;
            }
            if (idValue->isString()) {
                if (!BDraftJson::LeadingHex(idValue->asString(), id)) {
                    failed = true;
                    continue;
                }
            } else if (BDraftJson::ValueInt32(*idValue, id) != Read::Ok) {
                failed = true;
                continue;
            }
            int32_t metaType = 0;
            int64_t time = 0;
            if (BDraftJson::Int32(key, "metaType", metaType) != Read::Ok ||
                BDraftJson::Time(key, "timeStamp", time) != Read::Ok) {
                failed = true;
                continue;
            }
            BKeyValue value;
            bool ok = true;
            if (metaType == kMetaInt) {
                int32_t i = 0;
                ok = BDraftJson::Int32(key, "value", i) == Read::Ok;
                value = i;
            } else if (metaType == kMetaFloat) {
                float f = 0;
                ok = BDraftJson::Float(key, "value", f) == Read::Ok;
                value = f;
            } else if (metaType == kMetaPair) {
                float x = 0;
                float y = 0;
                ok = BDraftJson::Float(key, "pointX", x) == Read::Ok && BDraftJson::Float(key, "pointY", y) == Read::Ok;
                value = std::make_pair(x, y);
            } else {
                continue;  // a value kind this editor does not know
            }
            if (!ok || !m_clip->AddKeyframeInteranal(time, id, value, true)) {
                failed = true;
            }
        }
    }
    if (failed) {
        update_error_info("keyframe", "failed");
    }
    return failed ? 1 : 0;
}

int BDraftClip::FromJsonMattingInfo(const Json::Value& root)
{
    const Json::Value* matting = Section(root, MediaParam::ChromaOn);
    if (!matting) {
        return 0;
    }
    SBMatting m;
    int32_t open = 0;
    // Members that are absent keep the record's initial values.
    double colour = static_cast<double>(m.mattingColor);
    bool bad = !matting->isObject();
    if (!bad) {
        bad |= BDraftJson::Int32(*matting, "mattingOpen", open) == Read::Bad;
        bad |= BDraftJson::Double(*matting, "mattingColor", colour) == Read::Bad;
        bad |= BDraftJson::Float(*matting, "mattingTolerance", m.mattingTolerance) == Read::Bad;
        bad |= BDraftJson::Float(*matting, "mattingSoftness", m.mattingSoftness) == Read::Bad;
        bad |= BDraftJson::Float(*matting, "mattingRadius", m.mattingRadius) == Read::Bad;
        bad |= std::fabs(colour) >= 9223372036854775808.0;
    }
    if (bad) {
        update_error_info("matting", "failed");
        return 1;
    }
    if (open == -1) {
        // Keying never set on the clip: nothing to apply, and the record
        // stays "never set", so the clip writes back what it read.
        return 0;
    }
    const bool on = open == 1;
    bool ok = m_clip->OpenPropMatting(on);
    ok &= m_clip->SetPropMattingColor(static_cast<long long>(colour));
    ok &= m_clip->SetPropMattingTolerance(m.mattingTolerance);
    ok &= m_clip->SetPropMattingSoftness(m.mattingSoftness);
    ok &= m_clip->SetPropMattingRadius(m.mattingRadius);
    ok &= m_clip->OpenPropMatting(on);
    if (!ok && on) {
        update_error_info("matting", "failed");
        return 1;
    }
    return 0;
}
