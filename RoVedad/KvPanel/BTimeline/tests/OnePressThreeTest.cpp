// One-press-three asks for a timeline of at least 30 s.
#include "TimelineFixture.h"

#include "BClip.h"
#include "trackrules/BTrackRulesDelegate.h"

using namespace timeline_test;

namespace {

class OnePressThreeTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
    }
};

TEST_F(OnePressThreeTest, NeedsThirtySecondsOfTimeline)
{
    BTrackWidget* track = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(nullptr, track);
    QPointer<BClip> last;
    for (long long at : {0LL, 10000LL, 20000LL}) {
        BClipWidget* w = track->AddClipWidget(Asset(Video(), 1), at * 0.1, 0, 10000);
        ASSERT_NE(nullptr, w);
        last = w->GetClip();
    }
    BAssetInfo three = Asset(Video(), qma::ClipThreeSeries);
    three.type = qma::ClipThreeSeries;
    const struct {
        long long end;
        float ratio;
        const char* message;
    } cases[] = {
        {29999, 16.0f / 9.0f, "Only video with duration over 30s can add one-press-three"},
        {30000, 16.0f / 9.0f, ""},
        {30000, 9.0f / 16.0f, "One-press-three can be added only for horizontal video"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(timeline->SetPreviewSize(c.ratio, 360));
        last->UpdateTrimOut(last->GetTrimIn() + c.end - 20000);
        ASSERT_EQ(c.end, timeline->GetDuration());
        QString message;
        EXPECT_EQ(QString(c.message).isEmpty(), list()->RulesDelegate()->checkAssetToAdd(three, message)) << c.end;
        EXPECT_EQ(QString(c.message), message) << c.end;
    }
}

}  // namespace
