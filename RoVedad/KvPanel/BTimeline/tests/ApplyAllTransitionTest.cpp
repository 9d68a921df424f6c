// The transition panel's apply-all through the timeline widget: the source
// transition is copied to every cut after a video or image clip on every
// row, with its length clamped to each new transition's limits.
#include "BClip.h"
#include "BTrack.h"
#include "BTransitionClip.h"
#include "TimelineFixture.h"
#include "clipwidget/BTransitionClipWidget.h"

using namespace timeline_test;

namespace {

class ApplyAllTransitionTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
    }

    BTrackWidget* Row(const QList<std::pair<int, long long>>& clips)
    {
        BTrackWidget* row = list()->InsertTrack(1, BTrackGeneral);
        EXPECT_NE(nullptr, row);
        long long at = 0;
        for (const auto& [kind, length] : clips) {
            const QString path = kind == 2 ? Sound() : Video();
            BClipWidget* w = row ? row->AddClipWidget(Asset(path, kind), at * 0.1, 0, length) : nullptr;
            EXPECT_TRUE(w && w->GetClip() && w->GetClip()->GetInPoint() == at) << "clip at " << at;
            at += length;
        }
        return row;
    }

    // The row's transitions in time order as (cut, length); the cut is the
    // middle of the transition.
    static QList<std::pair<long long, long long>> Transitions(BTrackWidget* row)
    {
        QList<std::pair<long long, long long>> out;
        for (const QPointer<BClip>& c : row->ModelTrack()->GetClips()) {
            if (c && c->Type() == qma::ClipTransition) {
                const long long length = c->GetOutPoint() - c->GetInPoint();
                out.append({c->GetInPoint() + length / 2, length});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static int Blocks(BTrackWidget* row)
    {
        int n = 0;
        for (const QPointer<BClipWidget>& w : row->clipWidgets()) {
            n += qobject_cast<BTransitionClipWidget*>(w.data()) != nullptr;
        }
        return n;
    }
};

TEST_F(ApplyAllTransitionTest, EveryCutAfterAPictureGetsTheTransitionWithinItsLimits)
{
    // Rows from the bottom up: the source's row (two 10 s clips), two 2.4 s
    // clips, three 2.4 s clips with a transition already at the first cut,
    // then a sound followed by a video.
    BTrackWidget* sourceRow = Row({{1, 10000}, {1, 10000}});
    BTrackWidget* two = Row({{1, 2400}, {1, 2400}});
    BTrackWidget* three = Row({{1, 2400}, {1, 2400}, {1, 2400}});
    BTrackWidget* mixed = Row({{2, 3000}, {1, 2400}});
    ASSERT_TRUE(sourceRow && two && three && mixed);

    BAssetInfo fx = Asset(QString(), qma::ClipTransition);
    fx.type = qma::ClipTransition;
    fx.displayName = QStringLiteral("dissolve");
    three->AddClipWidget(fx, 2390 * 0.1);
    sourceRow->AddClipWidget(fx, 9990 * 0.1);
    Settle(50);
    ASSERT_EQ(1, Transitions(three).size());
    QPointer<BTransitionClip> old;
    for (const QPointer<BClip>& c : three->ModelTrack()->GetClips()) {
        if (!old) {
            old = qobject_cast<BTransitionClip*>(c.data());
        }
    }
    QPointer<BTransitionClip> source;
    for (const QPointer<BClip>& c : sourceRow->ModelTrack()->GetClips()) {
        if (!source) {
            source = qobject_cast<BTransitionClip*>(c.data());
        }
    }
    ASSERT_TRUE(source && old);
    source->UpdateDuration(5000);
    const long long length = source->GetTrimOut() - source->GetTrimIn();

    widget->ApplyAllForTransition(QPointer<BClip>(source.data()));
    Settle(250);

    // The source stays where it was, with its length.
    ASSERT_TRUE(source);
    EXPECT_EQ((QList<std::pair<long long, long long>>{{10000, length}}), Transitions(sourceRow));
    // Between two 2.4 s clips a transition may not be as long as the source:
    // it gets its longest.
    const QList<std::pair<long long, long long>> one = Transitions(two);
    ASSERT_EQ(1, one.size());
    EXPECT_NEAR(2400, one[0].first, 1);
    for (const QPointer<BClip>& c : two->ModelTrack()->GetClips()) {
        if (auto* t = qobject_cast<BTransitionClip*>(c.data())) {
            t->RecalculateLimits();
            EXPECT_LT(t->GetDurationLimits().second, length);
            EXPECT_EQ(t->GetDurationLimits().second, one[0].second);
            EXPECT_EQ(QStringLiteral("dissolve"), t->AssetInfo().displayName);
        }
    }
    // Two cuts, none after the last clip; the old transition at the first
    // cut is replaced.
    EXPECT_FALSE(old);
    const QList<std::pair<long long, long long>> cuts = Transitions(three);
    ASSERT_EQ(2, cuts.size());
    EXPECT_NEAR(2400, cuts[0].first, 1);
    EXPECT_NEAR(4800, cuts[1].first, 1);
    EXPECT_EQ(2, Blocks(three));
    // Nothing after the sound.
    EXPECT_TRUE(Transitions(mixed).isEmpty());
    EXPECT_EQ(0, Blocks(mixed));

    // A clip that is not a transition, or none, is ignored.
    widget->ApplyAllForTransition(three->ModelTrack()->GetClips().first());
    widget->ApplyAllForTransition(QPointer<BClip>());
    EXPECT_EQ(2, Transitions(three).size());
}

}  // namespace
