// The timeline view in the main window: a draft opened in the window shows
// its clips on the timeline, the timeline's signals reach the window, and a
// draft is not saved over before the timeline has read it.
#include "MainWindowFixture.h"

#include "BClip.h"
#include "BTimeLineRuler.h"
#include "clipwidget/BClipWidget.h"

#include <QSplitter>

namespace {

using namespace mwtest;

QStringList ClipFiles(BTrackListWidget* list)
{
    QStringList files;
    for (const QPointer<BClipWidget>& clip : list->GetAllClipWidgetList())
        if (clip && !clip->isHidden())
            files << QFileInfo(clip->AssetInfo().srcPath).fileName();
    files.sort();
    return files;
}

TEST(TimelineInWindow, AnOpenedDraftShowsItsClipsOnTheTimeline)
{
    EnsureApp();
    const QString uid = MakeDraft(TimelineSnapshot());
    Events events;
    Editor editor(uid, "clips");
    BTimelineWidget* view = editor->timeline();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), "TimelineWidget");
    EXPECT_TRUE(view->isVisible());
    EXPECT_NE(qobject_cast<QSplitter*>(view->parentWidget()), nullptr);

    ASSERT_TRUE(kivotest::WaitFor([&] { return ClipFiles(view->trackList()).size() == 2; }, 10000));
    EXPECT_EQ(ClipFiles(view->trackList()), QStringList({"s2.wav", "v2.mp4"}));
    BTrackWidget* main = view->trackList()->MiddleTrackWidget();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->clipWidgets().size(), 1);
    EXPECT_EQ(QFileInfo(main->clipWidgets().first()->AssetInfo().srcPath).fileName(), "v2.mp4");
    EXPECT_EQ(view->ruler()->GetMarkSet(), QSet<int64_t>({1000, 2500}));
    EXPECT_FALSE(view->magnetSwitch()->isChecked());
    // The engine holds the clips too.
    EXPECT_NEAR(BEngineManager::Inst()->CurTimeline()->GetDuration(), 2000, 40);

    // The track report came from the timeline's own signal.
    ASSERT_TRUE(kivotest::WaitFor([&] { return !events.named("editor.editor.track.status.show").empty(); }));
    EXPECT_EQ(Field(events.named("editor.editor.track.status.show")[0], "clip_count"), "2");
    QTest::qWait(200);
    // The view shows the whole draft: both clips in the width of the tracks.
    for (const QPointer<BClipWidget>& clip : view->trackList()->GetAllClipWidgetList()) {
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->width(), view->scrollArea()->width() / 3);
        EXPECT_LT(clip->x() + clip->width(), view->scrollArea()->width());
    }
    EXPECT_TRUE(editor->grab().save(Artifact("CKvMainEditWindow-timeline")));

    // Covering everything but the timeline, as the timeline asks for it.
    QPointer<QWidget> cover;
    emit view->sigDisableWholeViewExceptTimeline(true, cover);
    ASSERT_FALSE(cover.isNull());
    EXPECT_TRUE(cover->isVisible());
    emit view->sigDisableWholeViewExceptTimeline(false, cover);
    EXPECT_TRUE(cover.isNull());
}

TEST(TimelineInWindow, ClosingBeforeTheDraftIsReadLeavesItAsItWas)
{
    EnsureApp();
    const QString uid = MakeDraft(TimelineSnapshot());
    const QStringList before = Snapshots(uid);
    {
        Editor editor(uid, "early", false, false);
        editor->close();
    }
    EXPECT_EQ(Snapshots(uid), before);

    Editor again(uid, "again", false);
    EXPECT_TRUE(kivotest::WaitFor([&] { return ClipFiles(again->timeline()->trackList()).size() == 2; }, 10000));
}

}  // namespace
