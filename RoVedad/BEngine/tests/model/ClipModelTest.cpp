// The timeline clip and its kinds: ids, the signals of engine clip events,
// speed, fades, marks and the missing-media and caption kinds, against the
// real engine where the engine item matters.
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "BCaptionClip.h"
#include "BClip.h"
#include "BImageClip.h"
#include "BMissClip.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

// Exposes the clip-event entry the engine clip calls.
class ProbeClip : public BClip {
public:
    ProbeClip() : BClip(nullptr, qma::ClipVideo, "probe", nullptr) {}
    using BClip::OnClipEvent;
};

// Records every clip signal by name, in emission order.
QStringList* Record(BClip* clip)
{
    auto* log = new QStringList;
    QObject::connect(clip, &BClip::signalOpacity, [log] { log->append("opacity"); });
    QObject::connect(clip, &BClip::signalZoom, [log] { log->append("zoom"); });
    QObject::connect(clip, &BClip::signalSubttFontName, [log] { log->append("fontName"); });
    QObject::connect(clip, &BClip::signalEffectIntensity, [log] { log->append("effect"); });
    QObject::connect(clip, &BClip::signalFadeIn, [log] { log->append("fadeIn"); });
    QObject::connect(clip, &BClip::signalFadeOut, [log] { log->append("fadeOut"); });
    QObject::connect(clip, &BClip::signalUpend, [log] { log->append("upend"); });
    QObject::connect(clip, &BClip::signalMute, [log] { log->append("mute"); });
    QObject::connect(clip, &BClip::signalSpeed, [log] { log->append("speed"); });
    QObject::connect(clip, &BClip::signalPropMatting, [log] { log->append("matting"); });
    QObject::connect(clip, &BClip::signalMediaParamChanged,
                     [log](int id) { log->append("changed:" + QString::number(id, 16)); });
    return log;
}

// Clips hold a cover picture, which needs the GUI application.
class ClipModel : public ::testing::Test {
protected:
    void SetUp() override { model_test::EnsureEngineApp(); }
};

TEST_F(ClipModel, TenThousandClipsGetStrictlyIncreasingIdsBelowTwoToThe53)
{
    long long last = 0;
    for (int i = 0; i < 10000; ++i) {
        BClip clip(nullptr, qma::ClipVideo, "c", nullptr);
        ASSERT_GT(clip.GetId(), last) << "at clip " << i;
        last = clip.GetId();
    }
    EXPECT_LT(last, 1LL << 53);
}

TEST_F(ClipModel, EngineClipEventsBecomeTheirSignals)
{
    struct Case {
        qma::ClipEvent event;
        int param;
        QStringList expected;
    } cases[] = {
        {qma::EventMediaParam, 0x10043, {"opacity", "changed:10043"}},
        {qma::EventMediaParam, 0x10038, {"zoom", "changed:10038"}},
        {qma::EventMediaParam, 0x10105, {"fontName", "changed:10105"}},
        {qma::EventMediaParam, 0x10501, {"effect", "changed:10501"}},
        {qma::EventMediaParam, 0x10304, {"changed:10304"}},  // no signal of its own
        {qma::EventUpend, 0x10043, {"upend"}},               // the parameter is ignored
        {qma::EventMute, 0, {"mute"}},
        {qma::EventSpeed, 0, {"speed"}},
        {qma::EventPropMatting, 0, {"matting"}},
        {qma::EventMovieParam, 0x10043, {}},
        {static_cast<qma::ClipEvent>(77), 0x10043, {}},
    };
    ProbeClip clip;
    std::unique_ptr<QStringList> log(Record(&clip));
    for (const Case& c : cases) {
        log->clear();
        clip.OnClipEvent(c.event, c.param);
        EXPECT_EQ(c.expected, *log) << "event " << c.event << " param " << std::hex << c.param;
    }
}

TEST_F(ClipModel, MediaParameterWriteRaisesOpacityThenChanged)
{
    // The engine clip raises the event from its own write, also without an item.
    ProbeClip clip;
    std::unique_ptr<QStringList> log(Record(&clip));
    clip.SetMediaParam(0x10043, 50, 0, nullptr, true);
    EXPECT_EQ((QStringList{"opacity", "changed:10043"}), *log);
    log->clear();
    clip.SetMovieParam(0x10043, 50, 0, nullptr);
    EXPECT_TRUE(log->isEmpty());
}

TEST_F(ClipModel, EditorSideStateWithoutEngine)
{
    ProbeClip clip;
    EXPECT_FALSE(clip.Data("selected").isValid());
    clip.SetData("selected", true);
    EXPECT_TRUE(clip.Data("selected").toBool());

    // Fewer than four corners from the engine: no corners at all.
    EXPECT_TRUE(clip.GetVertexRect(0).isEmpty());
    EXPECT_TRUE(clip.GetUnCropRect(0).isEmpty());

    int marks = 0;
    QObject::connect(&clip, &BClip::sigAddMark, [&] { ++marks; });
    clip.AddMark(100);
    clip.AddMark(100);
    EXPECT_EQ(2, marks);
    EXPECT_EQ(QSet<long long>{100}, clip.GetMarkSet());

    // A refused speed is reported as a failure, and the record is kept.
    BSpeedInfo speed;
    speed.speedRate = 2.0;
    EXPECT_FALSE(clip.SetSpeed(speed, true));
    EXPECT_EQ(2.0, clip.SpeedInfo().speedRate);
    EXPECT_TRUE(clip.SetSpeed(speed, false));

    EXPECT_EQ(BClip::VariantType(typeid(int32_t)), int(QMetaType::Int));
    EXPECT_EQ(BClip::VariantType(typeid(float)), int(QMetaType::Double));
    EXPECT_EQ(BClip::VariantType(typeid(std::pair<float, float>)), int(QMetaType::QPointF));
    EXPECT_EQ(BClip::VariantType(typeid(double)), 0);
    EXPECT_EQ(std::string("{}"), BClip(nullptr, qma::ClipTransition, "t", nullptr).toJson());
}

TEST_F(ClipModel, TransitionsHaveNoKeyFrameManager)
{
    BClip transition(nullptr, qma::ClipTransition, "t", nullptr);
    EXPECT_EQ(nullptr, transition.GetKeyframeManager());
    EXPECT_FALSE(transition.HasKeyframe(0x10040));
    EXPECT_EQ(-1, transition.GetParamNextTimestamp(0x10040, 0));
    EXPECT_TRUE(transition.GetAllKeyframe().isEmpty());
    EXPECT_FALSE(transition.AddKeyframe(0, 0x10040, 5, true));
    EXPECT_EQ((QPair<int64_t, int64_t>(0, 0)), transition.GetDurationLimits());

    ProbeClip video;
    EXPECT_NE(nullptr, video.GetKeyframeManager());
}

TEST_F(ClipModel, KindsCloneOnlyWhatTheyOwn)
{
    BClip plain(nullptr, qma::ClipVideo, "v", nullptr);
    plain.SetFontId(7);
    plain.SetNetworkFontId(8);
    SBMatting matting;
    matting.mattingOpen = 1;
    matting.mattingColor = 0xFF0000;
    plain.SetMattingInfo(matting);

    BCaptionClip caption(nullptr, qma::ClipText, "t", nullptr);
    caption.SetDefaultFontPath("/fonts/a.ttf");
    caption.SetDefaultFontID(3);
    caption.Clone(&plain);
    EXPECT_EQ(7, caption.FontId());
    EXPECT_EQ(8, caption.NetworkFontId());
    EXPECT_EQ(0xFF0000, caption.MattingInfo().mattingColor);
    EXPECT_EQ(QString("/fonts/a.ttf"), caption.GetDefaultFontPath());
    EXPECT_EQ(3, caption.GetDefaultFontID());

    BCaptionClip other(nullptr, qma::ClipText, "t2", nullptr);
    other.Clone(&caption);
    EXPECT_EQ(QString("/fonts/a.ttf"), other.GetDefaultFontPath());
    EXPECT_EQ(3, other.GetDefaultFontID());

    BMissClip miss(nullptr, qma::ClipMissing, "m", nullptr);
    miss.SetOriginClipType(qma::ClipVideo);
    miss.SetOriginDuration(4200);
    miss.SetOriginSrcFile("/gone.mp4");
    miss.Clone(&plain);
    EXPECT_EQ(int(qma::ClipVideo), miss.OriginClipType());
    EXPECT_EQ(4200, miss.OriginDuration());
    EXPECT_EQ(QString("/gone.mp4"), miss.OriginSrcFile());

    BMissClip copy(nullptr, qma::ClipMissing, "m2", nullptr);
    copy.Clone(&miss);
    EXPECT_EQ(int(qma::ClipVideo), copy.property("originClipType").toInt());
    EXPECT_EQ(4200, copy.property("originDuration").toLongLong());
    EXPECT_EQ(QString("/gone.mp4"), copy.property("originSrcFile").toString());
}

TEST_F(ClipModel, MissingClipTakesTransitionsLikeTheClipItStandsFor)
{
    struct Case {
        int origin;
        bool switchable;
    } cases[] = {{qma::ClipVideo, true}, {qma::ClipPicture, true}, {qma::ClipAudio, false}, {qma::ClipText, false}};
    for (const Case& c : cases) {
        BMissClip miss(nullptr, qma::ClipMissing, "m", nullptr);
        miss.SetOriginClipType(c.origin);
        EXPECT_EQ(c.switchable, miss.CanBeSwitched()) << "origin kind " << c.origin;
    }
    BClip video(nullptr, qma::ClipVideo, "v", nullptr);
    BImageClip picture(nullptr, qma::ClipPicture, "p", nullptr);
    BImageClip sticker(nullptr, qma::ClipSticker, "s", nullptr);
    EXPECT_TRUE(video.CanBeSwitched());
    EXPECT_TRUE(picture.CanBeSwitched());
    EXPECT_FALSE(sticker.CanBeSwitched());
}

TEST_F(ClipModel, TypeChecksAnswerToEveryBase)
{
    BMissClip miss(nullptr, qma::ClipMissing, "m", nullptr);
    QObject* object = &miss;
    EXPECT_EQ(static_cast<void*>(&miss), object->qt_metacast("BMissClip"));
    EXPECT_EQ(static_cast<void*>(static_cast<BClip*>(&miss)), object->qt_metacast("BClip"));
    EXPECT_EQ(static_cast<void*>(static_cast<qma::QmClip*>(&miss)), object->qt_metacast("qma::QmClip"));
}

// Clips on real engine items of a 10 s video.
class ClipEngineTest : public model_test::TimelineFixture<> {
protected:
    template <class T = BClip>
    T* Make(long long at, qma::QmClipType type = qma::ClipVideo)
    {
        void* item = track->qma::QmTrack::InsertClip(model_test::Clip().c_str(), "clip", type, at);
        if (!item) {
            return nullptr;
        }
        auto* clip = new T(item, type, "clip", track);
        clips.emplace_back(clip);
        return clip;
    }
    int Param(BClip* clip, int id)
    {
        int value = 0;
        clip->GetMediaParam(id, &value, nullptr, nullptr);
        return value;
    }
};

TEST_F(ClipEngineTest, WrapsTheEngineItem)
{
    BClip* clip = Make(0);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->IsInnerDataUsable());
    EXPECT_TRUE(clip->IsClip(clip->Item()));
    EXPECT_FALSE(clip->IsClip(nullptr));
    EXPECT_EQ(QString::fromStdString(model_test::Clip()), clip->GetFileNamePath());
    EXPECT_EQ(QString("clip"), clip->GetName());
    EXPECT_NEAR(10000, clip->SpeedInfo().speedDuration, 50);
    EXPECT_EQ(clip->GetDuration(), clip->property("duration").toLongLong());
    EXPECT_EQ(clip->GetId(), clip->property("m_id").toLongLong());
    ASSERT_EQ(1, track->GetClips().size());
    EXPECT_EQ(clip, track->GetClips().first().data());
}

TEST_F(ClipEngineTest, SetSpeedAnswersTrueWhenTheEngineTakesIt)
{
    BClip* clip = Make(0);
    ASSERT_NE(nullptr, clip);
    BSpeedInfo speed;
    speed.speedRate = 2.0;
    EXPECT_TRUE(clip->SetSpeed(speed, true));
    EXPECT_TRUE(clip->IsSpeeded());
    EXPECT_NEAR(5000, clip->GetVisibleDuration(), 50);
    EXPECT_NEAR(clip->GetVisibleDuration() * 2.0, clip->SpeedDuration(), 1e-6);
}

TEST_F(ClipEngineTest, FadesAreFittedIntoTheVisibleDuration)
{
    struct Case {
        long long visible;
        int fadeIn, fadeOut;
        int wantIn, wantOut;
    } cases[] = {
        {1000, 800, 600, 500, 500},
        {600, 800, 100, 500, 100},
        {1000, 200, 300, 200, 300},
    };
    // The engine keeps fades on audio items.
    for (const Case& c : cases) {
        BClip* clip = Make(0, qma::ClipAudio);
        ASSERT_NE(nullptr, clip);
        clip->UpdateTrimOut(clip->GetTrimIn() + c.visible);
        ASSERT_EQ(c.visible, clip->GetVisibleDuration());
        ASSERT_EQ(0, clip->SetMediaParam(0x10302, c.fadeIn, 0, nullptr));
        ASSERT_EQ(0, clip->SetMediaParam(0x10303, c.fadeOut, 0, nullptr));
        clip->UpdateFadeDuration();
        EXPECT_EQ(c.wantIn, Param(clip, 0x10302)) << c.visible << " " << c.fadeIn << "/" << c.fadeOut;
        EXPECT_EQ(c.wantOut, Param(clip, 0x10303)) << c.visible << " " << c.fadeIn << "/" << c.fadeOut;
        clips.clear();
    }
}

TEST_F(ClipEngineTest, MarksOutsideTheTrimGoButTheBordersStay)
{
    BClip* clip = Make(0);
    ASSERT_NE(nullptr, clip);
    clip->UpdateTrimIn(1000);
    clip->UpdateTrimOut(4000);
    clip->SetMarkSet({999, 1000, 2500, 4000, 4001});
    clip->RemoveOverBorderMark();
    EXPECT_EQ((QSet<long long>{1000, 2500, 4000}), clip->GetMarkSet());
}

TEST_F(ClipEngineTest, MissingClipKeepsItsOriginDurationWhenTrimmed)
{
    auto* miss = Make<BMissClip>(0, qma::ClipMissing);
    ASSERT_NE(nullptr, miss);
    miss->SetOriginDuration(7000);
    miss->UpdateTrimOut(miss->GetTrimIn() + 2000);
    EXPECT_EQ(7000, miss->GetDuration());
    auto* picture = Make<BImageClip>(20000, qma::ClipPicture);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(picture->GetTrimOut() - picture->GetTrimIn(), picture->GetDuration());
}

}  // namespace

namespace {

TEST_F(ClipModel, CaptionTextIsKeptAndAnnounced)
{
    BCaptionClip caption(nullptr, qma::ClipText, "t", nullptr);
    EXPECT_TRUE(caption.GetText().isEmpty());
    QList<int> changed;
    QObject::connect(&caption, &BClip::signalMediaParamChanged, [&](int id) { changed << id; });
    const QString text = QString::fromUtf8("Grüße, 字幕 ✓");
    caption.SetText(text);
    EXPECT_EQ(text, caption.GetText());
    EXPECT_EQ(text, caption.AssetInfo().content);
    EXPECT_EQ(QList<int>{0x10104}, changed);
}

TEST_F(ClipEngineTest, ChangeParentMovesTheClipOnlyFromATrackParent)
{
    BTrack* other = timeline->InsertTrack(2);
    BClip* loose = Make(0);
    ASSERT_NE(nullptr, loose);
    loose->ChangeParent(other);  // no track parent: nothing happens
    EXPECT_EQ(track->Index(), loose->GetTrackIndex());

    void* item = track->qma::QmTrack::InsertClip(model_test::Clip().c_str(), "owned", qma::ClipVideo, 20000);
    ASSERT_NE(nullptr, item);
    auto* owned = new BClip(item, qma::ClipVideo, "owned", track, track);
    owned->ChangeParent(nullptr);
    EXPECT_EQ(track, owned->parent());
    owned->ChangeParent(other);
    EXPECT_EQ(other, owned->parent());
    // The editor's registration moves; the engine item stays where it is.
    EXPECT_EQ(other, owned->Track());
    EXPECT_EQ(owned, (*other)[owned->Item()]);
    EXPECT_EQ(nullptr, (*track)[owned->Item()]);
    delete owned;
}

TEST_F(ClipEngineTest, ReversingMovesMarksWithTheTrim)
{
    BClip* clip = Make(0);
    ASSERT_NE(nullptr, clip);
    clip->UpdateTrimIn(1000);
    clip->UpdateTrimOut(4000);
    clip->SetMarkSet({1500, 3000});
    int changes = 0;
    QObject::connect(clip, &BClip::sigUnpendChange, [&] { ++changes; });
    const long long before = clip->GetTrimIn();
    clip->Upend(true, false);
    const long long shift = clip->GetTrimIn() - before;
    EXPECT_EQ(1, changes);
    EXPECT_EQ((QSet<long long>{1500 + shift, 3000 + shift}), clip->GetMarkSet());
}

TEST_F(ClipEngineTest, KeyFrameValuesAreReadFromTheEngineOnTheFrameGrid)
{
    BClip* clip = Make(0);
    ASSERT_NE(nullptr, clip);
    clip->GetKeyframeManager()->ResetAllUIKeyframe({{10, {0x10037, 0x10040}}, {2000, {0x10301}}}, {});
    const BKeyVariantMap values = clip->GetAllKeyframe();
    ASSERT_EQ((QList<long long>{10, 2000}), values.keys());
    ASSERT_EQ(2, values[10].size());
    EXPECT_EQ(0x10037, values[10][0].first);
    EXPECT_EQ(int(QMetaType::QPointF), values[10][0].second.userType());
    EXPECT_EQ(0x10040, values[10][1].first);
    EXPECT_EQ(int(QMetaType::Int), values[10][1].second.userType());
    EXPECT_EQ(int(QMetaType::Float), values[2000][0].second.userType());
}

}  // namespace
