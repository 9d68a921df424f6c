// The timeline widget's edit buttons: which are usable for the timeline's
// state and selection, and the split permission near a clip's edges.
#include <QAbstractButton>

#include "BClip.h"
#include "TimelineFixture.h"

using namespace timeline_test;

namespace {

class TimelineCommandsTest : public TimelineTest {
protected:
    void SetUp() override
    {
        TimelineTest::SetUp();
        HoldZoom();
    }
    // The names of the enabled buttons among the edit and recording buttons.
    QStringList Enabled()
    {
        widget->updateBtnStateSyn();
        QStringList on;
        for (const char* name : {"btn_del", "btn_splite", "btn_freeze", "btn_upend", "btn_mirror", "btn_mark",
                                 "btn_CaptionIdentify", "btn_recordSound", "btn_recordScreen"}) {
            auto* b = widget->findChild<QAbstractButton*>(QLatin1String(name));
            if (b && b->isEnabled()) {
                on << QLatin1String(name);
            }
        }
        return on;
    }
};

}  // namespace

TEST_F(TimelineCommandsTest, ButtonsFollowTheSelectionAndTheNeedle)
{
    EXPECT_EQ((QStringList{"btn_recordSound", "btn_recordScreen"}), Enabled());

    BClipWidget* clip = list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0, 0, 3000);
    ASSERT_TRUE(clip);
    Settle(50);
    timeline->SetCurPos(1000, true);
    widget->Config()->setAllClipWidgetSelect(false);
    EXPECT_EQ((QStringList{"btn_splite", "btn_mark", "btn_recordSound", "btn_recordScreen"}), Enabled());

    widget->Config()->setClipWidgetListSelected({clip});
    EXPECT_EQ((QStringList{"btn_del", "btn_splite", "btn_freeze", "btn_upend", "btn_mirror", "btn_mark",
                           "btn_CaptionIdentify", "btn_recordSound", "btn_recordScreen"}),
              Enabled());

    // The split permission: at least 30 ms from both edges, nothing on an edge.
    const struct {
        double needle;
        bool permitted;
    } cases[] = {{29, false}, {30, true}, {2970, true}, {2971, false}, {0, false}, {3000, false}};
    for (const auto& c : cases) {
        timeline->SetCurPos(c.needle, false);
        EXPECT_EQ(c.permitted, widget->IsActionPermitted(clip->GetClip())) << c.needle;
    }
}
