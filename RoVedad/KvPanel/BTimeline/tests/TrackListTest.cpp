// Track rows and clip widgets on the real engine: placing an asset, row
// heights, numbering, selection announcements.
#include "TimelineFixture.h"

#include <QSignalSpy>

#include "BClip.h"
#include "BMiddleTrackWidget.h"
#include "BTrack.h"

using namespace timeline_test;

TEST_F(TimelineTest, AddsVideoAtPixelAndPlacesItsWidget)
{
    // A general row that is not the main track.
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(nullptr, general);
    ASSERT_NE(nullptr, general->ModelTrack());
    BClipWidget* clip = general->AddClipWidget(Asset(Video(), 1), 300);
    ASSERT_NE(nullptr, clip);
    ASSERT_TRUE(clip->GetClip());
    EXPECT_EQ(3000, clip->GetClip()->GetInPoint());
    Settle();
    EXPECT_EQ(66, general->property("trackHeight").toInt());
    // The first clip sets the zoom to the full view.
    const double z = timeline->GetCurPixPerMsecond();
    const int x = static_cast<int>(qRound64(3000 * z));
    EXPECT_EQ(QRect(x, 4, static_cast<int>(qRound64(13000 * z)) - x + 1, 58), clip->geometry());

    BTrackWidget* audio = list()->InsertTrack(3, BTrackAudio);
    ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), 2), 0));
    Settle();
    EXPECT_EQ(32, audio->property("trackHeight").toInt());
    EXPECT_EQ(32, list()->item(audio->Index())->sizeHint().height());

    list()->InsertTrack(2, BTrackAudio);
    for (int r = 1; r < list()->count() - 1; ++r) {
        ASSERT_NE(nullptr, row(r)) << r;
        EXPECT_EQ(r, row(r)->Index()) << r;
    }
}

TEST_F(TimelineTest, SelectingTheSameSetTwiceAnnouncesOnce)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = main->AddClipWidget(Asset(Video(), 1), 0);
    BClipWidget* b = main->AddClipWidget(Asset(Video(), 1), 1000);
    ASSERT_TRUE(a && b);
    QSignalSpy spy(timeline.data(), &BTimeline::sigSelectClipChange);
    widget->Config()->setClipWidgetListSelected({a, b});
    widget->Config()->setClipWidgetListSelected({a, b});
    EXPECT_EQ(1, spy.count());
    widget->Config()->setClipWidgetListSelected({a});
    EXPECT_EQ(2, spy.count());
}

TEST_F(TimelineTest, EmptyRowsGoButTheMainTrackStays)
{
    BTrackWidget* extra = list()->InsertTrack(2, BTrackGeneral);
    BClipWidget* clip = extra->AddClipWidget(Asset(Video(), 1), 0);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(4, list()->count());
    delete clip;
    Settle();
    EXPECT_EQ(3, list()->count());
    EXPECT_NE(nullptr, list()->MiddleTrackWidget());
    EXPECT_TRUE(list()->IsEmpty());
}

TEST_F(TimelineTest, MagnetPacksTheMainTrackAndPlaceholdersFollowTheSwitch)
{
    BMiddleTrackWidget* main = list()->MainTrack();
    ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), 0));
    ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), 1500));
    Settle();
    QList<long long> ins;
    for (const QPointer<BClip>& c : main->clips()) {
        ins << c->GetInPoint();
    }
    // The second clip follows the first without a gap.
    ASSERT_EQ(2, ins.size());
    EXPECT_LE(std::abs(ins[1] - main->clips()[0]->GetOutPoint()), 1) << ins[1];

    // Magnet off: nothing packs, a gap stays, no placeholder remains.
    widget->magnetSwitch()->setChecked(false);
    EXPECT_EQ(0, main->AlignLeft(0));
    for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
        EXPECT_TRUE(!w || w->Type() != qma::ClipBlack);
    }
}

TEST_F(TimelineTest, RefusedTransitionTellsWhy)
{
    BAssetInfo transition;
    transition.type = qma::ClipTransition;
    transition.itemName = "fade";
    transition.duration = 500;
    BTrackWidget* general = list()->InsertTrack(1, BTrackGeneral);
    EXPECT_EQ(nullptr, general->AddClipWidget(transition, 100));
    QStringList shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("CKvReminderWidget")) {
            for (QLabel* label : top->findChildren<QLabel*>()) {
                shown << label->text();
            }
        }
    }
    EXPECT_TRUE(shown.contains("You can only add transitions for more than two videos!"))
        << shown.join("|").toStdString();
}
