// Key frames of a timeline clip against the real engine: the editor's tables,
// the engine's key lists behind them and the callbacks to the clip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <utility>
#include <vector>

#include "BClip.h"
#include "BEngineManager.h"
#include "BKeyframeManager.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

constexpr int kRotation = 0x10040;
constexpr int kOpacity = 0x10043;
constexpr int kBrightness = 0x10053;
constexpr int kPosition = 0x10037;
constexpr int kVolume = 0x10301;
constexpr int kRotationKeys = 0x21503;

using Call = std::pair<long long, bool>;

class KeyframeTest : public model_test::TimelineFixture<> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        clip = AddClip(0);
        ASSERT_TRUE(clip->IsValid());
        keys = clip->GetKeyframeManager();
        ASSERT_TRUE(keys);
        BKeyframeCallback callback;
        callback.updateKeyframe = [this](long long t, bool removed) { calls.emplace_back(t, removed); };
        callback.updateButtonStatus = [this](bool reset) { buttons.push_back(reset); };
        keys->RegisterCallback(callback);
    }
    // The engine's rotation keys of a clip, as offsets into the clip.
    static std::vector<long long> EngineRotationKeys(BClip* c)
    {
        std::vector<long long> times;
        EXPECT_TRUE(c->GetKeyTimes(kRotationKeys, times));
        for (long long& t : times) {
            t -= c->GetTrimIn();
        }
        return times;
    }
    static int RotationAt(BClip* c, long long movieTime)
    {
        int degrees = -1;
        c->GetVertexRotation(degrees, movieTime);
        return degrees;
    }

    BClip* clip = nullptr;
    std::shared_ptr<BKeyframeManager> keys;
    std::vector<Call> calls;
    std::vector<bool> buttons;
};

TEST_F(KeyframeTest, AddsLandOnTheFrameGridOncePerFrame)
{
    EXPECT_TRUE(keys->AddKeyframe(1010, kRotation, int32_t(30), true));
    EXPECT_TRUE(keys->AddKeyframe(2016, kRotation, int32_t(60), true));
    EXPECT_FALSE(keys->AddKeyframe(1016, kRotation, int32_t(5), true)) << "1016 is frame 30 again";
    EXPECT_EQ((QList<long long>{1000, 2000}), keys->GetParamTimestamp(kRotation));
    EXPECT_EQ((std::vector<long long>{1000, 2000}), EngineRotationKeys(clip));
    EXPECT_EQ(30, RotationAt(clip, 1000));
    EXPECT_EQ(45, RotationAt(clip, 1500)) << "the engine interpolates between the keys";
    EXPECT_EQ((std::vector<Call>{{1000, false}, {2000, false}}), calls);

    // A second property at a time that has key frames tells nothing new.
    calls.clear();
    EXPECT_TRUE(keys->AddKeyframe(1000, kOpacity, int32_t(80), true));
    EXPECT_TRUE(keys->AddKeyframe(3017, kOpacity, int32_t(50), true));
    EXPECT_EQ((QList<int>{kRotation, kOpacity}), keys->GetParamIDByTime(1000));
    EXPECT_EQ((QList<long long>{1000, 3033}), keys->GetParamTimestamp(kOpacity));
    EXPECT_EQ((std::vector<Call>{{3033, false}}), calls);
}

TEST_F(KeyframeTest, DeletionsReachTheEngineAndReportEmptiedTimes)
{
    ASSERT_TRUE(keys->AddKeyframe(1010, kRotation, int32_t(30), true));
    ASSERT_TRUE(keys->AddKeyframe(2016, kRotation, int32_t(60), true));
    ASSERT_TRUE(keys->AddKeyframe(1000, kOpacity, int32_t(80), true));
    ASSERT_TRUE(keys->AddKeyframe(3000, kOpacity, int32_t(20), true));
    calls.clear();

    EXPECT_FALSE(keys->DeleteKeyframe(1010, kRotation)) << "deletion takes the time as it is";
    EXPECT_FALSE(keys->DeleteKeyframe(2000, kOpacity));

    // Rotation keeps 2000 and the time keeps opacity: nothing to report.
    EXPECT_TRUE(keys->DeleteKeyframe(1000, kRotation));
    EXPECT_EQ(std::vector<long long>{2000}, EngineRotationKeys(clip));
    EXPECT_EQ(QList<long long>{2000}, keys->GetParamTimestamp(kRotation));
    EXPECT_TRUE(calls.empty());

    // Opacity keeps 3000 but the time empties: once.
    EXPECT_TRUE(keys->DeleteKeyframe(1000, kOpacity));
    EXPECT_EQ((std::vector<Call>{{1000, true}}), calls);

    // The parameter and the time empty together: twice.
    calls.clear();
    EXPECT_TRUE(keys->DeleteKeyframe(2000, kRotation));
    EXPECT_EQ((std::vector<Call>{{2000, true}, {2000, true}}), calls);
    EXPECT_FALSE(keys->HasKeyframe(kRotation));
    EXPECT_TRUE(EngineRotationKeys(clip).empty());
    EXPECT_EQ(60, RotationAt(clip, 500)) << "the last key frame's value stays the property's";

    EXPECT_TRUE(keys->DeleteKeyframeByTimestamp(1500));
    EXPECT_TRUE(keys->DeleteKeyframeByParam(kRotation));
    EXPECT_TRUE(buttons.empty());
    EXPECT_TRUE(keys->DeleteKeyframeByTimestamp(3000));
    EXPECT_EQ(std::vector<bool>{false}, buttons);
    EXPECT_TRUE(keys->GetAllKeyframe().isEmpty());
}

TEST_F(KeyframeTest, ValuesOfEachKindRoundTripThroughTheEngine)
{
    clip->SetVertexRotation(45, 0, false);
    ASSERT_TRUE(keys->AddKeyframe(500, kRotation, int32_t(0), true)) << "unset: the current value";
    ASSERT_TRUE(keys->AddKeyframe(1000, kRotation, int32_t(7), true));
    ASSERT_TRUE(keys->AddKeyframe(500, kPosition, std::make_pair(0.25f, -0.5f), true));
    ASSERT_TRUE(keys->AddKeyframe(1000, kVolume, 0.5f, true));

    const BKeyValueMap values = keys->GetAllKeyframeInternal();
    ASSERT_EQ((QList<long long>{500, 1000}), values.keys());
    const QList<QPair<int, BKeyValue>> expected500{{kRotation, BKeyValue(int32_t(45))},
                                                   {kPosition, BKeyValue(std::make_pair(0.25f, -0.5f))}};
    const QList<QPair<int, BKeyValue>> expected1000{{kRotation, BKeyValue(int32_t(7))}, {kVolume, BKeyValue(0.5f)}};
    EXPECT_EQ(expected500, values.value(500));
    EXPECT_EQ(expected1000, values.value(1000));

    // Replacing everything goes through the engine and ends where it began.
    ASSERT_TRUE(keys->DeleteAllKeyframe());
    EXPECT_TRUE(EngineRotationKeys(clip).empty());
    EXPECT_EQ(std::vector<bool>{true}, buttons);
    keys->ResetAllKeyframeInternal(values);
    EXPECT_EQ(values, keys->GetAllKeyframeInternal());
    EXPECT_EQ((std::vector<long long>{500, 1000}), EngineRotationKeys(clip));
}

TEST_F(KeyframeTest, RefusedEngineEditsLeaveTheTablesAlone)
{
    // An audio item has no colour record: the engine refuses its key frames.
    BTrack* audioTrack = timeline->InsertTrack(2);
    BClip* audio = AddClip(0, qma::ClipAudio, audioTrack);
    ASSERT_TRUE(audio->IsValid());
    auto audioKeys = audio->GetKeyframeManager();
    ASSERT_TRUE(audioKeys);
    EXPECT_FALSE(audioKeys->AddKeyframe(1000, kBrightness, int32_t(10), true));
    EXPECT_FALSE(audioKeys->HasKeyframe(kBrightness));
    EXPECT_TRUE(audioKeys->GetAllKeyframe().isEmpty());

    EXPECT_FALSE(keys->AddKeyframe(1000, 0x10046, int32_t(10), true)) << "no key-frame id";
    // The engine takes a filter intensity key silently but keeps no list of
    // them: such a key frame could never be deleted again.
    EXPECT_FALSE(keys->AddKeyframe(1000, 0x10400, int32_t(10), true));
    EXPECT_FALSE(keys->HasKeyframe(0x10400));
    EXPECT_TRUE(calls.empty());

    // A clip whose engine is gone removes nothing and keeps its key frames.
    ASSERT_TRUE(keys->AddKeyframe(1000, kRotation, int32_t(30), true));
    calls.clear();
    timeline->UnInit();
    EXPECT_FALSE(keys->DeleteKeyframe(1000, kRotation));
    EXPECT_FALSE(keys->DeleteAllKeyframe());
    EXPECT_EQ(QList<long long>{1000}, keys->GetParamTimestamp(kRotation));
    EXPECT_EQ(QList<int>{kRotation}, keys->GetParamIDByTime(1000));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(buttons.empty());
}

TEST_F(KeyframeTest, NeighbouringTimesOfOneParameter)
{
    keys->ResetAllUIKeyframe({{1000, {kRotation}}, {2000, {kRotation}}, {3000, {kRotation}}}, {});
    EXPECT_EQ((QList<long long>{1000, 2000, 3000}), keys->GetParamTimestamp(kRotation));
    struct Case {
        long long time, previous, next;
    } cases[] = {{2000, 1000, 3000}, {2500, 2000, 3000}, {1000, -1, 2000},
                 {500, -1, 1000},    {4000, 3000, -1},   {3000, 2000, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.previous, keys->GetParamPreTimestamp(kRotation, c.time)) << c.time;
        EXPECT_EQ(c.next, keys->GetParamNextTimestamp(kRotation, c.time)) << c.time;
    }
    EXPECT_EQ(-1, keys->GetParamPreTimestamp(kOpacity, 2000));
    EXPECT_EQ(-1, keys->GetParamNextTimestamp(kOpacity, 2000));
}

TEST_F(KeyframeTest, SplitHalvesListTheKeyFramesTheEngineGaveThem)
{
    ASSERT_TRUE(keys->AddKeyframe(1010, kRotation, int32_t(30), true));
    ASSERT_TRUE(keys->AddKeyframe(2016, kRotation, int32_t(60), true));
    QPointer<BClip> right = track->SplitClip(clip, 1500);
    ASSERT_TRUE(right);

    // Each half keeps the key frames on its side and one at the cut with
    // the value there, so the animation runs on unchanged.
    const BKeyVariantMap left{{1000, {{kRotation, QVariant(30)}}}, {1500, {{kRotation, QVariant(45)}}}};
    const BKeyVariantMap rightKeys{{0, {{kRotation, QVariant(45)}}}, {500, {{kRotation, QVariant(60)}}}};
    EXPECT_EQ(left, clip->GetAllKeyframe());
    EXPECT_EQ(rightKeys, right->GetAllKeyframe());
    EXPECT_EQ(0, right->GetParamPreTimestamp(kRotation, 500));

    EXPECT_TRUE(right->DeleteKeyframe(500, kRotation));
    EXPECT_EQ(std::vector<long long>{0}, EngineRotationKeys(right));
    EXPECT_EQ((std::vector<long long>{1000, 1500}), EngineRotationKeys(clip)) << "the left half is its own";
}

TEST_F(KeyframeTest, SplitAfterADeletionGivesTheRightHalfItsOneKey)
{
    ASSERT_TRUE(keys->AddKeyframe(1010, kRotation, int32_t(30), true));
    ASSERT_TRUE(keys->AddKeyframe(2016, kRotation, int32_t(60), true));
    ASSERT_TRUE(keys->DeleteKeyframe(1000, kRotation));
    QPointer<BClip> right = track->SplitClip(clip, 1500);
    ASSERT_TRUE(right);
    const BKeyVariantMap rightKeys{{500, {{kRotation, QVariant(60)}}}};
    EXPECT_EQ(rightKeys, right->GetAllKeyframe());
    EXPECT_EQ(std::vector<long long>{500}, EngineRotationKeys(right));
}

TEST_F(KeyframeTest, PanelAddsTakeTheTimelinesPlayPosition)
{
    ASSERT_TRUE(BEngineManager::Register());
    QPointer<BTimeline> current = BEngineManager::Inst()->CurTimeline();
    ASSERT_TRUE(current);
    current->SetCurPos(2016, false);
    ASSERT_TRUE(keys->AddKeyframe(500, kRotation, int32_t(9), false));
    EXPECT_EQ(QList<long long>{500}, keys->GetParamTimestamp(kRotation)) << "the given time names the entry";
    EXPECT_EQ(std::vector<long long>{2000}, EngineRotationKeys(clip));
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a current timeline the given time is used.
    ASSERT_TRUE(keys->AddKeyframe(1000, kRotation, int32_t(9), false));
    EXPECT_EQ((std::vector<long long>{1000, 2000}), EngineRotationKeys(clip));
}

TEST_F(KeyframeTest, ManagerWithoutClipStaysOffTheEngine)
{
    BKeyframeManager lone(nullptr);
    EXPECT_FALSE(lone.AddKeyframe(1000, kRotation, int32_t(5), true));
    lone.ResetAllUIKeyframe({{1000, {kRotation, kOpacity}}, {2000, {kRotation}}}, {});
    EXPECT_EQ((QList<long long>{1000, 2000}), lone.GetParamTimestamp(kRotation));
    EXPECT_EQ(QList<long long>{1000}, lone.GetParamTimestamp(kOpacity));
    lone.RefreshAllKeyframe();
    EXPECT_FALSE(lone.DeleteKeyframe(1000, kRotation));
    EXPECT_TRUE(lone.GetAllKeyframeInternal().isEmpty());

    // Assignment copies the tables, not the clip.
    *keys = lone;
    EXPECT_TRUE(keys->HasKeyframe(QList<int>{kBrightness, kOpacity}));
    keys->RefreshAllKeyframe();
    EXPECT_TRUE(keys->GetAllKeyframe().isEmpty()) << "the engine has none of them";
}

TEST_F(KeyframeTest, AddOnANeighbouringFrameDoesNotOverwriteItsKeyFrame)
{
    // The engine merges key frames within one frame of the clip (33 ms here).
    ASSERT_TRUE(keys->AddKeyframe(1000, kRotation, int32_t(10), true));
    calls.clear();
    EXPECT_FALSE(keys->AddKeyframe(1033, kRotation, int32_t(20), true));
    EXPECT_EQ(std::vector<long long>{1000}, EngineRotationKeys(clip));
    EXPECT_EQ(10, RotationAt(clip, 1000));
    EXPECT_EQ(QList<long long>{1000}, keys->GetParamTimestamp(kRotation));
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(keys->AddKeyframe(1066, kRotation, int32_t(20), true));
    EXPECT_TRUE(keys->AddKeyframe(1033, kOpacity, int32_t(20), true)) << "other properties are apart";
    EXPECT_TRUE(keys->DeleteKeyframe(1066, kRotation));
    EXPECT_EQ(std::vector<long long>{1000}, EngineRotationKeys(clip));
    EXPECT_EQ(10, RotationAt(clip, 1000));
}

}  // namespace
