// Clip widgets: order, selection by id, move record, resources, and the
// rendered timeline for review.
#include "TimelineFixture.h"

#include "BClip.h"
#include "BTimeLineRuler.h"
#include "BTimelineMovingInfoManager.h"
#include "BTimelineSingle.h"
#include "BTrack.h"

using namespace timeline_test;

TEST_F(TimelineTest, SortingDropsDeadEntriesAndOrdersByTrackThenTime)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BTrackWidget* upper = list()->InsertTrack(1, BTrackGeneral);
    QPointer<BClipWidget> a = main->AddClipWidget(Asset(Video(), 1), 0);
    QPointer<BClipWidget> b = main->AddClipWidget(Asset(Video(), 1), 1000);
    QPointer<BClipWidget> c = upper->AddClipWidget(Asset(Video(), 1), 500);
    QPointer<BClipWidget> dead = upper->AddClipWidget(Asset(Video(), 1), 5000);
    ASSERT_TRUE(a && b && c && dead);
    delete dead.data();

    QList<QPointer<BClipWidget>> list{b, dead, c, QPointer<BClipWidget>(), a};
    BClipWidget::SortList2(list);  // track ascending
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(c, list[0]);
    EXPECT_EQ(a, list[1]);
    EXPECT_EQ(b, list[2]);
    list = {a, dead, b, c};
    BClipWidget::SortList(list);  // track descending
    ASSERT_EQ(3, list.size());
    EXPECT_EQ(a, list[0]);
    EXPECT_EQ(b, list[1]);
    EXPECT_EQ(c, list[2]);
}

TEST_F(TimelineTest, SelectionByIdUsesAllSixtyFourBits)
{
    BClipWidget* w = list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0);
    ASSERT_NE(nullptr, w);
    const long long id = (1LL << 40) + 7;
    w->GetClip()->SetId(id);
    const QSet<long long> truncated{static_cast<long long>(static_cast<int>(id))};
    w->SetSelected(&truncated);
    EXPECT_FALSE(w->GetSelected());
    const QSet<long long> exact{id};
    w->SetSelected(&exact);
    EXPECT_TRUE(w->GetSelected());
    EXPECT_EQ(w, list()->FindClipById(id));
}

TEST_F(TimelineTest, MoveRecordMarksWidgetsWhileItLives)
{
    QPointer<BClipWidget> a = list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0);
    QPointer<BClipWidget> b = list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 1000);
    ASSERT_TRUE(a && b);
    BTimelineMovingInfoManager* moving = list()->bTimelineMovingInfoManager();
    ASSERT_NE(nullptr, moving);
    moving->startMoving({b, a, QPointer<BClipWidget>()}, QPoint(12, 3));
    EXPECT_EQ(2, moving->infoList().size());
    EXPECT_TRUE(a->GetIsMoving() && b->GetIsMoving());
    EXPECT_EQ(a, moving->leftClipWidget());
    // A moving widget is not hit by time.
    EXPECT_EQ(nullptr, list()->MiddleTrackWidget()->GetClipWidgetByTimeStamp(5000));
    moving->clear();
    EXPECT_TRUE(moving->isEmpty());
    EXPECT_FALSE(a->GetIsMoving() || b->GetIsMoving());
    EXPECT_EQ(QPoint(12, 3), moving->startPos());
    EXPECT_EQ(a, list()->MiddleTrackWidget()->GetClipWidgetByTimeStamp(5000));
}

TEST_F(TimelineTest, ResourcesAndPools)
{
    BTimelineSingle* single = BTimelineSingle::instance();
    ASSERT_NE(nullptr, single);
    EXPECT_FALSE(single->EmptyMidTrackIcon()->isNull());
    const QPixmap* tall = single->ClipLeftTrimHandle(58);
    EXPECT_EQ(tall, single->ClipLeftTrimHandle(58));  // made once
    EXPECT_FALSE(single->ClipRightTrimHandle(40)->isNull());
    struct {
        int hardware, threads;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 4}};
    for (auto c : cases) {
        EXPECT_EQ(c.threads, BTimelineSingle::PoolThreadsFor(c.hardware)) << c.hardware;
    }
    EXPECT_EQ(single->threadPool(0), single->threadPool(0));
    EXPECT_NE(single->threadPool(0), single->threadPool(1));
}

TEST_F(TimelineTest, RendersTheTimelineForReview)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), 0));
    ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), 1000));
    BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
    ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), 2), 300));
    BAssetInfo filter;
    filter.type = qma::ClipFilter;
    filter.displayName = "filter";
    filter.duration = 3000;
    BTrackWidget* effects = list()->InsertTrack(1, BTrackGeneral);
    effects->AddClipWidget(filter, 100);
    widget->ruler()->AddMark(2000);
    widget->Config()->setClipWidgetListSelected({main->clipWidgets().first()});
    Settle(300);
    const QImage picture = widget->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(kivotest::ArtifactDir("timeline") + "/timeline-spine.png"));

    // The empty main track shows its hint.
    list()->resetTracks();
    Settle(100);
    EXPECT_TRUE(widget->grab().toImage().save(kivotest::ArtifactDir("timeline") + "/timeline-empty.png"));
}
