// The tool mode as the rest of the editor sets it: the timeline widget's
// SetMode (the select and split shortcuts) goes through the toolbar's
// selector and back into the widget, which switches the split flag and the
// track list's cursor.
#include <QSignalSpy>

#include "BTimeLineWidgetButton.h"
#include "TimelineFixture.h"

using namespace timeline_test;

namespace {

using ToolModeTest = TimelineTest;

TEST_F(ToolModeTest, SetModeSwitchesSplitFlagAndCursor)
{
    QSignalSpy modes(widget->arrowButton(), &BTimeLineWidgetCombobox::signalModeChange);
    QSignalSpy flag(widget->Config(), &BTimelineWidgetConfig::splitModeChanged);

    widget->SetMode(1);
    EXPECT_TRUE(widget->Config()->splitMode());
    EXPECT_EQ(Qt::BitmapCursor, list()->cursor().shape());

    // Values other than 0 and 1 change nothing.
    widget->SetMode(2);
    widget->SetMode(-1);
    EXPECT_TRUE(widget->Config()->splitMode());
    EXPECT_EQ(Qt::BitmapCursor, list()->cursor().shape());

    widget->SetMode(0);
    EXPECT_FALSE(widget->Config()->splitMode());
    EXPECT_EQ(Qt::ArrowCursor, list()->cursor().shape());

    ASSERT_EQ(2, modes.count());
    EXPECT_EQ(1, modes.at(0).at(0).toInt());
    EXPECT_EQ(0, modes.at(1).at(0).toInt());
    EXPECT_EQ(2, flag.count());
}

}  // namespace
