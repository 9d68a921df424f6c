// The overlay's hover needle and the split tool's cut line snap onto the
// clip edges in reach, as the snapping switch says, and painting them
// announces no snap point.
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "BClip.h"
#include "BTimelineWidgetPainterHelper.h"
#include "BTrackWidget.h"
#include "TimelineFixture.h"

using namespace timeline_test;

namespace {

class HoverSnapTest : public TimelineTest {
protected:
    // A 10 s video on the main track and a 3 s sound from 5 s to 8 s on a
    // row above, needle at 0, at 0.1 px per ms.
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
        ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
        BTrackWidget* row = list()->InsertTrack(1, BTrackAudio);
        ASSERT_NE(nullptr, row);
        sound = row->AddClipWidget(Asset(Sound(), 2), 500);
        ASSERT_NE(nullptr, sound);
        ASSERT_EQ(5000, sound->GetClip()->GetInPoint());
        timeline->SetCurPos(0, false);
        widget->scrollArea()->horizontalScrollBar()->setValue(0);
        widget->Config()->sethoverNeedleSwitch(true);
        Settle(100);
    }
    // The time the overlay drew its hover needle (or cut line) at, with the
    // pointer at time t.
    long long DrawnAt(long long t)
    {
        emit list()->signalHoverNeedlePointChange(t);
        QImage overlay(widget->painterHelper()->size(), QImage::Format_ARGB32);
        overlay.fill(Qt::transparent);
        widget->painterHelper()->render(&overlay);
        return widget->painterHelper()->hoverNeedlePoint();
    }

    BClipWidget* sound = nullptr;
};

}  // namespace

TEST_F(HoverSnapTest, HoverNeedleSnapsOntoEdgesInReach)
{
    QSignalSpy announced(list(), &BTrackListWidget::signalAdsorptionPointChange);
    struct Case {
        bool snapping;
        long long pointer;
        long long drawn;
    } cases[] = {
        {true, 5100, 5000},   // the sound's in point, 100 ms away (reach 160 ms)
        {true, 7900, 8000},   // its out point
        {true, 5300, 5300},   // nothing in reach
        {false, 5100, 5100},  // snapping off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        widget->Config()->setAdsorb(c.snapping);
        EXPECT_EQ(c.drawn, DrawnAt(c.pointer));
    }
    EXPECT_EQ(0, announced.count());
}

TEST_F(HoverSnapTest, SplitToolCutLineSnapsToo)
{
    widget->Config()->setAdsorb(true);
    widget->Config()->setSplitMode(true);
    sound->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_EQ(5000, DrawnAt(5120));
    EXPECT_EQ(6000, DrawnAt(6000));
    sound->setAttribute(Qt::WA_UnderMouse, false);
}
