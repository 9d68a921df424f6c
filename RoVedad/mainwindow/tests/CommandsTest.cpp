// The window's commands: keyboard shortcuts and their routing, the shortcut
// editor's preset switch, the help commands and their guards, materials
// handed to the timeline, the project-name widget and the cover mode.
#include "MainWindowFixture.h"

#include "BAssetInfo.h"
#include "BHelpMgr.h"
#include "BIconButton.h"
#include "BMaterialInst.h"
#include "BShortcutEditDialog.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "BasicVariables.h"
#include "CKvCommonDialogs.h"
#include "CKvLineEdit.h"
#include "CKvReminderWidget.h"
#include "CKvSmallWidgets.h"
#include "KvLocalSettings.h"
#include "KvMainTitleCenterWidget.h"
#include "KvRecords.h"
#include "KvMediaBinWidgets.h"
#include "KvWidgetUtils.h"
#include "PosUtil.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

using namespace mwtest;
using SC = KvShortCutManager;

// Answers the next modal dialog: OK when accept, otherwise Cancel.
void answerNextDialog(bool accept)
{
    QTimer::singleShot(50, [accept] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return answerNextDialog(accept);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            accept ? dialog->done(1) : dialog->reject();
    });
}

struct Fixture : ::testing::Test {
    std::unique_ptr<Editor> editor;
    void SetUp() override
    {
        EnsureApp();
        editor.reset(new Editor(MakeDraft(TimelineSnapshot()), "commands"));
    }
    void TearDown() override { editor.reset(); }
    CKvMainEditWindow* window() { return editor->window; }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

using Shortcuts = Fixture;

TEST_F(Shortcuts, UndoRunsBetweenTheTwoShortcutSignals)
{
    // One edit to undo: the magnet switch is part of the snapshot.
    BTimelineWidgetJsonHelper* history = window()->timeline()->JsonHelper();
    window()->timeline()->magnetSwitch()->setChecked(true);
    BEngineManager::Inst()->saveOperator("magnet");
    ASSERT_TRUE(kivotest::WaitFor([&] { return history->CurrentStep() == 1; }, 1000));
    QStringList order;
    QObject::connect(window(), &CKvMainEditWindow::beforeShortcutTrigger, window(), [&](SC::EditedShortcut id) {
        order << QString("before %1 at step %2").arg(id).arg(history->CurrentStep());
    });
    QObject::connect(window(), &CKvMainEditWindow::shortcutTriggered, window(), [&](SC::EditedShortcut id) {
        order << QString("after %1 at step %2").arg(id).arg(history->CurrentStep());
    });
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(order, QStringList({"before 12 at step 1", "after 12 at step 0"}));
}

TEST_F(Shortcuts, NudgesCloserThan200msMakeOneUndoStep)
{
    QSignalSpy steps(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Left, Qt::ControlModifier);
        QTest::qWait(30);
    }
    EXPECT_TRUE(steps.isEmpty());
    ASSERT_TRUE(kivotest::WaitFor([&] { return !steps.isEmpty(); }, 1000));
    QTest::qWait(300);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.at(0).at(0).toString(), "Nudge left");
}

TEST_F(Shortcuts, DeleteGoesWhereTheFocusIs)
{
    window()->timeline()->trackList()->setFocus();
    press(Qt::Key_Delete);
    press(Qt::Key_Backspace);

    // A tile of the media bin (a lost file, from the draft), current and
    // focused: Delete asks, then removes the tile and leaves the timeline.
    CKvPageAsset* page = window()->browser()->pageAsset();
    const QString gone = QDir::temp().filePath("kivo-commands-gone.mp4");
    QJsonArray files{QJsonObject{{"srcPath", gone}, {"itemType", 4}, {"duration", 5000}}};
    page->initListByDraft(files);
    ASSERT_TRUE(kivotest::WaitFor([&] { return page->importsIdle() && page->tileOf(gone); }));
    page->listWidget()->setCurrentItem(page->tileOf(gone)->row());
    page->listWidget()->setFocus();
    answerNextDialog(true);
    press(Qt::Key_Delete);
    EXPECT_EQ(page->tileOf(gone), nullptr);
    EXPECT_TRUE(page->assetList().isEmpty());
}

TEST_F(Shortcuts, APresetSwitchInTheEditorRebuildsShortcutsAndMenuTexts)
{
    SC* manager = SC::Instance();
    manager->preinstall_shortcut_type = SC::FinalCutPro;
    manager->set_shortcut_map(SC::DefaultShortcutMap(SC::FinalCutPro));
    BIconButton* button = nullptr;
    for (BIconButton* b : window()->findChildren<BIconButton*>())
        if (b->text() == "Shortcut")
            button = b;
    ASSERT_NE(button, nullptr);
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<BShortcutEditDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        dialog->grab().save(Artifact("BShortcutEditDialog"));
        dialog->choosePreset(SC::Kivo);
        EXPECT_TRUE(dialog->save());
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(manager->preinstall_shortcut_type, SC::Kivo);
    EXPECT_EQ(manager->shortcut_map(), SC::DefaultShortcutMap(SC::Kivo));

    size_t expected = 0;
    for (const auto& entry : SC::DefaultShortcutMap(SC::Kivo))
        for (const SC::Shortcut& s : entry.second)
            expected += SC::TransferQtKeyToSBCKey(s.key) != int(s.key) ? 2 : 1;
    EXPECT_EQ(size_t(window()->findChildren<QShortcut*>().size()), expected);
    const QString four(4, QChar(0x3000));
    const QString six(6, QChar(0x3000));
    EXPECT_EQ(window()->getAction("Undo")->text(), "Undo" + four + "Ctrl+Z");
    EXPECT_EQ(window()->getAction("Delete")->text(), "Delete" + four + "Delete/Backspace");
    EXPECT_EQ(window()->getAction("Exit")->text(), "Exit" + six + "Ctrl + Q");
    EXPECT_FALSE(window()->getAction("Undo")->isEnabled());
    EXPECT_TRUE(window()->findChild<QPushButton*>("btn_close")->isEnabled());

    // An action without combinations: no shortcut object, only the spaces.
    SC::ShortcutMap map = manager->shortcut_map();
    map[SC::Import] = {};
    manager->set_shortcut_map(map);
    EXPECT_EQ(window()->getAction("Import")->text(), "Import" + six);
    EXPECT_EQ(size_t(window()->findChildren<QShortcut*>().size()), expected - 1);
    manager->preinstall_shortcut_type = SC::FinalCutPro;
    manager->set_shortcut_map(SC::DefaultShortcutMap(SC::FinalCutPro));
}

using Help = Fixture;

TEST_F(Help, PagesOpenOnlyWhenTheMainHostResolves)
{
    QList<QUrl> opened;
    kivo::SetExternalUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto setHost = [](const QString& host) {
        KvLocalSettings settings("hosts");
        if (host.isEmpty())
            settings.remove("main_site");
        else
            settings.setValue("main_site", host);
        settings.writeNow();
        BasicVariables::Init();
    };
    setHost("https://invalid.");
    window()->getAction("F&&Q")->trigger();
    ASSERT_TRUE(kivotest::WaitFor([&] { return toastText(window()).contains("Network exception"); }, 15000));
    EXPECT_TRUE(opened.isEmpty());

    setHost("http://127.0.0.1:9");
    window()->getAction("F&&Q")->trigger();
    ASSERT_TRUE(kivotest::WaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QList<QUrl>({QUrl("http://127.0.0.1:9/blackboard/activity-F6ORYcJA4P.html")}));
    setHost(QString());
    kivo::SetExternalUrlOpener(nullptr);
}

TEST_F(Help, TheLogUploadIsOnlyForTheFeedbackPagesAndTheUsersConsent)
{
    Events events;
    QPointer<BHelpMgr> help = BHelpMgr::GetInstance();
    QSignalSpy started(help.data(), &BHelpMgr::logUploadStarted);
    const QUrl faq(BasicVariables::FandQHtml);
    help->OnCefAppMsgReceived("submit_log-1", QUrl("https://pages.example.com/x.html"));
    help->OnCefAppMsgReceived("submit_log", faq);
    help->OnCefAppMsgReceived("other-1", faq);
    EXPECT_EQ(started.count(), 0);
    answerNextDialog(false);
    help->OnCefAppMsgReceived("submit_log-1", faq);
    EXPECT_EQ(started.count(), 0);
    answerNextDialog(true);
    help->OnCefAppMsgReceived("submit_log-1", QUrl(BasicVariables::feedbackHtml));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(events.named("editor.homepage.feedback.confirm.click").size(), 1u);

    // The upload takes logs and dumps, never session or cookie files.
    const QString logs = PosUtil::GetLogPos();
    for (const QString& name : {QString("extra.log"), QString("Cookies"), BasicVariables::sessDataFile}) {
        QFile file(logs + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    QStringList names;
    for (const QString& path : BHelpMgr::LogFilesForUpload())
        names << QFileInfo(path).fileName();
    EXPECT_TRUE(names.contains("extra.log"));
    EXPECT_FALSE(names.contains("Cookies"));
    EXPECT_FALSE(names.contains(BasicVariables::sessDataFile));
}

TEST_F(Help, TheMobilePageOpensOnlyFromTheResourceFolder)
{
    QList<QUrl> opened;
    kivo::SetExternalUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(kivo::OpenLocalPage(QUrl("file:///etc/passwd"), QDir::tempPath()));
    QTemporaryDir folder;
    QDir().mkpath(folder.path() + "/res/html");
    QFile page(folder.path() + "/res/html/downloadMobile.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_TRUE(kivo::OpenLocalPage(QUrl::fromLocalFile(page.fileName()), folder.path()));
    EXPECT_FALSE(kivo::OpenLocalPage(QUrl::fromLocalFile(folder.path() + "/res/../../x.html"), folder.path()));
    EXPECT_EQ(opened.size(), 1);
    kivo::SetExternalUrlOpener(nullptr);
}

using Materials = Fixture;

TEST_F(Materials, TrimmedMaterialsArriveAsAssetsWithTheirPoints)
{
    Events events;
    QList<const AssetItemInfo*> items;
    QList<BAssetInfo> assets;
    QObject::connect(window()->timeline(), QOverload<const AssetItemInfo*>::of(&BTimelineWidget::sigAddItem), window(),
                     [&items](const AssetItemInfo* item) { items << item; });
    QObject::connect(window()->timeline(), QOverload<const BAssetInfo&>::of(&BTimelineWidget::sigAddItem), window(),
                     [&assets, &events](const BAssetInfo& asset) {
                         assets << asset;
                         // From the preview the event comes first.
                         if (asset.srcPath == "/m/preview.mp4") {
                             EXPECT_EQ(events.named("editor.editor.track.add.click").size(), 4u);
                         }
                     });

    AssetItemInfo local;
    local.itemType = assetItemTypeLocalVideo;
    local.srcPath = "/m/local.mp4";
    local.videoType = videoSpecificTypeLocal;
    local.duration = 3600000;
    window()->OnSignalAddItem(&local);
    ASSERT_EQ(items.size(), 1);

    AssetItemInfo music;
    music.itemType = assetItemTypeLocalAudio;
    music.srcPath = "/m/music.mp3";
    music.audioType = audioSpecificTypeLibraryBgm;
    music.duration = 180000;
    BMaterialInst::Inst()->AddInOutPoints(music.srcPath, {music.srcPath, 65000, 125000});
    window()->OnSignalAddItem(&music);
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets[0].type, 2);
    EXPECT_EQ(assets[0].properties.value(1001).toLongLong(), 65000);
    EXPECT_EQ(assets[0].properties.value(1002).toLongLong(), 125000);

    AssetItemInfo meme;
    meme.itemType = assetItemTypeVideoMaterial;
    meme.categoryItemType = 8;
    meme.videoType = videoSpecificTypeLibrary;
    meme.duration = 1000;
    window()->OnSignalAddItem(&meme);

    BMaterialInst::Inst()->AddInOutPoints("/m/preview.mp4", {"/m/preview.mp4", 0, 500});
    BAssetInfo preview;
    preview.type = 1;
    preview.srcPath = "/m/preview.mp4";
    preview.duration = 500;
    window()->OnSignalPlayerAddItem(preview);
    EXPECT_EQ(assets.size(), 2);

    const auto added = events.named("editor.editor.track.add.click");
    ASSERT_EQ(added.size(), 4u);
    struct Want {
        const char* method;
        const char* clipped;
        const char* type;
        const char* source;
        const char* clipTime;
        const char* duration;
    } want[] = {{"2", "2", "2", "1", "", "01:00:00"},
                {"2", "1", "1", "4", "01:05--02:05", "03:00"},
                {"2", "2", "2", "3", "", "00:01"},
                {"1", "1", "2", "2", "00:00--00:01", "00:01"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Field(added[i], "add_method"), want[i].method);
        EXPECT_EQ(Field(added[i], "whether_clipped"), want[i].clipped);
        EXPECT_EQ(Field(added[i], "material_type"), want[i].type);
        EXPECT_EQ(Field(added[i], "material_source"), want[i].source);
        EXPECT_EQ(Field(added[i], "clip_time"), want[i].clipTime);
        EXPECT_EQ(Field(added[i], "raw_material_deration"), want[i].duration);
    }
    EXPECT_EQ(added[0].fields.size(), 5u);  // no clip_time without a trim
}

using Frame = Fixture;

TEST_F(Frame, AutoSaveTipCoverModeAndEditMenu)
{
    auto* tip = window()->findChild<QLabel*>("autoSaveTip");
    emit window()->timeline()->sigAutoSaveDraft(-1);
    EXPECT_TRUE(tip->text().isEmpty());
    emit window()->timeline()->sigAutoSaveDraft(0);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d auto saved$").match(tip->text()).hasMatch())
        << tip->text().toStdString();

    QPointer<QWidget> cover = window();
    window()->OnDisableWholeViewExceptTimeline(false, cover);
    EXPECT_TRUE(cover.isNull());
    window()->OnDisableWholeViewExceptTimeline(true, cover);
    ASSERT_FALSE(cover.isNull());
    const auto covers = window()->findChildren<CKvCoverWidget*>();
    EXPECT_EQ(covers.size(), 2);
    EXPECT_EQ(covers[1]->x(), 0);
    window()->OnDisableWholeViewExceptTimeline(true, cover);
    EXPECT_EQ(window()->findChildren<CKvCoverWidget*>().size(), 2);
    window()->grab().save(Artifact("CoverMode"));
    window()->OnDisableWholeViewExceptTimeline(false, cover);
    EXPECT_FALSE(covers[0]->isVisible());

    // The stand-in timeline supports no edit: opening the Edit menu leaves
    // every edit item disabled.
    auto* edit = window()->findChild<QMenu*>("editMenu");
    window()->menuBarWidget()->setActiveAction(edit->menuAction());
    ASSERT_TRUE(kivotest::WaitFor([edit] { return edit->isVisible(); }));
    edit->grab().save(Artifact("EditMenu"));
    for (QAction* action : edit->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    edit->hide();
}

TEST(TitleCenterWidget, TemporaryTextsElisionAndTheRenameEvent)
{
    EnsureApp();
    Events events;
    QWidget host;
    auto* title = new KvMainTitleCenterWidget("202401011200", &host);
    host.resize(400, 40);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    EXPECT_EQ(title->size(), QSize(252, 36));

    title->OnChangeTitleText("Rotate: 90°", true);
    EXPECT_EQ(title->titleLabel()->text(), "Rotate: 90°");
    EXPECT_FALSE(title->editButton()->isVisible());
    ASSERT_TRUE(kivotest::WaitFor([&] { return title->titleLabel()->text() == "202401011200"; }, 1000));
    EXPECT_TRUE(title->editButton()->isVisible());
    title->OnChangeTitleText("Previewing : clip.mp4");
    QTest::qWait(300);
    EXPECT_EQ(title->titleLabel()->text(), "Previewing : clip.mp4");
    EXPECT_EQ(title->projectName, "202401011200");
    title->OnChangeTitleText(QString());
    EXPECT_EQ(title->titleLabel()->text(), "202401011200");

    const QString longName = QString("a very long project name ").repeated(3);  // 75 characters
    title->SetProjectName(longName, true);
    EXPECT_TRUE(title->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(title->titleLineEdit()->text(), longName);

    // A finished edit always announces; the event only after a focused edit.
    QSignalSpy changed(title, &KvMainTitleCenterWidget::signalProjectNameChanged);
    title->OnProjectNameLineEditFinished();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(events.named("editor.editor.project.rename.click").empty());
    QTest::mouseClick(title->titleLabel(), Qt::LeftButton);
    ASSERT_TRUE(title->isEditing());
    QTest::keyClicks(title->titleLineEdit(), "x");
    QTest::keyClick(title->titleLineEdit(), Qt::Key_Return);
    EXPECT_GE(changed.count(), 2);  // Return, and the focus leaving the hidden edit
    EXPECT_EQ(title->projectName, "x");
    EXPECT_EQ(events.named("editor.editor.project.rename.click").size(), 1u);
}

}  // namespace
