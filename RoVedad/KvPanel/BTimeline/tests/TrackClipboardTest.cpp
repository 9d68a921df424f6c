// Copy, cut and paste of clips on the real engine, the refusal table, and
// the clipboard across an undo that rebuilds every row.
#include <QAbstractButton>

#include "BClip.h"
#include "BClipboard.h"
#include "BMiddleTrackWidget.h"
#include "MagnetOffFixture.h"

using namespace timeline_test;

namespace {

class TrackClipboardTest : public MagnetOffTest {
protected:
    // (row, in point) of every clip widget, row order.
    QList<QPair<int, long long>> Placed() const
    {
        QList<QPair<int, long long>> out;
        for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
            if (w && w->GetClip() && w->Type() != qma::ClipBlack) {
                out.append({w->GetTrackIndex(), w->GetClip()->GetInPoint()});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void Undo()
    {
        helper()->undo();
        ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled(); }, 10000));
        Settle(100);
    }
    int Steps() const { return helper()->History().size(); }
};

}  // namespace

TEST_F(TrackClipboardTest, PasteKeepsRowsAndDistancesAtTheNeedle)
{
    BTrackWidget* upper = list()->InsertTrack(1, BTrackGeneral);
    BTrackWidget* lower = list()->InsertTrack(2, BTrackGeneral);
    ASSERT_TRUE(upper && lower);
    BClipWidget* a = Add(upper, 0);
    BClipWidget* b = Add(lower, 2000);
    ASSERT_TRUE(a && b);
    Settle(50);
    const int r = upper->Index();
    widget->Config()->setClipWidgetListSelected({a, b});
    ASSERT_TRUE(list()->CopyClipWidget());
    EXPECT_EQ(2, timeline->Clipboard()->Count());

    timeline->SetCurPos(20000, true);
    Settle(50);
    const int steps = Steps();
    ASSERT_TRUE(list()->PasteClipWidget());
    Settle(50);
    EXPECT_EQ((QList<QPair<int, long long>>{{r, 0}, {r, 20000}, {r + 1, 2000}, {r + 1, 22000}}), Placed());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("PasteClipWidget"), helper()->History().last().operation);
}

TEST_F(TrackClipboardTest, CutSurvivesAnUndoThatRebuildsTheRows)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = Add(main, 0);
    BClipWidget* other = Add(main, 3000);
    ASSERT_TRUE(a && other);
    Settle(50);
    BEngineManager::Inst()->saveOperator(QStringLiteral("two clips"));
    widget->Config()->setClipWidgetListSelected({a});
    ASSERT_TRUE(list()->CutClipWidget());
    Settle(50);
    EXPECT_EQ(QStringLiteral("CutClipWidget"), helper()->History().last().operation);
    EXPECT_EQ((QList<QPair<int, long long>>{{main->Index(), 3000}}), Placed());

    // Another edit, taken back: the rows are rebuilt from the cut's snapshot,
    // which no longer holds A.
    ASSERT_TRUE(other);
    ASSERT_TRUE(main->SplitClipWidget(other, 3500));
    ASSERT_NO_FATAL_FAILURE(Undo());
    ASSERT_EQ(1, Placed().size());
    ASSERT_EQ(1, timeline->Clipboard()->Count());

    timeline->SetCurPos(6000, true);
    Settle(50);
    ASSERT_TRUE(list()->PasteClipWidget());
    Settle(50);
    const int row = list()->MiddleTrackWidget()->Index();
    EXPECT_TRUE(Placed().contains(qMakePair(row, 3000LL)));
    EXPECT_EQ(2, Placed().size());
}

TEST_F(TrackClipboardTest, RefusalsAndEmptyPastesRecordNothing)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = Add(main, 0);
    ASSERT_TRUE(a);
    Settle(50);
    const int steps = Steps();
    widget->Config()->setAllClipWidgetSelect(false);
    QString reason;
    EXPECT_FALSE(list()->IsOperationSupported(BTrackListWidget::tr("Copy"), reason));
    EXPECT_EQ(QStringLiteral("no clips selected"), reason);
    EXPECT_FALSE(list()->CopyClipWidget());
    EXPECT_FALSE(list()->CutClipWidget());

    timeline->Clipboard()->ClearBoardInfo(false);
    EXPECT_FALSE(list()->PasteClipWidget());

    widget->Config()->setClipWidgetListSelected({a});
    widget->Config()->setMovingClipWidget(true);
    EXPECT_FALSE(list()->IsOperationSupported(BTrackListWidget::tr("Cut"), reason));
    EXPECT_EQ(QStringLiteral("moving clip"), reason);
    widget->Config()->setMovingClipWidget(false);
    EXPECT_TRUE(list()->IsOperationSupported(BTrackListWidget::tr("Cut"), reason));
    EXPECT_TRUE(list()->IsOperationSupported(QStringLiteral("Delete"), reason));
    EXPECT_EQ(steps, Steps());
    EXPECT_TRUE(a);
}
