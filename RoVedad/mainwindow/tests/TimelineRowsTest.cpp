// The window's connections whose other end is the timeline: the media bin's
// materials and file changes reach the track list, and selections made on
// the monitor or the property panels reach the timeline.
#include "MainWindowFixture.h"

#include "BClip.h"
#include "BPanelManager.h"
#include "BPlayerPanel.h"
#include "BTimelineWidgetConfig.h"
#include "CKvBrowserPanel.h"
#include "clipwidget/BClipWidget.h"
#include "BTrack.h"
#include "BTrackWidget.h"

namespace {

using namespace mwtest;

AssetItemInfo Item(const QString& path, AssetItemType type, const QString& shotClipId = QString())
{
    AssetItemInfo item;
    item.itemType = type;
    item.srcPath = path;
    item.itemName = QFileInfo(path).fileName();
    item.displayName = QFileInfo(path).completeBaseName();
    item.duration = 2000;
    item.shotClipId = shotClipId;
    if (type == assetItemTypeLocalVideo) {
        item.width = 320;
        item.height = 180;
    }
    return item;
}

QList<BClipWidget*> Clips(BTimelineWidget* view)
{
    QList<BClipWidget*> out;
    for (const QPointer<BClipWidget>& w : view->trackList()->GetAllClipWidgetList())
        if (w && w->GetClip() && w->Type() != qma::ClipBlack)
            out.append(w);
    return out;
}

// The one clip's source path and kind.
QPair<QString, int> Only(BTimelineWidget* view)
{
    const QList<BClipWidget*> clips = Clips(view);
    if (clips.size() != 1)
        return {QStringLiteral("%1 clips").arg(clips.size()), -1};
    return {clips.first()->AssetInfo().srcPath, clips.first()->Type()};
}

bool Waits(const std::function<bool()>& pred) { return kivotest::WaitFor(pred, 10000); }

TEST(TimelineRows, MediaBinMaterialsAndRemovedFilesReachTheTracks)
{
    EnsureApp();
    Editor editor(QString(), "bin rows");
    BTimelineWidget* view = editor->timeline();
    const QString sound = MediaFile("s2.wav");
    const QString video = MediaFile("v2.mp4");

    emit editor->browser()->signalAddItems(
        {Item(video, assetItemTypeLocalVideo), Item(sound, assetItemTypeLocalAudio)});
    ASSERT_TRUE(Waits([&] { return Clips(view).size() == 2; }));
    BTrackWidget* main = view->trackList()->MiddleTrackWidget();
    for (BClipWidget* clip : Clips(view)) {
        BTrackWidget* row = view->trackList()->GetTrackWByIndex(clip->GetTrackIndex());
        ASSERT_NE(row, nullptr);
        if (clip->AssetInfo().srcPath == sound) {
            EXPECT_EQ(row->Type(), BTrackAudio);
            EXPECT_GT(row->Index(), main->Index());
        } else {
            EXPECT_EQ(row, main);
        }
    }
    EXPECT_TRUE(editor->grab().save(Artifact("CKvMainEditWindow-added-from-bin")));

    emit editor->browser()->signalRemoveFile(sound);
    ASSERT_TRUE(Waits([&] { return Clips(view).size() == 1; }));
    EXPECT_EQ(Only(view), qMakePair(video, int(qma::ClipVideo)));
}

TEST(TimelineRows, RenamedDeletedPutBackAndFoundFilesRelinkTheirClips)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString first = dir.filePath("take.mp4");
    const QString renamed = dir.filePath("take-renamed.mp4");
    const QString found = dir.filePath("take-found.mp4");
    ASSERT_TRUE(QFile::copy(MediaFile("v2.mp4"), first));
    Editor editor(QString(), "relink rows");
    BTimelineWidget* view = editor->timeline();
    CKvBrowserPanel* bin = editor->browser();
    emit bin->signalAddItems({Item(first, assetItemTypeLocalVideo)});
    ASSERT_TRUE(Waits([&] { return Clips(view).size() == 1; }));

    ASSERT_TRUE(QFile::rename(first, renamed));
    emit bin->SigRenameAsset(first, renamed);
    EXPECT_EQ(Only(view), qMakePair(renamed, int(qma::ClipVideo)));
    EXPECT_EQ(Clips(view).first()->AssetInfo().displayName, "take-renamed");

    // Deleted from the bin and gone from the disk: the clip stays, missing.
    const QString away = dir.filePath("away.bin");
    ASSERT_TRUE(QFile::rename(renamed, away));
    emit bin->SigDeleteAsset(renamed);
    ASSERT_EQ(Clips(view).size(), 1);
    EXPECT_EQ(Clips(view).first()->Type(), int(qma::ClipMissing));
    EXPECT_EQ(Clips(view).first()->AssetInfo().originSrcFile, renamed);
    EXPECT_EQ(Clips(view).first()->GetClip()->GetInPoint(), 0);

    // Put back: the clip is a video again.
    ASSERT_TRUE(QFile::rename(away, renamed));
    emit bin->SigPutbackAsset(renamed);
    EXPECT_EQ(Only(view), qMakePair(renamed, int(qma::ClipVideo)));

    // Lost again, then found under another name.
    ASSERT_TRUE(QFile::rename(renamed, found));
    emit bin->SigDeleteAsset(renamed);
    ASSERT_EQ(Clips(view).size(), 1);
    ASSERT_EQ(Clips(view).first()->Type(), int(qma::ClipMissing));
    emit bin->signalRestoreLostFile(renamed, found);
    ASSERT_TRUE(Waits([&] { return Only(view) == qMakePair(found, int(qma::ClipVideo)); }))
        << Only(view).first.toStdString();
    EXPECT_EQ(view->JsonHelper()->History().last().operation, "restoreMissFile");
}

TEST(TimelineRows, MonitorAndPanelSelectionsReachTheTimeline)
{
    EnsureApp();
    Editor editor(QString(), "selection rows");
    BTimelineWidget* view = editor->timeline();
    emit editor->browser()->signalAddItems({Item(MediaFile("v2.mp4"), assetItemTypeLocalVideo, "shot-7")});
    ASSERT_TRUE(Waits([&] { return Clips(view).size() == 1; }));
    BClipWidget* clip = Clips(view).first();
    view->Config()->setAllClipWidgetSelect(false);
    QTest::qWait(50);
    ASSERT_FALSE(clip->GetSelected());

    // The monitor selects the clip; the timeline tells the bin which shot it is.
    QSignalSpy shots(view, &BTimelineWidget::sigShotClipSelected);
    emit editor->player()->SignalClipsSelected({clip->GetClip()}, true);
    EXPECT_TRUE(clip->GetSelected());
    ASSERT_EQ(shots.size(), 1);
    EXPECT_EQ(shots.first().first().toString(), "shot-7");

    // A property panel deselects it.
    emit editor->properties()->signalClipSelected(clip->GetClip(), false, true);
    EXPECT_FALSE(clip->GetSelected());
}

TEST(TimelineRows, TheTimelinesAlignLeftPacksTheMainTrackOnlyWithTheMagnet)
{
    EnsureApp();
    Editor editor(QString(), "align rows");
    BTimelineWidget* view = editor->timeline();
    BTrackWidget* main = view->trackList()->MiddleTrackWidget();
    const QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    BClipWidget* clip = main->AddClipWidget(MediaAsset(MediaFile("v2.mp4"), 1), 0);
    ASSERT_TRUE(clip && clip->GetClip());
    ASSERT_EQ(clip->GetClip()->GetInPoint(), 0);
    // The model moves the clip away from the start behind the view's back.
    const auto moveAway = [&] {
        ASSERT_EQ(clip->GetClip()->UpdateInPoint(3000), 0);
        ASSERT_EQ(clip->GetClip()->GetInPoint(), 3000);
    };

    view->magnetSwitch()->setChecked(false);
    moveAway();
    emit timeline->sigAlignLeft();
    EXPECT_EQ(clip->GetClip()->GetInPoint(), 3000);

    view->magnetSwitch()->setChecked(true);
    QTest::qWait(50);
    moveAway();
    emit timeline->sigAlignLeft();
    EXPECT_TRUE(Waits([&] { return clip && clip->GetClip() && clip->GetClip()->GetInPoint() == 0; }))
        << clip->GetClip()->GetInPoint();
}

TEST(TimelineRows, TheTransitionPanelsApplyAllReachesEveryCut)
{
    EnsureApp();
    Editor editor(QString(), "apply-all row");
    BTimelineWidget* view = editor->timeline();
    view->magnetSwitch()->setChecked(false);
    const QPointer<BTimeline> timeline = BEngineManager::Inst()->CurTimeline();
    timeline->SetCurPixPerMSecond(0.1);
    BTrackWidget* row = view->trackList()->InsertTrack(1, BTrackGeneral);
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(row->AddClipWidget(MediaAsset(MediaFile("v2.mp4"), 1), i * 2000 * 0.1), nullptr);
    BAssetInfo fx = MediaAsset(QString(), qma::ClipTransition);
    fx.displayName = QStringLiteral("dissolve");
    row->AddClipWidget(fx, 1990 * 0.1);
    const auto transitions = [row] {
        QList<QPointer<BClip>> out;
        for (const QPointer<BClip>& c : row->ModelTrack()->GetClips())
            if (c && c->Type() == qma::ClipTransition)
                out.append(c);
        return out;
    };
    ASSERT_TRUE(Waits([&] { return transitions().size() == 1; }));

    // The panel's apply-all button gives the second cut the transition too.
    emit editor->properties()->signalTransitionApplyAll(transitions().first());
    EXPECT_TRUE(Waits([&] { return transitions().size() == 2; })) << transitions().size();
}

}  // namespace
