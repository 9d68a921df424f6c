// The small context menus of the track list on the real engine: the track
// menu's paste at the pointer, the clip-mark menu (a new one at every
// opening, bound to the clip clicked last), the ruler-mark menu's requests
// and the key-frame menu's deletions with their undo steps.
#include <QApplication>
#include <QLabel>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>

#include "QmParams.h"
#include "BClip.h"
#include "BClipboard.h"
#include "BTimelineWidgetMenuDelegate.h"
#include "CKvMenu.h"
#include "MagnetOffFixture.h"

using namespace timeline_test;

namespace {

constexpr int kOpacity = qma::ParamId(qma::MediaParam::Opacity);

class TrackMenusTest : public MagnetOffTest {
protected:
    BTimelineWidgetMenuDelegate* menus() const { return list()->TimelineWidgetMenuDelegate(); }

    // Puts the pointer on a point of the list's viewport and right-clicks
    // there (the menus read the cursor position).
    void RightClick(QPoint pos)
    {
        QWidget* port = list()->viewport();
        const QPoint global = port->mapToGlobal(pos);
        QCursor::setPos(global);
        Pump([&] { return QCursor::pos() == global; }, 2000);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(pos), QPointF(global), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        }
    }
    QPoint At(BTrackWidget* track, double ms) const
    {
        return QPoint(int(ms * 0.1), list()->trackWidgetPos(track).y() + track->height() / 2);
    }
    // The point of a clip's mark (trim time base), in the list's viewport.
    QPoint MarkAt(BClipWidget* w, long long mark) const
    {
        const double x = std::floor(double(w->GetClip()->MarkToTimeline(mark) - w->GetClip()->GetInPoint()) * 0.1 + 0.5);
        const int tip = w->height() >= 51 ? 42 : w->height();
        return w->mapTo(list()->viewport(), QPoint(int(x), tip - 4));
    }
    static QStringList Rows(CKvMenu* menu)
    {
        QStringList rows;
        for (CKvMenuItem* row : menu ? menu->GetItems() : QList<CKvMenuItem*>()) {
            rows << static_cast<CKvMenuTextHintItem*>(row)->textLabel()->text() + "=" + row->data();
        }
        return rows;
    }
    int Steps() const { return helper()->History().size(); }
    // A closed menu is hidden at once and deleted on a later turn.
    static bool Closed(CKvMenu* menu) { return !menu || !menu->isVisible(); }
};

}  // namespace

TEST_F(TrackMenusTest, TrackMenuPastesAtThePointerOnlyWithAClipboard)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BTrackWidget* upper = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* a = Add(upper, 0, 1000);
    ASSERT_TRUE(main && a);
    Add(main, 0, 3000);
    Settle(50);

    // Empty clipboard: nothing opens and the selection is dropped.
    widget->Config()->setClipWidgetListSelected({a});
    RightClick(At(upper, 9000));
    EXPECT_EQ(nullptr, menus()->TrackMenu());
    EXPECT_TRUE(list()->GetSelectClipWidgets().isEmpty());

    widget->Config()->setClipWidgetListSelected({a});
    ASSERT_TRUE(list()->CopyClipWidget());
    RightClick(At(upper, 9000));
    CKvMenu* menu = menus()->TrackMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(QStringList{"Paste=Paste"}, Rows(menu));
    EXPECT_EQ(QSize(54, 32), menu->GetItems().first()->size());

    bool pastingDuringPaste = false;
    QSignalSpy durations(timeline.data(), &BTimeline::sigTimelineDurationChanged);
    auto probe = QObject::connect(timeline.data(), &BTimeline::sigCurPos, list(), [&] {
        pastingDuringPaste = list()->property("tracklistwidget is pasting clipwidget by mousePos").toBool();
    });
    const int steps = Steps();
    menu->GetItems().first()->click();
    Settle(50);
    QObject::disconnect(probe);
    EXPECT_TRUE(Closed(menus()->TrackMenu()));
    QList<long long> onUpper;
    for (const QPointer<BClipWidget>& w : upper->clipWidgets()) {
        onUpper << (w && w->GetClip() ? w->GetClip()->GetInPoint() : -1);
    }
    EXPECT_EQ((QList<long long>{0, 9000}), onUpper);
    EXPECT_TRUE(pastingDuringPaste);
    EXPECT_FALSE(list()->property("tracklistwidget is pasting clipwidget by mousePos").toBool());
    ASSERT_FALSE(durations.isEmpty());
    EXPECT_EQ(-1, durations.last().first().toLongLong());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("slot_track_menuAction_triggered"), helper()->History().last().operation);

    // A paste request that is not the menu's row places nothing and leaves
    // no undo step, but still ends the pasting state.
    ASSERT_TRUE(QMetaObject::invokeMethod(menus(), "slot_track_menuAction_triggered"));
    Settle(30);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(2, upper->clipWidgets().size());
    EXPECT_FALSE(list()->property("tracklistwidget is pasting clipwidget by mousePos").toBool());
}

TEST_F(TrackMenusTest, DenoiseRowShowsTheArrowOfItsSubmenu)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_TRUE(Add(main, 0, 3000));
    Settle(50);
    RightClick(At(main, 500));
    CKvMenu* menu = menus()->ClipMenu();
    ASSERT_TRUE(menu);
    CKvMenuTextIconItem* denoise = nullptr;
    for (CKvMenuItem* row : menu->GetItems())
        if (row->data() == QStringLiteral("Denoise"))
            denoise = qobject_cast<CKvMenuTextIconItem*>(row);
    ASSERT_TRUE(denoise);
    ASSERT_TRUE(menus()->DenoiseMenu());
    QLabel* arrow = denoise->iconLabel();
    EXPECT_TRUE(arrow->isVisibleTo(denoise));
    EXPECT_EQ(QSize(8, 8), arrow->size());
    // What the label itself paints on a transparent ground is the arrow.
    QImage own(arrow->size(), QImage::Format_ARGB32);
    own.fill(Qt::transparent);
    arrow->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
    int ink = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            ink += qAlpha(own.pixel(x, y)) > 0;
    EXPECT_GT(ink, 4);
    menu->grab().save(kivotest::ArtifactDir("timeline") + "/clip_menu.png");
    menu->close();
    Settle(30);
}

TEST_F(TrackMenusTest, ClipMarkMenuIsNewAtEveryOpeningAndActsOnItsOwnClip)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = Add(main, 0, 3000);
    BClipWidget* b = Add(main, 4000, 3000);
    ASSERT_TRUE(a && b);
    a->GetClip()->AddMark(1000);
    a->GetClip()->AddMark(2000);
    b->GetClip()->AddMark(1000);
    b->GetClip()->AddMark(2000);
    Settle(50);

    // A right-click beside the marks opens the clip menu, not the mark menu.
    RightClick(At(main, 500));
    EXPECT_EQ(nullptr, menus()->ClipMarkMenu());
    ASSERT_TRUE(menus()->ClipMenu());
    menus()->ClipMenu()->close();
    Settle(30);

    RightClick(MarkAt(a, 1000));
    QPointer<CKvMenu> first = menus()->ClipMarkMenu();
    ASSERT_TRUE(first);
    EXPECT_EQ((QStringList{"DeleteMark=1", "DeleteAllMark=2"}), Rows(first));
    const QList<CKvMenuItem*> rows = first->GetItems();
    EXPECT_EQ(rows[0]->size(), rows[1]->size());
    EXPECT_EQ(24, rows[0]->height());

    // The first menu is still open when the mark of the other clip is
    // right-clicked: the new menu must delete b's mark, not a's.
    RightClick(MarkAt(b, 2000));
    QPointer<CKvMenu> second = menus()->ClipMarkMenu();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    Settle(30);
    EXPECT_TRUE(Closed(first)) << "the earlier menu is closed";
    QSignalSpy removed(list(), &BTrackListWidget::sigMarkRemoved);
    second->GetItems().first()->click();
    Settle(30);
    EXPECT_EQ(1, removed.count());
    EXPECT_EQ((QSet<long long>{1000, 2000}), a->GetMarkSet());
    EXPECT_EQ((QSet<long long>{1000}), b->GetMarkSet());
    EXPECT_TRUE(Closed(menus()->ClipMarkMenu()));

    RightClick(MarkAt(a, 2000));
    ASSERT_TRUE(menus()->ClipMarkMenu());
    menus()->ClipMarkMenu()->GetItems().last()->click();
    Settle(30);
    EXPECT_TRUE(a->GetMarkSet().isEmpty());
    EXPECT_EQ((QSet<long long>{1000}), b->GetMarkSet());
    EXPECT_EQ(2, removed.count());
}

TEST_F(TrackMenusTest, RulerMarkMenuAsksTheRulerToDelete)
{
    QSignalSpy asked(menus(), &BTimelineWidgetMenuDelegate::signalRulerMarkClicked);
    menus()->showRulerMarkMenu(QPoint(10, 10), 4000);
    ASSERT_TRUE(menus()->RulerMarkMenu());
    EXPECT_EQ((QStringList{"Delete=1", "DeleteAllMark=2"}), Rows(menus()->RulerMarkMenu()));
    menus()->RulerMarkMenu()->GetItems().first()->click();
    menus()->showRulerMarkMenu(QPoint(10, 10), 4000);
    ASSERT_TRUE(menus()->RulerMarkMenu());
    menus()->RulerMarkMenu()->GetItems().last()->click();
    ASSERT_EQ(2, asked.count());
    EXPECT_EQ(1, asked[0][0].value<signed char>());
    EXPECT_EQ(4000, asked[0][1].toLongLong());
    EXPECT_EQ(2, asked[1][0].value<signed char>());
    EXPECT_EQ(-1, asked[1][1].toLongLong());
    EXPECT_FALSE(widget->Config()->menuShowing());
}

TEST_F(TrackMenusTest, KeyFrameMenuDeletesByTimelineTimeAndRecordsIt)
{
    BTrackWidget* upper = list()->InsertTrack(1, BTrackGeneral);
    BClipWidget* w = Add(upper, 1200, 6000);
    ASSERT_TRUE(w);
    BClip* clip = w->GetClip();
    ASSERT_TRUE(clip->AddKeyframe(1000, kOpacity, QVariant(int(50)), true));
    ASSERT_TRUE(clip->AddKeyframe(3800, kOpacity, QVariant(int(80)), true));
    ASSERT_TRUE(clip->IsKeyframe(kOpacity, 3800));
    Settle(30);

    EXPECT_TRUE(menus()->showKeyFrameMenu(w, 5000));
    CKvMenu* menu = menus()->KeyFrameMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ((QStringList{"Delete=1", "Delete All=2"}), Rows(menu));
    const QList<CKvMenuItem*> rows = menu->GetItems();
    const QFontMetrics metrics = static_cast<CKvMenuTextHintItem*>(rows[0])->textLabel()->fontMetrics();
    EXPECT_EQ(36 + metrics.horizontalAdvance(QStringLiteral("Delete All")), rows[0]->width());
    EXPECT_EQ(rows[0]->width(), rows[1]->width());

    qRegisterMetaType<BClip*>("BClip*");
    qRegisterMetaType<int64_t>("int64_t");
    QSignalSpy one(w, &BClipWidget::sigKeyFrameDeleteActionTriggered);
    QSignalSpy all(w, &BClipWidget::sigKeyFrameDeleteAllActionTriggered);
    const int steps = Steps();
    rows[0]->click();
    Settle(30);
    EXPECT_FALSE(clip->IsKeyframe(kOpacity, 3800)) << "5000 on the timeline is 3800 into a clip at 1200";
    EXPECT_TRUE(clip->IsKeyframe(kOpacity, 1000));
    ASSERT_EQ(1, one.count());
    EXPECT_EQ(5000, one[0][1].value<int64_t>());
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(QStringLiteral("keyFrameDeleteAction"), helper()->History().last().operation);
    EXPECT_TRUE(Closed(menus()->KeyFrameMenu()));

    menus()->showKeyFrameMenu(w, 2200);
    ASSERT_TRUE(menus()->KeyFrameMenu());
    menus()->KeyFrameMenu()->GetItems().last()->click();
    Settle(30);
    EXPECT_FALSE(clip->IsKeyframe(kOpacity, 1000));
    EXPECT_EQ(1, all.count());
    EXPECT_EQ(QStringLiteral("keyFrameDeleteAllAction"), helper()->History().last().operation);

    // A row chosen after its clip is gone only closes the menu.
    menus()->showKeyFrameMenu(w, 2200);
    QPointer<CKvMenu> late = menus()->KeyFrameMenu();
    ASSERT_TRUE(late);
    const int before = Steps();
    delete w;
    Settle(30);
    if (late) {
        late->GetItems().first()->click();
    }
    Settle(30);
    EXPECT_EQ(before, Steps());
}
