// The main track's mute button in the left control column follows the main
// track's row as rows are added above it and taken away again.
#include <QPushButton>

#include "BMiddleTrackWidget.h"
#include "BTrackWidget.h"
#include "TimelineFixture.h"

using namespace timeline_test;

namespace {

using MainTrackButtonTest = TimelineTest;

// The vertical centre of the main track's row (its widget fills the row).
int MainRowCentre(BTrackListWidget* list)
{
    const QRect rect = list->MiddleTrackWidget()->geometry();
    return rect.top() + rect.height() / 2;
}

}  // namespace

TEST_F(MainTrackButtonTest, MuteButtonStaysBesideTheMainTrack)
{
    QPushButton* mute = widget->muteButton();
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    Settle(200);
    const auto besideMain = [&] {
        return mute->y() == MainRowCentre(list()) - mute->height() / 2 && mute->x() == 80 / 2 - mute->width() / 2;
    };
    EXPECT_TRUE(Pump(besideMain, 2000)) << mute->y() << " vs row centre " << MainRowCentre(list());

    const int before = mute->y();
    BTrackWidget* above = list()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(nullptr, above);
    ASSERT_NE(nullptr, above->AddClipWidget(Asset(Video(), 1), 0));
    EXPECT_TRUE(Pump([&] { return besideMain() && mute->y() > before; }, 2000))
        << mute->y() << " vs row centre " << MainRowCentre(list());

    // The row above goes; the button goes back up with the main track.
    const int below = mute->y();
    list()->RemoveTrackItem(above);
    EXPECT_TRUE(Pump([&] { return besideMain() && mute->y() < below; }, 2000))
        << mute->y() << " vs row centre " << MainRowCentre(list());
}
