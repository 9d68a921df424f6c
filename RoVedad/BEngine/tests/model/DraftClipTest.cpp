// The per-clip draft JSON against the real engine: what a clip writes comes
// back on a fresh clip, old volume units convert, and drafts from outside
// (wrong types, short arrays, missing members) are refused member by member
// without a crash.
#include <gtest/gtest.h>

#include <json/json.h>

#include <QFile>
#include <QProcess>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QJsonObject>
#include <iterator>
#include <QSet>
#include <cmath>
#include <memory>
#include <random>

#include "BCaptionClip.h"
#include "BClip.h"
#include "BDraftClip.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"
#include "QmParams.h"

namespace {

using qma::DraftType;
using qma::MediaParam;
using qma::MediaParamInfo;

constexpr int kVolume = qma::ParamId(MediaParam::Volume);
constexpr int kCrop = qma::ParamId(MediaParam::Crop);
constexpr int kVideoRect = qma::ParamId(MediaParam::VideoRect);
constexpr int kOpacity = qma::ParamId(MediaParam::Opacity);
constexpr int kRotation = qma::ParamId(MediaParam::Rotation);
constexpr int kPosition = qma::ParamId(MediaParam::Position);
constexpr int kScale = qma::ParamId(MediaParam::Scale);

using model_test::ParseJson;

std::string Write(const Json::Value& v)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

// A second timeline, for what a clip's draft gives on another one.
struct OtherTimeline : model_test::Project<> {
    OtherTimeline() { ok = Open(); }
    bool ok = false;
};

float Volume(BClip* clip)
{
    int v = 0;
    long long t = 0;
    float db = 123.f;
    clip->GetMediaParam(kVolume, &v, &t, &db);
    return db;
}

int IntParam(BClip* clip, int id)
{
    int v = 0;
    long long t = 0;
    clip->GetMediaParam(id, &v, &t, nullptr);
    return v;
}

std::vector<float> Rect(BClip* clip, int id)
{
    float r[4] = {-1, -1, -1, -1};
    int v = 0;
    long long t = 0;
    clip->GetMediaParam(id, &v, &t, r);
    return {r[0], r[1], r[2], r[3]};
}

class DraftClipTest : public model_test::TimelineFixture<> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        clip = AddClip();
        ASSERT_TRUE(clip->IsValid());
    }
    BClip* clip = nullptr;
};

// The clip's JSON without what differs between two clips of one file on
// two timelines: the id and the paths.
Json::Value WithoutIdsAndPaths(const std::string& text)
{
    Json::Value v = ParseJson(text);
    v.removeMember("m_id");
    v.removeMember("fileNamePath");
    v["AssetInfo"].removeMember("srcPath");
    return v;
}

TEST_F(DraftClipTest, ClipSurvivesWriteAndReadOnAFreshTimeline)
{
    // Speed first: it changes the clip's length, the rest is placed in it.
    BSpeedInfo speed;
    speed.speedRate = 2.0;
    ASSERT_TRUE(clip->SetSpeed(speed, true));
    ASSERT_EQ(0, clip->UpdateTrimIn(1000));
    ASSERT_EQ(0, clip->UpdateTrimOut(7000));
    const QList<std::pair<int, int>> ints = {
        {kOpacity, 60}, {kRotation, 30}, {0x10302, 500}, {0x10303, 700}, {0x10041, 1}};
    for (const auto& p : ints) {
        clip->SetMediaParam(p.first, p.second, 0, nullptr, true);
    }
    float volume = -6.f;
    clip->SetMediaParam(kVolume, 0, 0, &volume, true);
    float crop[4] = {0.1f, 0.2f, 0.9f, 0.8f};
    clip->SetMediaParam(kCrop, 0, 0, crop, true);
    float position[2] = {0.25f, -0.5f};
    clip->SetMediaParam(kPosition, 0, 0, position, true);
    SBMatting matting;
    matting.mattingOpen = 1;
    matting.mattingColor = 0x0000FF;
    matting.mattingTolerance = 0.4f;
    clip->SetMattingInfo(matting);
    clip->AddMark(1500);
    clip->AddMark(2500);
    clip->SetFreezeImage(true);
    clip->SetFontId(7);
    ASSERT_TRUE(clip->AddKeyframe(0, kPosition, QPointF(0.1, 0.2), true));
    ASSERT_TRUE(clip->AddKeyframe(1000, kPosition, QPointF(0.3, -0.4), true));
    ASSERT_TRUE(clip->AddKeyframe(0, kScale, QPointF(1.5, 1.5), true));
    ASSERT_TRUE(clip->AddKeyframe(2000, kScale, QPointF(0.5, 0.75), true));
    ASSERT_TRUE(clip->AddKeyframe(500, kVolume, QVariant(-3.0), true));
    const std::string written = clip->toJson();
    const Json::Value keys = ParseJson(written)["keyFrameArray"];
    ASSERT_EQ(5u, keys.size()) << written;
    for (Json::ArrayIndex i = 1; i < keys.size(); ++i) {
        EXPECT_LE(keys[i - 1]["timeStamp"].asInt64(), keys[i]["timeStamp"].asInt64());
    }

    OtherTimeline fresh;
    ASSERT_TRUE(fresh.ok);
    BClip* copy = fresh.AddClip();
    QJsonObject errors;
    EXPECT_EQ(0, copy->fromJson(written, errors));
    EXPECT_TRUE(errors.isEmpty()) << QJsonDocument(errors).toJson().toStdString();
    EXPECT_EQ(WithoutIdsAndPaths(written), WithoutIdsAndPaths(copy->toJson())) << written << "\n----\n"
                                                                               << copy->toJson();
    EXPECT_EQ(clip->GetId(), copy->GetId());  // the saved id comes back
    EXPECT_EQ(2.0, copy->SpeedInfo().speedRate);
    EXPECT_EQ((QSet<long long>{1500, 2500}), copy->GetMarkSet());
    EXPECT_EQ(1, copy->MattingInfo().mattingOpen);
    EXPECT_EQ((QList<long long>{0, 1000}), copy->GetParamTimestamp(kPosition));
    EXPECT_EQ((QList<long long>{500}), copy->GetParamTimestamp(kVolume));
}

// Whether a clip of this kind keeps the row under its own member (sections
// are written and read by their own code, tested above).
bool KeptAsMember(const MediaParamInfo& row, qma::QmClipType kind)
{
    if (row.draftType == DraftType::None || row.draftType == DraftType::Section) {
        return false;
    }
    const bool caption = kind == qma::ClipText || kind == qma::ClipSubtitle;
    switch (row.draftClips) {
    case qma::DraftClips::All: return true;
    case qma::DraftClips::Picture: return kind == qma::ClipVideo || kind == qma::ClipPicture || kind == qma::ClipColor;
    case qma::DraftClips::Caption: return caption;
    case qma::DraftClips::NotCaption: return !caption;
    }
    return false;
}

// Gives the clip a value of the row that a new clip does not have.
void SetOtherValue(BClip* clip, BClip* fresh, const MediaParamInfo& row)
{
    float rect[4] = {0.1f, 0.2f, 0.9f, 0.8f};
    float pair[2] = {0.25f, 0.5f};
    float volume = -6.f;
    switch (row.draftType) {
    case DraftType::Int: {
        const int now = IntParam(fresh, row.id());
        clip->SetMediaParam(row.id(), now == 0 ? 1 : 0, 0, nullptr, true);
        break;
    }
    case DraftType::Float: clip->SetMediaParam(row.id(), 0, 0, &volume, true); break;
    case DraftType::Pair: clip->SetMediaParam(row.id(), 0, 0, pair, true); break;
    case DraftType::Rect:
    case DraftType::Cut: clip->SetMediaParam(row.id(), 0, 0, rect, true); break;
    case DraftType::Double: {
        // The constant speed is the clip's own speed record; the member is a copy.
        BSpeedInfo speed;
        speed.speedRate = 2.0;
        clip->SetSpeed(speed, true);
        break;
    }
    case DraftType::Int64:
        // Copies of the trims and the in point, which the clip sets itself.
        if (row.param == MediaParam::MediaPos) {
            clip->UpdateTrimIn(1000);
        } else if (row.param == MediaParam::MediaEnd) {
            clip->UpdateTrimOut(4000);
        } else {
            clip->UpdateInPoint(2000);
        }
        break;
    default: break;  // corner points follow position and scale
    }
}

// Every member the table gives a clip kind is written, nothing named like a
// parameter is written that the table does not list, and every value that
// the clip's engine item holds comes back on a fresh clip.
TEST_F(DraftClipTest, EveryParameterMemberOfTheTableIsWrittenAndReadBack)
{
    for (qma::QmClipType kind : {qma::ClipVideo, qma::ClipAudio}) {
        SCOPED_TRACE(kind);
        BClip* source = AddClip(0, kind);
        BClip* fresh = AddClip(20000, kind);
        ASSERT_TRUE(source->IsValid() && fresh->IsValid());
        const int itemKind = qma::EngineItemType(kind);
        std::vector<const MediaParamInfo*> answered;
        for (const MediaParamInfo& row : qma::kMediaParams) {
            // Reversal renders a reversed copy of the clip: its member is
            // the plain integer reader, covered by the other rows.
            if (KeptAsMember(row, kind) && row.answeredBy(itemKind) && row.param != MediaParam::Upend) {
                answered.push_back(&row);
                SetOtherValue(source, fresh, row);
            }
        }
        const std::string text = source->toJson();
        const Json::Value written = ParseJson(text);
        const Json::Value initial = ParseJson(fresh->toJson());
        for (const MediaParamInfo& row : qma::kMediaParams) {
            if (KeptAsMember(row, kind) && row.draftType != DraftType::Text) {
                EXPECT_TRUE(written.isMember(row.draftKey)) << row.name;
            } else if (row.draftKey && row.draftType != DraftType::Section) {
                EXPECT_FALSE(written.isMember(row.draftKey)) << row.name;
            }
        }
        for (const std::string& member : written.getMemberNames()) {
            if (member.find_first_not_of("0123456789abcdef") == std::string::npos) {
                const MediaParamInfo* row = qma::FindMediaParam(static_cast<int>(std::stoul(member, nullptr, 16)));
                ASSERT_NE(row, nullptr) << member;
                EXPECT_EQ(BDraftClip::ToHex(row->id()), row->draftKey) << member;
            }
        }

        OtherTimeline other;
        ASSERT_TRUE(other.ok);
        BClip* copy = other.AddClip(0, kind);
        QJsonObject errors;
        EXPECT_EQ(0, copy->fromJson(text, errors));
        EXPECT_TRUE(errors.isEmpty()) << QJsonDocument(errors).toJson().toStdString();
        const Json::Value read = ParseJson(copy->toJson());
        for (const MediaParamInfo* row : answered) {
            EXPECT_EQ(read[row->draftKey], written[row->draftKey]) << row->name;
            if (row->draftType != DraftType::Points) {
                EXPECT_NE(written[row->draftKey], initial[row->draftKey]) << row->name << " was not changed";
            }
        }
    }
}

TEST_F(DraftClipTest, KeyFrameIdAsNumberOrAsHexStringNamesTheSameParameter)
{
    for (const char* id : {"65591", "\"10037\""}) {
        BClip* target = AddClip();
        Json::Value draft = ParseJson(target->toJson());
        draft["keyFrameArray"] = ParseJson(std::string(R"([{"id": )") + id +
                                           R"(, "metaType": 26, "timeStamp": 1000, "pointX": 0.5, "pointY": -0.5}])");
        QJsonObject errors;
        EXPECT_EQ(0, target->fromJson(Write(draft), errors)) << id;
        EXPECT_EQ((QList<long long>{1000}), target->GetParamTimestamp(kPosition)) << id;
    }
}

TEST_F(DraftClipTest, VolumeOfDraftsWithoutTheDecibelFlag)
{
    Json::Value draft = ParseJson(clip->toJson());
    draft.removeMember("IsDBVolume");
    struct Case {
        Json::Value percent;  // null: member absent
        float db;
    };
    const Case cases[] = {
        {100, 0.f}, {50, -6.0206f}, {200, 6.0206f}, {0, -60.f}, {-5, -60.f}, {Json::Value(), -60.f},
    };
    for (const Case& c : cases) {
        draft.removeMember("10301");
        if (!c.percent.isNull()) {
            draft["10301"] = c.percent;
        }
        QJsonObject errors;
        clip->fromJson(Write(draft), errors);
        // An absent volume keeps the clip's own: -60 from the case before.
        EXPECT_NEAR(c.db, Volume(clip), 1e-3) << Write(c.percent);
        EXPECT_FALSE(errors.contains("66305"));
    }
}

TEST_F(DraftClipTest, AbsentRectanglesKeepTheFullFrame)
{
    Json::Value draft = ParseJson(clip->toJson());
    draft.removeMember("cutInfo");
    draft.removeMember("10033");
    QJsonObject errors;
    EXPECT_EQ(0, clip->fromJson(Write(draft), errors));
    const std::vector<float> full{0, 0, 1, 1};
    EXPECT_EQ(full, Rect(clip, kCrop));
    EXPECT_EQ(full, Rect(clip, kVideoRect));

    // Members missing inside the object read as the full frame too.
    draft["cutInfo"] = ParseJson(R"({"left": 0.5})");
    EXPECT_EQ(0, clip->fromJson(Write(draft), errors));
    EXPECT_EQ((std::vector<float>{0.5f, 0, 1, 1}), Rect(clip, kCrop));
}

TEST_F(DraftClipTest, MissingIntegerParameterFailsWithoutAnEntry)
{
    Json::Value draft = ParseJson(clip->toJson());
    draft.removeMember("10043");
    draft["10041"] = 1;
    QJsonObject errors;
    EXPECT_EQ(1, clip->fromJson(Write(draft), errors));
    EXPECT_TRUE(errors.isEmpty()) << QJsonDocument(errors).toJson().toStdString();
    EXPECT_EQ(1, IntParam(clip, 0x10041));
}

TEST_F(DraftClipTest, WrongTypesAndShortArraysAreRecordedNotThrown)
{
    const std::string base = clip->toJson();
    struct Case {
        const char* member;
        const char* value;  // JSON text
        const char* entry;  // expected error map key
    };
    const Case cases[] = {
        {"10043", R"("sixty")", "65603"},
        {"10043", "4294967296", "65603"},
        {"10301", "[1]", "66305"},
        {"10037", "[0.5]", "65591"},
        {"10038", R"({"x": 1})", "65592"},
        {"10035", R"([1, "2", 3])", "65589"},
        {"10033", "[0, 0, 1, 1]", "65587"},
        {"cutInfo", R"({"left": "0"})", "65599"},
        {"10081", "12", "65665"},
        {"BSpeedInfo", R"({"speedRate": "fast"})", "speed"},
        {"BSpeedInfo", R"({"speedRate": 0})", "speed"},
        {"BSpeedInfo", R"({"pointListX": [1, 2], "pointListY": 3})", "speed"},
        {"MarkPointInfo", R"([{"key": "x"}])", "MarkPointInfo"},
        {"MarkPointInfo", R"({"key": 5})", "MarkPointInfo"},
        {"keyFrameArray", R"([{"id": {}, "metaType": 2, "timeStamp": 0, "value": 1}])", "keyframe"},
        {"keyFrameArray", R"([7])", "keyframe"},
        {"maskInfo", R"({"maskType": "round"})", "65653"},
        {"mattingInfo", "5", "matting"},
        {"trimIn", R"("0")", "trimIn"},
        {"FreezeImage", "[]", "FreezeImage"},
    };
    for (const Case& c : cases) {
        Json::Value draft = ParseJson(base);
        draft[c.member] = ParseJson(c.value);
        QJsonObject errors;
        EXPECT_EQ(1, clip->fromJson(Write(draft), errors)) << c.member << " = " << c.value;
        EXPECT_TRUE(errors.contains(c.entry))
            << c.member << " = " << c.value << ": " << QJsonDocument(errors).toJson().toStdString();
    }
    // A speed the draft gets wrong leaves the clip's speed alone.
    EXPECT_EQ(1.0, clip->SpeedInfo().speedRate);
}

// Times beyond what a timeline reaches (+/-2^40 ms) would overflow the
// engine's time sums: they are recorded and never reach the clip.
TEST_F(DraftClipTest, TimesBeyondTheRangeAreRecordedAndNotApplied)
{
    clip->AddMark(500);
    const std::string base = clip->toJson();
    const long long in = clip->GetInPoint(), out = clip->GetOutPoint();
    const long long trimIn = clip->GetTrimIn(), trimOut = clip->GetTrimOut();
    const auto marks = clip->GetMarkSet();
    struct Case {
        const char* member;
        std::string value;  // JSON text with %1 for the time
        const char* entry;
    };
    const Case cases[] = {
        {"trimIn", "%1", "trimIn"},
        {"trimOut", "%1", "trimOut"},
        {"inPoint", "%1", "inPoint"},
        {"outPoint", "%1", "outPoint"},
        {"MarkPointInfo", R"([{"key": %1}])", "MarkPointInfo"},
        {"keyFrameArray", R"([{"id": 65603, "metaType": 2, "timeStamp": %1, "value": 50}])", "keyframe"},
    };
    for (const char* time : {"1099511627777", "-1099511627777", "9223372036854775807", "-9223372036854775808"}) {
        for (const Case& c : cases) {
            Json::Value draft = ParseJson(base);
            draft[c.member] = ParseJson(QString::fromStdString(c.value).arg(time).toStdString());
            QJsonObject errors;
            EXPECT_EQ(1, clip->fromJson(Write(draft), errors)) << c.member << " = " << time;
            EXPECT_TRUE(errors.contains(c.entry))
                << c.member << " = " << time << ": " << QJsonDocument(errors).toJson().toStdString();
            EXPECT_EQ(in, clip->GetInPoint()) << c.member << " = " << time;
            EXPECT_EQ(out, clip->GetOutPoint()) << c.member << " = " << time;
            EXPECT_EQ(trimIn, clip->GetTrimIn()) << c.member << " = " << time;
            EXPECT_EQ(trimOut, clip->GetTrimOut()) << c.member << " = " << time;
            EXPECT_EQ(marks, clip->GetMarkSet()) << c.member << " = " << time;
        }
    }
}

TEST_F(DraftClipTest, SpeedMembersThatAreAbsentKeepTheNormalRate)
{
    Json::Value draft = ParseJson(clip->toJson());
    draft["BSpeedInfo"] = Json::Value(Json::objectValue);
    QJsonObject errors;
    EXPECT_EQ(0, clip->fromJson(Write(draft), errors));
    EXPECT_EQ(1.0, clip->SpeedInfo().speedRate);
    EXPECT_EQ(1, clip->SpeedInfo().speedType);
}

TEST_F(DraftClipTest, UnparsableTextIsRefusedAndEmptyTextChangesNothing)
{
    QJsonObject errors;
    EXPECT_EQ(0, clip->fromJson("", errors));
    EXPECT_EQ(1, clip->fromJson("{\"10043\": ", errors));
    EXPECT_EQ(1, clip->fromJson("[1, 2]", errors));
    // Nesting deep enough that jsoncpp gives up by throwing.
    EXPECT_EQ(1, clip->fromJson(std::string(5000, '[') + std::string(5000, ']'), errors));
    EXPECT_TRUE(errors.isEmpty());
}

TEST(DraftClipCaption, DefaultFontIsTakenOnlyFromAnExistingFile)
{
    model_test::EnsureEngineApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString font = dir.path() + "/font.ttf";
    QFile file(font);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    BCaptionClip caption(nullptr, qma::ClipText, "caption", nullptr);
    caption.SetDefaultFontPath("/kept.ttf");
    struct Case {
        Json::Value path;  // null: member absent
        QString after;
    };
    const Case cases[] = {
        {Json::Value("/no/such/font.ttf"), "/kept.ttf"},
        {Json::Value(dir.path().toStdString()), "/kept.ttf"},  // a folder
        {Json::Value(font.toStdString()), font},
        {Json::Value(), QString()},
    };
    for (const Case& c : cases) {
        Json::Value draft(Json::objectValue);
        if (!c.path.isNull()) {
            draft["srcFontPath"] = c.path;
        }
        QJsonObject errors;
        caption.fromJson(Write(draft), errors);
        EXPECT_EQ(c.after, caption.GetDefaultFontPath()) << Write(c.path);
    }
}

// Replaces, removes or shortens one member somewhere in v.
void Mutate(Json::Value& v, std::mt19937& rng)
{
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    Json::Value* node = &v;
    // Walk down a few levels into objects and arrays.
    for (int depth = 0; depth < 3; ++depth) {
        if (node->isObject() && !node->empty() && pick(3) != 0) {
            const auto names = node->getMemberNames();
            Json::Value& child = (*node)[names[pick(names.size())]];
            if (!child.isObject() && !child.isArray()) {
                break;
            }
            node = &child;
        } else if (node->isArray() && !node->empty() && pick(3) != 0) {
            node = &(*node)[static_cast<Json::ArrayIndex>(pick(node->size()))];
        } else {
            break;
        }
    }
    static const char* const replacements[] = {
        "null",
        "true",
        "\"x\"",
        "\"10037\"",
        "0",
        "-1",
        "2147483648",
        "-9223372036854775808",
        "18446744073709551615",
        "1e308",
        "-1e308",
        "0.5",
        "[]",
        "[1]",
        "[\"a\", 1]",
        "{}",
        "{\"key\": []}",
    };
    if (node->isObject() && !node->empty()) {
        const auto names = node->getMemberNames();
        const std::string& name = names[pick(names.size())];
        if (pick(4) == 0) {
            node->removeMember(name);
        } else {
            (*node)[name] = ParseJson(replacements[pick(std::size(replacements))]);
        }
    } else if (node->isArray() && !node->empty()) {
        if (pick(2) == 0) {
            node->resize(static_cast<Json::ArrayIndex>(pick(node->size())));
        } else {
            (*node)[static_cast<Json::ArrayIndex>(pick(node->size()))] =
                ParseJson(replacements[pick(std::size(replacements))]);
        }
    } else {
        *node = ParseJson(replacements[pick(std::size(replacements))]);
    }
}

// How many mutated drafts the crash test reads. Every read makes a few
// dozen engine calls, some of them round trips to the canvas worker, so the
// normal run reads a few hundred; the sanitizer run sets
// KIVO_DRAFT_FUZZ_RUNS=10000.
int FuzzRuns()
{
    const QByteArray runs = qgetenv("KIVO_DRAFT_FUZZ_RUNS");
    bool ok = false;
    const int n = runs.toInt(&ok);
    return ok && n > 0 ? n : 200;
}

TEST_F(DraftClipTest, MutatedDraftsAreReadWithoutACrash)
{
    // Away from the cursor, so that geometry changes ask for no new frame.
    ASSERT_EQ(0, clip->UpdateInPoint(20000));
    // A draft with something in every section.
    clip->AddMark(1000);
    SBMatting matting;
    matting.mattingOpen = 1;
    clip->SetMattingInfo(matting);
    Json::Value base = ParseJson(clip->toJson());
    base["keyFrameArray"] = ParseJson(R"([{"id": "10037", "metaType": 26, "timeStamp": 0, "pointX": 0, "pointY": 0},
        {"id": 65603, "metaType": 2, "timeStamp": 33, "value": 50}])");
    std::mt19937 rng(1234);
    int failures = 0;
    const int runs = FuzzRuns();
    for (int i = 0; i < runs; ++i) {
        Json::Value draft = base;
        const int mutations = 1 + static_cast<int>(rng() % 3);
        for (int m = 0; m < mutations; ++m) {
            Mutate(draft, rng);
        }
        QJsonObject errors;
        const int result = clip->fromJson(Write(draft), errors);
        ASSERT_TRUE(result == 0 || result == 1);
        failures += result;
    }
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(clip->IsValid());
}

}  // namespace

// The export hides overlays (opacity 0) for its run and remembers their
// opacity on the clip: a draft saved meanwhile stores the remembered value,
// and once the clip is shown again its own.
TEST_F(DraftClipTest, ClipHiddenByTheExportIsSavedWithItsOwnOpacity)
{
    const std::string key = BDraftClip::ToHex(kOpacity);
    clip->SetMediaParam(kOpacity, 60, 0, nullptr, true);
    clip->setProperty(BClip::kOpacityBeforeExport, 60);
    clip->SetMediaParam(kOpacity, 0, 0, nullptr, true);
    ASSERT_EQ(0, IntParam(clip, kOpacity));
    EXPECT_EQ(60, ParseJson(clip->toJson())[key].asInt());
    EXPECT_EQ(60, BDraftClip(clip).toJsonObject().value(QString::fromStdString(key)).toInt());

    clip->setProperty(BClip::kOpacityBeforeExport, QVariant());
    clip->SetMediaParam(kOpacity, 45, 0, nullptr, true);
    EXPECT_EQ(45, ParseJson(clip->toJson())[key].asInt());
}

TEST_F(DraftClipTest, SilentVideoReadsBackWithoutRefusedSoundSettings)
{
    // A video file without a sound stream: its draft still holds the sound
    // settings, which the engine has nowhere to put. Reading it back is not a
    // damaged draft.
    QTemporaryDir dir;
    const QString path = dir.filePath("silent.mp4");
    ASSERT_EQ(0, QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                              "testsrc2=size=160x90:rate=30:duration=1", "-c:v", "libx264",
                                              "-preset", "ultrafast", "-pix_fmt", "yuv420p", path}));
    BClip silent(path.toUtf8().constData(), qma::ClipVideo, 0, "silent", track);
    ASSERT_TRUE(silent.IsValid());
    BClip copy(path.toUtf8().constData(), qma::ClipVideo, 2000, "copy", track);
    ASSERT_TRUE(copy.IsValid());
    QJsonObject errors;
    EXPECT_EQ(0, copy.fromJson(silent.toJson(), errors));
    EXPECT_TRUE(errors.isEmpty()) << QJsonDocument(errors).toJson().toStdString();

    // A refusal of anything else is still recorded.
    Json::Value draft = ParseJson(silent.toJson());
    draft[BDraftClip::ToHex(kOpacity)] = "not a number";
    EXPECT_EQ(1, copy.fromJson(Write(draft), errors));
    EXPECT_FALSE(errors.isEmpty());
}
