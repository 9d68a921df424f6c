// The track list's pointer handling on the real engine: selection by click,
// modifier and rubber band, the needle, the split tool, moves of the
// selection with their undo step, and the frame grid of the pixel helpers.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include "BClip.h"
#include "BFrameGrid.h"
#include "BMiddleTrackWidget.h"
#include "BTimelineMovingInfoManager.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "KvShortCutManager.h"
#include "CKvMenu.h"
#include "MagnetOffFixture.h"

using namespace timeline_test;

namespace {

class TrackPointerTest : public MagnetOffTest {
protected:
    // A point on a row at a time, in the list's viewport.
    QPoint At(BTrackWidget* track, double ms) const
    {
        return QPoint(int(ms * 0.1), list()->trackWidgetPos(track).y() + track->height() / 2);
    }

    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* port = list()->viewport();
        QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(port, &event);
    }
    void Click(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, mods);
        Send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Press at from, move in steps to to, release there.
    void Drag(QPoint from, QPoint to, int steps = 4)
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i) {
            Send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        }
        Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    QList<BClipWidget*> Selected() const
    {
        QList<BClipWidget*> out;
        for (const QPointer<BClipWidget>& w : list()->GetSelectClipWidgets()) {
            if (w) {
                out.append(w);
            }
        }
        return out;
    }
    int Steps() const { return helper()->History().size(); }
    // The multi-select modifier of the active shortcut scheme.
    static Qt::KeyboardModifiers MultiSelect()
    {
        for (Qt::KeyboardModifiers m :
             {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::KeyboardModifiers(Qt::MetaModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
            if (KvShortCutManager::Instance()->CheckConstShortcutModifiers(m, KvShortCutManager::MultipleSelect)) {
                return m;
            }
        }
        return Qt::ControlModifier;
    }
};

}  // namespace

TEST(FrameGridPixels, SnapAndSplitTimesFollowTheThirtyFrameGrid)
{
    const struct {
        double x, pxPerMs;
        int snapped;
        long long frameMs;
    } cases[] = {
        {100.2, 0.135, 99, 733},                    // 4.5 px a frame: 22 frames
        {100, 0.1, 100, 1000},                      // 30 frames
        {100, 0.07, 100, 1433},                     // 1428.57 ms is nearest frame 43
        {0, 0.1, 0, 0},          {1.6, 0.1, 0, 0},  // under half a frame (1.67 px)
        {1.7, 0.1, 3, 33},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.snapped, BFrameGrid::SnapPx(c.x, c.pxPerMs)) << c.x << " @ " << c.pxPerMs;
        EXPECT_EQ(c.frameMs, BFrameGrid::PixelToFrameMs(c.x, c.pxPerMs)) << c.x << " @ " << c.pxPerMs;
    }
}

TEST_F(TrackPointerTest, ClicksModifierAndRubberBandSelect)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = Add(main, 0);
    BClipWidget* b = Add(main, 2000);
    BClipWidget* c = Add(main, 4000);
    ASSERT_TRUE(a && b && c);
    Settle(50);
    widget->Config()->setAllClipWidgetSelect(false);
    int changes = 0;
    QObject::connect(timeline, &BTimeline::sigSelectClipChange, widget.get(), [&] { ++changes; });

    // A rubber band from empty space below the clips over the first two.
    const QPoint below(2500 * 0.1, list()->trackWidgetPos(main).y() + main->height() + 4);
    Drag(QPoint(1, below.y()), QPoint(int(2500 * 0.1), At(main, 0).y()));
    EXPECT_EQ((QList<BClipWidget*>{a, b}), Selected());
    EXPECT_EQ(1, changes);

    // The modifier toggles one clip and leaves the others.
    Click(At(main, 4500), MultiSelect());
    EXPECT_EQ((QList<BClipWidget*>{a, b, c}), Selected());
    Click(At(main, 500), MultiSelect());
    EXPECT_EQ((QList<BClipWidget*>{b, c}), Selected());

    // A plain click on one of several keeps them at the press and reduces
    // the selection at the release.
    Send(QEvent::MouseButtonPress, At(main, 2500), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ((QList<BClipWidget*>{b, c}), Selected());
    Send(QEvent::MouseButtonRelease, At(main, 2500), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ((QList<BClipWidget*>{b}), Selected());

    // A press on empty space deselects; its release moves the needle to the
    // release x on the frame grid (hover line off).
    widget->Config()->setHoverNeedleVisiable(false);
    const int before = changes;
    Click(At(main, 3517));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(before + 1, changes);
    EXPECT_NEAR(3500, timeline->GetCurPos(), 1);
}

TEST_F(TrackPointerTest, SplitToolCutsWhereClickedOnTheFrameGrid)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* clip = Add(main, 0, 3000);
    ASSERT_TRUE(clip);
    Settle(50);
    widget->Config()->setSplitMode(true);
    const int steps = Steps();

    Click(QPoint(100, At(main, 0).y()));  // 0.1 px/ms: 1000 ms
    ASSERT_EQ(2, main->clipWidgets().size());
    EXPECT_EQ(1000, clip->GetClip()->GetOutPoint());
    BClipWidget* right = main->clipWidgets().last();
    EXPECT_EQ(1000, right->GetClip()->GetInPoint());
    EXPECT_EQ(3000, right->GetClip()->GetOutPoint());
    EXPECT_EQ((QList<BClipWidget*>{right}), Selected());
    EXPECT_TRUE(main->UsageMarks().value("split").toBool());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("btn_splite"), helper()->History().last().operation);

    // At a clip's edge or off the clips nothing is cut and nothing recorded;
    // a right press does nothing in split mode.
    Click(QPoint(100, At(main, 0).y()));
    Click(QPoint(400, At(main, 0).y()));
    Send(QEvent::MouseButtonPress, At(main, 2000), Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, At(main, 2000), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(2, main->clipWidgets().size());
    EXPECT_EQ(steps + 1, Steps());
    widget->Config()->setSplitMode(false);
}

TEST_F(TrackPointerTest, DraggingAClipMovesItWithOneUndoStep)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* clip = Add(main, 0, 2000);
    ASSERT_TRUE(clip);
    Settle(50);
    const int steps = Steps();

    // Shorter than the start-drag distance: a click, nothing recorded.
    const int tiny = QApplication::startDragDistance() - 1;
    Drag(At(main, 500), At(main, 500) + QPoint(tiny, 0), 1);
    EXPECT_EQ(0, clip->GetClip()->GetInPoint());
    EXPECT_EQ(steps, Steps());
    EXPECT_FALSE(widget->Config()->movingClipWidget());

    Drag(At(main, 500), At(main, 5500), 8);
    Settle(50);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->GetClip());
    EXPECT_EQ(5000, clip->GetClip()->GetInPoint());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("mouseReleaseEventMultiDrag"), helper()->History().last().operation);
    EXPECT_FALSE(widget->Config()->movingClipWidget());
    EXPECT_TRUE(list()->bTimelineMovingInfoManager()->isEmpty());
}

TEST_F(TrackPointerTest, ALostReleaseDropsAtTheNextMove)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* clip = Add(main, 0, 2000);
    ASSERT_TRUE(clip);
    Settle(50);
    Send(QEvent::MouseButtonPress, At(main, 500), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, At(main, 2000), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseMove, At(main, 3500), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(widget->Config()->movingClipWidget());
    // The release never came: the next move without the button drops.
    Send(QEvent::MouseMove, At(main, 3500), Qt::NoButton, Qt::NoButton);
    Settle(50);
    EXPECT_FALSE(widget->Config()->movingClipWidget());
    EXPECT_EQ(3000, clip->GetClip()->GetInPoint());
}

TEST_F(TrackPointerTest, SplitTargetPrefersSelectedThenMainTrackAndRowsAbove)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    const int m = main->Index();
    BTrackWidget* above = list()->InsertTrack(m, BTrackGeneral);
    BTrackWidget* below = list()->InsertTrack(list()->count() - 1, BTrackAudio);
    ASSERT_TRUE(above && below);
    BClipWidget* onMain = Add(main, 0, 3000);
    BClipWidget* onAbove = Add(above, 0, 3000);
    BClipWidget* onBelow = below->AddClipWidget(Asset(Sound(), 2), 0);
    ASSERT_TRUE(onMain && onAbove && onBelow);
    Settle(50);

    widget->Config()->setAllClipWidgetSelect(false);
    EXPECT_EQ(onMain->GetClip(), list()->GetFitSplitClip(1000));
    widget->Config()->setClipWidgetListSelected({onBelow});
    EXPECT_EQ(onBelow->GetClip(), list()->GetFitSplitClip(1000));
    widget->Config()->setClipWidgetListSelected({onAbove, onBelow});
    EXPECT_EQ(onAbove->GetClip(), list()->GetFitSplitClip(1000));
    EXPECT_EQ(nullptr, list()->GetFitSplitClip(9000));
}

TEST_F(TrackPointerTest, RightClickOnAVideoWithSoundOffersItsMenu)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = Add(main, 0, 2000);
    BClipWidget* b = Add(main, 3000, 2000);
    ASSERT_TRUE(a && b);
    Settle(50);
    widget->Config()->setClipWidgetListSelected({a});

    // A right-click on an unselected clip makes it the only selection.
    Send(QEvent::MouseButtonPress, At(main, 4000), Qt::RightButton, Qt::RightButton);
    Send(QEvent::MouseButtonRelease, At(main, 4000), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ((QList<BClipWidget*>{b}), Selected());
    CKvMenu* menu = list()->TimelineWidgetMenuDelegate()->ClipMenu();
    ASSERT_TRUE(menu);
    QStringList shown;
    for (CKvMenuItem* row : menu->GetItems()) {
        if (row->isVisibleTo(menu)) {
            shown << row->data();
        }
    }
    EXPECT_EQ((QStringList{"Cut", "Copy", "Delete", "Replace", "Mute", "AVSplite", "Denoise", "AddMark", "Freeze",
                           "Upend", "Mirror"}),
              shown);
    // Separators before Mute and AddMark: rows and separators in the menu's
    // layout order.
    QStringList layout;
    QLayout* rows = menu->GetContainer()->layout();
    for (int i = 0; rows && i < rows->count(); ++i) {
        QWidget* child = rows->itemAt(i)->widget();
        if (auto* row = qobject_cast<CKvMenuItem*>(child)) {
            if (row->isVisibleTo(menu)) {
                layout << row->data();
            }
        } else if (child && child->objectName() == QLatin1String("KvMenuSeparator")) {
            layout << QStringLiteral("|");
        }
    }
    EXPECT_EQ(2, layout.count(QStringLiteral("|")));
    EXPECT_EQ(layout.indexOf("Mute") - 1, layout.indexOf("|"));
    EXPECT_EQ(layout.indexOf("AddMark") - 1, layout.lastIndexOf("|"));
    menu->grab().save(kivotest::ArtifactDir("timeline") + "/clip-menu.png");
    menu->close();
    Settle(30);

    // A new menu each time: the second opening is another object.
    QPointer<CKvMenu> first = list()->TimelineWidgetMenuDelegate()->ClipMenu();
    Send(QEvent::MouseButtonRelease, At(main, 4000), Qt::RightButton, Qt::NoButton);
    EXPECT_NE(first.data(), list()->TimelineWidgetMenuDelegate()->ClipMenu());
    if (CKvMenu* again = list()->TimelineWidgetMenuDelegate()->ClipMenu()) {
        again->close();
    }
    // The left button never opens one.
    Settle(30);
    QPointer<CKvMenu> last = list()->TimelineWidgetMenuDelegate()->ClipMenu();
    Click(At(main, 4000));
    EXPECT_EQ(last.data(), list()->TimelineWidgetMenuDelegate()->ClipMenu());
}
