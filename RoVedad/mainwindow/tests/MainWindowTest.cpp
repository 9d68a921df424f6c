// The main window on the real engine: opening a draft, renaming and saving
// it, a damaged draft, the ways out of the window, the hardware switches and
// the track report.
#include "MainWindowFixture.h"
#include "crash_report_manager.h"

#include "BMaterialInst.h"
#include "BPanelManager.h"
#include "BPlayerPanel.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "CKvCommonDialogs.h"
#include "CKvIntSlider.h"
#include "CKvLineEdit.h"
#include "KvLocalSettings.h"
#include "KvMainTitleCenterWidget.h"
#include "KvMediaBinWidgets.h"
#include "KvUtils.h"
#include "QmParams.h"
#include "testsupport/KvEngineTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

using namespace mwtest;

QJsonObject indexEntry(const QString& uid)
{
    const QJsonObject index = ReadJson(BDraftManager::draftFolderPath() + QStringLiteral("/draftInfo.json"));
    for (const QJsonValue& v : index.value(QStringLiteral("draftInfos")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString() == uid)
            return v.toObject();
    // The index key is the draft manager's; look at every array.
    for (const QJsonValue& list : index)
        for (const QJsonValue& v : list.toArray())
            if (v.toObject().value(QStringLiteral("id")).toString() == uid)
                return v.toObject();
    return QJsonObject();
}

TEST(MainWindow, OpensMaximisedRenamedAndSavedBackWithItsOwnKeys)
{
    EnsureApp();
    QJsonObject original = TimelineSnapshot();
    original.insert("mainWindow", QJsonDocument::fromJson(R"({"browserPanelFiles": [
        {"srcPath": "/m/a.mp4", "itemType": 4, "duration": 5000}]})")
                                      .object());
    original.insert("draftCreatedVersion", "3.2.1");
    original.insert("materialInOutPoints", QJsonDocument::fromJson(R"([7,
        {"srcPath": "/m/a.mp4", "trimIn": 1500.9, "trimOut": 4200}])")
                                               .array());
    const QString uid = MakeDraft(original);
    const QStringList before = Snapshots(uid);

    Editor editor(uid, "old name");
    EXPECT_TRUE(editor->isMaximized());
    EXPECT_EQ(editor->objectName(), "MainEditWindow");
    EXPECT_EQ(editor->findChild<QMenuBar*>("mainMenuBar")->parentWidget()->parentWidget()->objectName(), "titleBar");
    // The in/out points came back, truncated; the number element was skipped.
    ASSERT_EQ(BMaterialInst::Inst()->InOutPoints().size(), 1);
    EXPECT_EQ(BMaterialInst::Inst()->InOutPoints().first().trimIn, 1500);
    EXPECT_TRUE(editor->grab().save(Artifact("CKvMainEditWindow")));

    // Rename in the title bar, then Ctrl+S.
    KvMainTitleCenterWidget* title = editor->titleCenter();
    QTest::mouseClick(title->editButton(), Qt::LeftButton);
    ASSERT_TRUE(title->isEditing());
    QTest::keyClicks(title->titleLineEdit(), "trip");
    QTest::keyClick(title->titleLineEdit(), Qt::Key_Return);
    EXPECT_FALSE(title->isEditing());
    EXPECT_EQ(title->projectName, "trip");
    QTest::keyClick(editor.window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Snapshots(uid).size(), before.size() + 1);
    EXPECT_EQ(indexEntry(uid).value("name").toString(), "trip");

    QJsonObject saved = NewestSnapshot(uid, before);
    // The timeline wrote its own keys back as it read them; the needle
    // starts at 0 on opening, and the canvas geometry is the one the monitor
    // shows (the draft was written by a timeline without a monitor).
    const QStringList shown{"modifyTime", "needlePos", "tracks", "aspect_type", "height", "ratio"};
    for (const QString& key : TimelineSnapshot().keys()) {
        if (!shown.contains(key))
            EXPECT_EQ(saved.value(key), original.value(key)) << key.toStdString();
    }
    EXPECT_EQ(saved.value("aspect_type").toInt(), 2);
    EXPECT_NEAR(saved.value("ratio").toDouble(), 16.0 / 9.0, 0.01);
    QStringList files;
    for (const QJsonValue& track : saved.value("tracks").toArray())
        for (const QJsonValue& clip : track.toObject().value("clips").toArray())
            files << QFileInfo(clip.toObject().value("AssetInfo").toObject().value("srcPath").toString()).fileName();
    files.sort();
    EXPECT_EQ(files, QStringList({"s2.wav", "v2.mp4"}));
    // The media bin writes the draft's file back, lost (there is no /m/a.mp4).
    const QJsonArray binFiles = saved.value("mainWindow").toObject().value("browserPanelFiles").toArray();
    ASSERT_EQ(binFiles.size(), 1);
    EXPECT_EQ(binFiles[0].toObject().value("srcPath").toString(), "/m/a.mp4");
    EXPECT_EQ(saved.value("draftCreatedVersion").toString(), "3.2.1");
    EXPECT_EQ(saved.value("materialInOutPoints").toArray(),
              QJsonDocument::fromJson(R"([{"srcPath": "/m/a.mp4", "trimIn": 1500, "trimOut": 4200}])").array());
    EXPECT_EQ(saved.size(), original.size());
}

TEST(MainWindow, ADraftWithoutWindowKeysGetsThemAndANewDraftSavesToo)
{
    EnsureApp();
    const QString uid = MakeDraft(TimelineSnapshot());
    const QStringList before = Snapshots(uid);
    {
        Editor editor(uid, "plain", false);
        editor->timeline()->saveDraft(false);
    }
    const QJsonObject saved = NewestSnapshot(uid, before);
    EXPECT_EQ(saved.value("mainWindow").toObject().value("browserPanelFiles"), QJsonArray());
    EXPECT_FALSE(saved.contains("materialInOutPoints"));  // an empty table writes no key
    EXPECT_FALSE(saved.value("draftCreatedVersion").toString().isEmpty());

    // A new draft: the draft manager writes its first snapshot; saves add more.
    Editor fresh(QString(), QString(), false);
    const QString newUid = BEngineManager::Inst()->getDraftManager()->uid();
    ASSERT_TRUE(BDraftManager::isDraftId(newUid));
    const int count = Snapshots(newUid).size();
    EXPECT_EQ(fresh->timeline()->saveDraft(false), 0);
    EXPECT_EQ(Snapshots(newUid).size(), count + 1);
}

TEST(MainWindow, MediaBinAndPropertyPanelsFollowTheTimeline)
{
    EnsureApp();
    const QString video = kivotest::TestVideo("window-bin.mp4", "320x180", 2);
    ASSERT_FALSE(video.isEmpty());
    Editor editor(MakeDraft(TimelineSnapshot()), "panels");
    CKvPageAsset* page = editor->browser()->pageAsset();
    page->onAutoAddAsset(video, false, false);
    // A file under the temporary folder is copied into the drafts' folder.
    ASSERT_TRUE(kivotest::WaitFor([&] { return page->importsIdle() && page->assetList().size() == 1; }, 10000));
    const QString held = page->assetList().first().srcPath;
    ASSERT_NE(page->tileOf(held), nullptr);

    // A clip of the file on the timeline counts as a use in the media bin.
    BTimeline* timeline = BEngineManager::Inst()->CurTimeline();
    QPointer<BClip> clip = kivotest::PlaceClip(timeline, held, 1);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(kivotest::WaitFor([&] { return page->tileOf(held)->refCount() == 1; }));

    // The property panels follow the selection; their edits become the
    // draft's undo steps and their seeks move the timeline's cursor.
    emit timeline->sigSelectClipChange({clip});
    BPanelManager* panels = editor->properties();
    EXPECT_EQ(panels->checkedTab(), "Frame");
    auto* mirror = panels->findChild<QPushButton*>("button_LRMirror");
    ASSERT_NE(mirror, nullptr);
    QSignalSpy steps(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);
    mirror->click();
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), "Flip Video");
    emit panels->signalTimelineSeek(1000);
    EXPECT_NEAR(timeline->GetCurPos(), 1000, 34);

    // The monitor: a rotation typed in the frame panel shows its angle in
    // the title bar; a rotation made on the canvas is written by the panel
    // of the selected clip.
    emit panels->signalRotateChanged(30);
    EXPECT_TRUE(kivotest::WaitFor([&] { return editor->titleCenter()->titleLabel()->text().contains("30"); }))
        << editor->titleCenter()->titleLabel()->text().toStdString();
    emit editor->player()->SignalClipRotateChanged(45);
    auto* rotate = panels->findChild<CKvIntSlider*>("slider_rotate");
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->value(), 45);
    EXPECT_TRUE(editor->grab().save(Artifact("CKvMainEditWindow_panels")));

    // The draft keeps the media bin's file.
    QJsonObject snapshot;
    editor->slot_timeLineWidget_saveDraft(snapshot);
    const QJsonArray files = snapshot.value("mainWindow").toObject().value("browserPanelFiles").toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value("srcPath").toString(), held);
}

TEST(MainWindow, ADamagedDraftIsShownAndNeverWrittenOver)
{
    EnsureApp();
    const QString uid = MakeDraft(QJsonObject(), "{ \"tracks\": [ cut off here");
    const QStringList files = QDir(DraftFolder(uid)).entryList(QDir::Files);
    {
        Editor editor(uid, "broken");
        ASSERT_TRUE(kivotest::WaitFor([&] {
            auto* box = editor->findChild<CKvMsgDialog*>();
            return box && box->isVisible() && box->property("kivoRole").toString() == "draftDamaged";
        }));
        editor->findChild<CKvMsgDialog*>()->reject();
        QTest::qWait(50);
        editor->activateWindow();
        ASSERT_TRUE(kivotest::WaitFor([&] { return QApplication::activeWindow() == editor.window; }));
        QTest::keyClick(editor.window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(toastText(editor.window).contains("could not be saved")) << toastText(editor.window).toStdString();
        QSignalSpy back(editor.window.data(), &CKvMainEditWindow::backHomeWindow);
        editor->close();
        EXPECT_EQ(back.count(), 1);
    }
    EXPECT_EQ(QDir(DraftFolder(uid)).entryList(QDir::Files), files);
    EXPECT_TRUE(indexEntry(uid).isEmpty());
}

// Each way out: what the launcher is told, the route, and the snapshots.
TEST(MainWindow, EveryWayOutSavesOnceAndReportsItsRoute)
{
    EnsureApp();
    enum Way { TitleClose, FileExitByKeyboard, NewDraftMenu };
    struct Case {
        Way way;
        int route;
    } cases[] = {{TitleClose, 0}, {FileExitByKeyboard, 2}, {NewDraftMenu, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.way));
        const QString uid = MakeDraft(TimelineSnapshot());
        const int before = Snapshots(uid).size();
        Editor editor(uid, "ways");
        QSignalSpy back(editor.window.data(), &CKvMainEditWindow::backHomeWindow);
        if (c.way == TitleClose) {
            QTest::mouseClick(editor->findChild<QPushButton*>("btn_close"), Qt::LeftButton);
        } else {
            auto* menu = editor->findChild<QMenu*>("fileMenu");
            editor->menuBarWidget()->setActiveAction(menu->menuAction());
            ASSERT_TRUE(kivotest::WaitFor([menu] { return menu->isVisible(); }));
            // With nothing active, Up selects the last item, Down the first.
            if (c.way == FileExitByKeyboard) {
                QTest::keyClick(menu, Qt::Key_Up);
                EXPECT_EQ(menu->activeAction()->data().toString(), "Exit");
            } else {
                QTest::keyClick(menu, Qt::Key_Down);
                EXPECT_EQ(menu->activeAction()->data().toString(), "NewDraft");
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
        ASSERT_TRUE(kivotest::WaitFor([&] { return back.count() == 1; }));
        EXPECT_EQ(back.at(0).at(0).toInt(), 0);
        EXPECT_EQ(editor->exitRoute, c.route);
        EXPECT_EQ(Snapshots(uid).size(), before + 1);
        EXPECT_FALSE(editor->isVisible());
        // The launcher owns the window: closing never deletes it.
        EXPECT_FALSE(editor->testAttribute(Qt::WA_DeleteOnClose));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(editor.window.isNull());

        // A later close: 1, nothing saved, the route as it was.
        editor->close();
        ASSERT_EQ(back.count(), 2);
        EXPECT_EQ(back.at(1).at(0).toInt(), 1);
        EXPECT_EQ(editor->exitRoute, c.route);
        EXPECT_EQ(Snapshots(uid).size(), before + 1);
    }
}

TEST(MainWindow, AQuitRequestDuringAnExportOnlyAsksTheExport)
{
    EnsureApp();
    const QString uid = MakeDraft(TimelineSnapshot());
    const int before = Snapshots(uid).size();
    Editor editor(uid, "quit");
    QSignalSpy back(editor.window.data(), &CKvMainEditWindow::backHomeWindow);
    QSignalSpy quit(editor.window.data(), &CKvMainEditWindow::shouldQuit);
    editor->closeAllowed = false;
    editor->RequestQuit();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(editor->quitRequested);
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(Snapshots(uid).size(), before);

    editor->closeAllowed = true;
    editor->RequestQuit();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(back.count(), 1);
    EXPECT_EQ(back.at(0).at(0).toInt(), 0);
    EXPECT_EQ(editor->exitRoute, 2);
    EXPECT_EQ(Snapshots(uid).size(), before + 1);
}

TEST(MainWindow, HardwareSwitchesReachTheEngine)
{
    EnsureApp();
    const QString key = QStringLiteral("-%1/hardware_decoding").arg(utils::GetProjectVersion());
    {
        KvLocalSettings settings("hardware_setting");
        settings.setValue(key, "false");
    }
    const QString uid = MakeDraft(TimelineSnapshot());
    {
        Editor editor(uid, "hw", false);
        QPointer<BTimeline> main = BEngineManager::Inst()->MainTimeline();
        int value = -1;
        long long ll = 0;
        ASSERT_TRUE(main->GetMovieParam(qma::ParamId(qma::MovieParam::HwDecode), &value, &ll, nullptr));
        EXPECT_EQ(value, 0);
        ASSERT_TRUE(main->GetMovieParam(qma::ParamId(qma::MovieParam::HwEncode), &value, &ll, nullptr));
        EXPECT_EQ(value, 1);  // no key: on
        EXPECT_FALSE(kivo::BCrashReportInfoManager::Inst()->HardwareDecode());
        EXPECT_TRUE(kivo::BCrashReportInfoManager::Inst()->HardwareEncode());
    }
    KvLocalSettings settings("hardware_setting");
    settings.remove(key);
}

TEST(MainWindow, TracksAreReportedOncePerNamedDraftAndNeverForANewOne)
{
    EnsureApp();
    Events events;
    const QString uid = MakeDraft(TimelineSnapshot());
    {
        Editor editor(uid, "report", false);
        ASSERT_TRUE(kivotest::WaitFor([&] { return !events.named("editor.editor.track.status.show").empty(); }));
    }
    auto reports = events.named("editor.editor.track.status.show");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Field(reports[0], "track_status"), "1");
    EXPECT_EQ(Field(reports[0], "draft_id"), uid);
    EXPECT_EQ(Field(reports[0], "draft_name"), "report");
    EXPECT_EQ(Field(reports[0], "track_count"), "2");
    EXPECT_EQ(Field(reports[0], "clip_count"), "2");

    {
        // Closed before the tracks were laid out: status 0, counts -1.
        Editor editor(uid, "early", false, false);
    }
    reports = events.named("editor.editor.track.status.show");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(Field(reports[1], "track_status"), "0");
    EXPECT_EQ(Field(reports[1], "track_count"), "-1");

    {
        Editor editor(QString(), QString(), false);
        QTest::qWait(50);
    }
    EXPECT_EQ(events.named("editor.editor.track.status.show").size(), 2u);
}

}  // namespace
