// The snapping engine keeps the clips' points between edits: they must
// follow every edit, undo and redo, and the snap line is announced only
// when its point changes, including after the track list hid it directly.
#include <QSignalSpy>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackWidget.h"
#include "MagnetOffFixture.h"
#include "trackrules/BAutomaticAdsorption.h"

using namespace timeline_test;

namespace {

class SnapPointsTest : public MagnetOffTest {
protected:
    // A 2 s video at 0 on the main track and a 1 s video B from 6000 ms on a
    // row above it; snapping on.
    void SetUp() override
    {
        MagnetOffTest::SetUp();
        main = list()->MiddleTrackWidget();
        ASSERT_TRUE(Add(main, 0, 2000));
        row = list()->InsertTrack(1, BTrackGeneral);
        ASSERT_TRUE(row);
        b = Add(row, 6000);
        ASSERT_TRUE(b);
        widget->Config()->setAdsorb(true);
        Settle(50);
        BEngineManager::Inst()->saveOperator(QStringLiteral("two clips"));  // what undo goes back to
    }

    BAutomaticAdsorption* snap() const { return widget->Config()->automaticAdsorption(); }
    // Where the hover line lands with the pointer at t (a point in reach is
    // 160 ms away at most at this zoom).
    long long HoverAt(long long t) { return static_cast<long long>(snap()->calculation(double(t), 0, true)); }

    QPoint At(BTrackWidget* track, double ms) const
    {
        return QPoint(int(ms * 0.1), list()->trackWidgetPos(track).y() + track->height() / 2);
    }
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* port = list()->viewport();
        QMouseEvent event(type, QPointF(pos), QPointF(port->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    }
    void Restore(bool undo)
    {
        undo ? helper()->undo() : helper()->redo();
        ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled() && !helper()->RedoScheduled(); }, 10000));
        Settle(100);
    }

    // Until the first undo, which rebuilds the rows.
    BTrackWidget* main = nullptr;
    BTrackWidget* row = nullptr;
    QPointer<BClipWidget> b;
};

}  // namespace

TEST_F(SnapPointsTest, SnapPointsFollowEditsUndoAndRedo)
{
    struct Step {
        const char* what;
        std::function<void()> edit;
        QList<QPair<long long, long long>> hovers;  // pointer -> drawn
    };
    const QList<Step> steps = {
        {"before", [] {}, {{6100, 6000}, {6900, 7000}, {4100, 4100}}},
        {"drag B by the pointer to 4000",
         [&] {
             Send(QEvent::MouseButtonPress, At(row, 6500), Qt::LeftButton, Qt::LeftButton);
             for (int i = 1; i <= 6; ++i) {
                 Send(QEvent::MouseMove, At(row, 6500 - 2000 * i / 6), Qt::NoButton, Qt::LeftButton);
             }
             Send(QEvent::MouseButtonRelease, At(row, 4500), Qt::LeftButton, Qt::NoButton);
             Settle(50);
             widget->Config()->setClipWidgetListSelected({});
         },
         {{4100, 4000}, {4900, 5000}, {6100, 6100}, {6900, 6900}}},
        {"undo", [&] { Restore(true); }, {{6100, 6000}, {4100, 4100}}},
        {"redo", [&] { Restore(false); }, {{4100, 4000}, {6100, 6100}}},
        {"split the moved clip at 4500: same widget, new out point",
         [&] {
             // Undo and redo rebuilt the rows: look the clip up again.
             BClipWidget* moved = nullptr;
             for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
                 if (w && w->GetClip() && w->GetClip()->GetInPoint() == 4000) {
                     moved = w;
                 }
             }
             ASSERT_TRUE(moved);
             BTrackWidget* track = list()->GetTrackWByIndex(moved->GetTrackIndex());
             ASSERT_TRUE(track);
             ASSERT_TRUE(track->SplitClipWidget(moved, 4500));
             widget->Config()->setClipWidgetListSelected({});
             Settle(50);
         },
         {{4600, 4500}, {4100, 4000}, {4900, 5000}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        for (const auto& hover : step.hovers) {
            EXPECT_EQ(hover.second, HoverAt(hover.first)) << "pointer at " << hover.first;
        }
    }
}

TEST_F(SnapPointsTest, SnapLineIsAnnouncedOnlyWhenItsPointChanges)
{
    qRegisterMetaType<int64_t>("int64_t");
    QSignalSpy announced(list(), &BTrackListWidget::signalAdsorptionPointChange);
    HoverAt(6100);
    HoverAt(6050);  // the same point: nothing new to draw
    ASSERT_EQ(1, announced.count());
    EXPECT_EQ(6000, announced.last().at(0).toLongLong());
    EXPECT_EQ(6000, snap()->pointValue());

    HoverAt(4100);
    HoverAt(4200);
    ASSERT_EQ(2, announced.count());
    EXPECT_EQ(-1, announced.last().at(0).toLongLong());
    EXPECT_EQ(-1, snap()->pointValue());

    // The track list hides the line itself at the end of a move; the next
    // snap onto the point it had must draw it again.
    HoverAt(6100);
    emit list()->signalAdsorptionPointChange(-1);
    HoverAt(6100);
    ASSERT_EQ(5, announced.count());
    EXPECT_EQ(6000, announced.last().at(0).toLongLong());

    // Painting reads the snapped time without announcing it, and without
    // changing the point a trim's end reads.
    {
        const QSignalBlocker quiet(snap());
        EXPECT_EQ(7000, HoverAt(6950));
    }
    EXPECT_EQ(5, announced.count());
    EXPECT_EQ(6000, snap()->pointValue());
}
