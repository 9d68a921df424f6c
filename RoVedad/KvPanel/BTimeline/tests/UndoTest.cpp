// Snapshot undo and redo, driven through the toolbar buttons.
#include "TimelineFixture.h"

#include <QCryptographicHash>
#include <QTest>

#include "BClip.h"
#include "BTimeLineRuler.h"
#include "BTrack.h"
#include "JsonHelper.h"

using namespace timeline_test;

namespace {

QString UidOf(const QByteArray& stepText)
{
    QJsonObject snapshot = QJsonDocument::fromJson(stepText).object();
    snapshot.insert("modifyTime", QString());
    return QString::fromLatin1(
        QCryptographicHash::hash(JsonHelper::jsonValue2String(snapshot), QCryptographicHash::Md5).toHex());
}

}  // namespace

class UndoTest : public TimelineTest {
protected:
    void Click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled() && !helper()->RedoScheduled(); }));
    }

    // The timeline shows the step the history points at.
    void ExpectShowsCurrentStep()
    {
        const OperatorInfo& step = helper()->History().at(helper()->CurrentStep());
        const QJsonObject recorded = QJsonDocument::fromJson(step.snapshot).object();
        ASSERT_TRUE(SameSnapshot(recorded, helper()->toJson())) << step.operation.toStdString();
        int engineItems = 0;
        for (BTrack* track : timeline->Tracks()) {
            engineItems += track->GetClips().size();
        }
        int widgets = 0;
        const double zoom = timeline->GetCurPixPerMsecond();
        for (const QPointer<BClipWidget>& w : list()->GetAllClipWidgetList()) {
            if (!w) {
                continue;
            }
            ++widgets;
            ASSERT_TRUE(w->GetClip());
            EXPECT_NEAR(w->GetClip()->GetInPoint(), w->GetLeftPoint() / zoom, 1.0);
            EXPECT_NEAR(w->GetClip()->GetOutPoint(), w->GetRightPoint() / zoom, 1.0);
        }
        EXPECT_EQ(engineItems, widgets);
        EXPECT_EQ(UidOf(step.snapshot), timeline->GetTimelineValueUid());
    }
};

TEST_F(UndoTest, HundredEditsUndoAndRedoByButtons)
{
    BTrackWidget* audio = list()->InsertTrack(2, BTrackAudio);
    BTrackWidget* main = list()->MiddleTrackWidget();
    ASSERT_NE(nullptr, main->AddClipWidget(Asset(Video(), 1), 0));
    BEngineManager::Inst()->saveOperator("first video");
    for (int i = 1; i < 100; ++i) {
        switch (i % 4) {
        case 0: ASSERT_NE(nullptr, audio->AddClipWidget(Asset(Sound(), 2), (i % 20) * 400.0)) << i; break;
        case 1: {
            QList<QPointer<BClip>> clips = audio->clips();
            if (!clips.isEmpty()) {
                BClip* c = clips.last();
                timeline->MoveClip(c, c->GetTrackIndex(), c->GetInPoint() + 7000);
                for (const QPointer<BClipWidget>& w : audio->clipWidgets()) {
                    if (w)
                        w->UpdateGeo();
                }
            } else {
                widget->ruler()->AddMark(i * 10);
            }
            break;
        }
        case 2: widget->ruler()->AddMark(i * 10); break;
        case 3:
            if (audio->clipWidgets().size() > 3) {
                delete audio->clipWidgets().first().data();
            } else {
                widget->ruler()->AddMark(i * 10 + 1);
            }
            break;
        }
        BEngineManager::Inst()->saveOperator(QStringLiteral("edit %1").arg(i));
    }
    ASSERT_EQ(101, helper()->History().size());
    EXPECT_TRUE(widget->undoButton()->isEnabled());
    EXPECT_FALSE(widget->redoButton()->isEnabled());

    for (int i = 0; i < 100; ++i) {
        Click(widget->undoButton());
        ASSERT_EQ(99 - i, helper()->CurrentStep());
        ASSERT_NO_FATAL_FAILURE(ExpectShowsCurrentStep()) << "undo " << i;
    }
    EXPECT_FALSE(widget->undoButton()->isEnabled());
    for (int i = 0; i < 100; ++i) {
        Click(widget->redoButton());
        ASSERT_EQ(i + 1, helper()->CurrentStep()) << i;
        ASSERT_NO_FATAL_FAILURE(ExpectShowsCurrentStep()) << "redo " << i;
    }
    EXPECT_FALSE(widget->redoButton()->isEnabled());
}

TEST_F(UndoTest, HistoryRules)
{
    // An unchanged timeline records nothing.
    BEngineManager::Inst()->saveOperator("nothing");
    EXPECT_EQ(1, helper()->History().size());
    EXPECT_FALSE(widget->undoButton()->isEnabled());

    for (int i = 0; i < 3; ++i) {
        widget->ruler()->AddMark(100 * (i + 1));
        BEngineManager::Inst()->saveOperator(QStringLiteral("mark %1").arg(i));
    }
    ASSERT_EQ(4, helper()->History().size());
    // Two requests before the loop turns: one restoration, two steps back.
    helper()->undo();
    helper()->undo();
    EXPECT_TRUE(widget->Config()->undoing());
    ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled(); }));
    EXPECT_FALSE(widget->Config()->undoing());
    EXPECT_EQ(1, helper()->CurrentStep());
    EXPECT_EQ(QSet<int64_t>({100}), widget->ruler()->GetMarkSet());
    EXPECT_TRUE(widget->redoButton()->isEnabled());

    // A new edit drops the undone steps (the restoration made new rows).
    ASSERT_NE(nullptr, list()->MiddleTrackWidget()->AddClipWidget(Asset(Video(), 1), 0));
    BEngineManager::Inst()->saveOperator("add");
    EXPECT_EQ(3, helper()->History().size());
    EXPECT_FALSE(widget->redoButton()->isEnabled());

    // Undo while a clip is dragged does nothing; at the bottom only a warning.
    widget->Config()->setMovingClipWidget(true);
    helper()->undo();
    EXPECT_FALSE(widget->Config()->undoing());
    widget->Config()->setMovingClipWidget(false);
    helper()->reinitialize();
    ASSERT_EQ(1, helper()->History().size());
    EXPECT_EQ("story_line or ttv start", helper()->History().first().operation);
    helper()->undo();
    EXPECT_FALSE(widget->Config()->undoing());
    EXPECT_FALSE(helper()->UndoScheduled());
}

TEST_F(UndoTest, UndoKeepsTheSelectionOfSurvivingClips)
{
    BTrackWidget* main = list()->MiddleTrackWidget();
    BClipWidget* a = main->AddClipWidget(Asset(Video(), 1), 0);
    ASSERT_NE(nullptr, a);
    BEngineManager::Inst()->saveOperator("add a");
    const long long id = a->GetClip()->GetId();
    widget->Config()->setClipWidgetListSelected({a});
    widget->ruler()->AddMark(10);
    BEngineManager::Inst()->saveOperator("mark");
    helper()->undo();
    ASSERT_TRUE(Pump([&] { return !helper()->UndoScheduled(); }));
    const QList<QPointer<BClipWidget>> selected = list()->GetSelectClipWidgets();
    ASSERT_EQ(1, selected.size());
    EXPECT_EQ(id, selected.first()->GetClip()->GetId());
}
