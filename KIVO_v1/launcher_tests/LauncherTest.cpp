// The launcher on the real engine: start-up with the OpenGL check, opening a
// draft and coming back, a new project from the editor, the upgrade question
// of earlier-product drafts, launch messages, and the ways the application
// ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include "BUploadVideoManager.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "CKvWidgetContainer.h"
#include "DraftItem.h"
#include "DraftWidget.h"
#include "DraftWorksWidget.h"
#include "KIVO_v1.h"
#include "KvMainTitleCenterWidget.h"
#include "mainwindow/tests/MainWindowFixture.h"
#include "register_manager.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

using namespace mwtest;

// Answers the next modal dialog with done(code), or with Escape when code < 0.
void answerNextDialog(int code, QString* seenName = nullptr)
{
    QTimer::singleShot(50, [code, seenName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return answerNextDialog(code, seenName);
        if (seenName)
            *seenName = dialog->objectName() + QLatin1Char(':') + dialog->property("kind").toString();
        if (code < 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->done(code);
    });
}

// Answers the next modal dialog of that object name, leaving others alone.
void answerDialogNamed(const QString& name, int code)
{
    QTimer::singleShot(50, [name, code] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name)
            return answerDialogNamed(name, code);
        dialog->done(code);
    });
}

QStringList openFailures(Events& events)
{
    QStringList codes;
    for (const SensorsEvent& e : events.named("kivo.pc.draft.open"))
        if (Field(e, "step") == "fail")
            codes << Field(e, "error_code");
    return codes;
}

// A draft root of its own per test, with one draft listed in the index.
struct Launcher : ::testing::Test {
    QTemporaryDir root;
    QString uid;
    std::unique_ptr<KIVO_v1> launcher;

    void SetUp() override
    {
        EnsureApp();
        BDraftManager::setDraftFolderPath(root.path());
        uid = MakeDraft(TimelineSnapshot());
        QFile index(root.path() + "/draftInfo.json");
        index.open(QIODevice::WriteOnly);
        index.write(QJsonDocument(QJsonObject{{"draftInfos", QJsonArray{QJsonObject{
                                                                 {"id", uid},
                                                                 {"name", "holiday"},
                                                                 {"duration", 4000000},
                                                                 {"modifyTime", 1700000000000.0},
                                                             }}}})
                        .toJson());
    }
    void TearDown() override
    {
        launcher.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BRegisterManager::Inst()->UnRegisterdSDKEngine();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KIVO_v1* start()
    {
        launcher = std::make_unique<KIVO_v1>();
        launcher->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(launcher.get()));
        EXPECT_TRUE(kivotest::WaitFor([this] { return launcher->openGLVersion() >= 0; }, 10000));
        return launcher.get();
    }
    // Opens the draft by a double click on its tile.
    void openByTile()
    {
        DraftWidget* grid = launcher->draftWorksWidget()->draftGrid();
        ASSERT_FALSE(grid->shownTiles().empty());
        DraftItem* tile = grid->shownTiles().front();
        QTest::mouseDClick(tile->preview(), Qt::LeftButton, Qt::NoModifier, tile->preview()->rect().center());
    }
    // An upload waits in the queue for a work with a folder; its id.
    QString queueUpload()
    {
        BUploadVideoManager* uploads = BUploadVideoManager::Inst();
        uploads->Reset();
        const QString work = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QDir().mkpath(root.path() + "/works/" + work);
        uploads->SetCurrentWorkId(work);
        uploads->AddUploadQueue({work, "/tmp/none.mp4"});
        return work;
    }
    bool editorOpen() { return launcher->mainWindow() && launcher->mainWindow()->isVisible(); }
};

}  // namespace

TEST(LauncherOpenGl, VersionTextsAndWhatTheCheckShows)
{
    const struct {
        const char* glVersion;
        const char* version;
    } texts[] = {{"4.5 (Core Profile) Mesa 22.3.6", "4.5"},
                 {"3.0 Mesa 22.3.6", "3.0"},
                 {"2.1", "2.1"},
                 {"OpenGL ES 3.2", "0.0"},
                 {"", "0.0"}};
    for (const auto& t : texts)
        EXPECT_EQ(launcher::VersionOfGlString(t.glVersion), t.version) << t.glVersion;
    const struct {
        const char* version;
        int kind;
    } checks[] = {{"4.1", 0}, {"3.3", 0}, {"3.2", 12}, {"2.1", 12}, {"2.0", 14}, {"0.0", 14}};
    for (const auto& c : checks)
        EXPECT_EQ(launcher::OpenGlCheckKind(QString(c.version).toDouble()), c.kind) << c.version;
}

TEST_F(Launcher, StartsOnTheStartPageWithTheMeasuredVersionAndNoBox)
{
    start();
    EXPECT_GE(launcher->openGLVersion(), 3.3);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(launcher->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(launcher->form().min->isVisible());
    EXPECT_TRUE(launcher->form().close->isVisible());
    EXPECT_EQ(CKvWidgetContainer::GetInstance()->startWindow, launcher.get());
    launcher->grab().save(kivotest::ArtifactDir("launcher") + "/launcher.png");
}

TEST_F(Launcher, DraftOpensInTheEditorAndTheLauncherComesBack)
{
    Events events;
    start();
    const QRect geometry = launcher->geometry();
    openByTile();
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    CKvMainEditWindow* editor = launcher->mainWindow();
    EXPECT_FALSE(launcher->isVisible());
    EXPECT_TRUE(BEngineManager::IsRegisterd());
    EXPECT_EQ(editor->titleCenter()->projectName, "holiday");
    ASSERT_TRUE(kivotest::WaitFor([editor] { return editor->timeline()->hasSnapshot(); }, 10000));

    // A second request while the editor is open is refused.
    launcher->draftWorksWidget()->openItem(uid);
    EXPECT_EQ(launcher->mainWindow(), editor);
    EXPECT_EQ(openFailures(events), QStringList{"2"});

    const int snapshots = Snapshots(uid).size();
    QPointer<CKvMainEditWindow> gone = editor;
    emit editor->closeBtnClicked();
    ASSERT_TRUE(kivotest::WaitFor([&] { return gone.isNull() && launcher->isVisible(); }, 10000));
    EXPECT_EQ(launcher->geometry(), geometry);
    EXPECT_FALSE(BEngineManager::IsRegisterd());
    EXPECT_EQ(Snapshots(uid).size(), snapshots + 1);
}

TEST_F(Launcher, NewDraftFromTheEditorOpensANewWindowWithoutTheLauncher)
{
    start();
    QTest::mouseClick(launcher->form().startBtn, Qt::LeftButton);
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    QPointer<CKvMainEditWindow> first = launcher->mainWindow();
    QAction* newDraft = nullptr;
    for (QAction* action : first->findChildren<QAction*>())
        if (action->data().toString() == "NewDraft")
            newDraft = action;
    ASSERT_NE(newDraft, nullptr);
    newDraft->trigger();
    bool launcherSeen = false;
    ASSERT_TRUE(kivotest::WaitFor(
        [&] {
            launcherSeen = launcherSeen || launcher->isVisible();
            return first.isNull() && editorOpen();
        },
        10000));
    EXPECT_FALSE(launcherSeen);
    EXPECT_TRUE(BEngineManager::IsRegisterd());
}

TEST_F(Launcher, FinishedRecordingOpensANewDraftWithTheFileInItsMediaBin)
{
    const QString recording = kivotest::TestVideo("recording.mp4", "320x180", 2);
    ASSERT_FALSE(recording.isEmpty());
    start();
    // While a work's release dialog runs only a reminder is shown.
    launcher->draftWorksWidget()->OpenExportReleaseDialog = true;
    launcher->OnCaptureFinish(recording);
    EXPECT_EQ(launcher->mainWindow(), nullptr);
    launcher->draftWorksWidget()->OpenExportReleaseDialog = false;

    launcher->OnCaptureFinish(recording);
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    CKvPageAsset* bin = launcher->mainWindow()->browser()->pageAsset();
    // The recording lies under the temporary folder: the bin holds its copy.
    ASSERT_TRUE(kivotest::WaitFor([&] { return bin->importsIdle() && bin->assetList().size() == 1; }, 10000));
    EXPECT_TRUE(QFileInfo(bin->assetList().first().srcPath).fileName().startsWith("recording"));
}

TEST_F(Launcher, EarlierProductDraftAsksBeforeItOpens)
{
    Events events;
    QFile xml(DraftFolder(uid) + "/old.xml");
    xml.open(QIODevice::WriteOnly);
    xml.write("<SVProject/>");
    xml.close();
    start();
    const struct {
        int answer;
        const char* code;
    } cases[] = {{0, "4"}, {1, "5"}};
    QStringList expected;
    for (const auto& c : cases) {
        QString seen;
        answerNextDialog(c.answer, &seen);
        // Agreeing runs the upgrade, which refuses this project and says so.
        if (c.answer == 1)
            answerDialogNamed(QStringLiteral("oldDraftFailureBox"), 0);
        launcher->draftWorksWidget()->openItem(uid);
        expected << c.code;
        EXPECT_EQ(openFailures(events), expected);
        EXPECT_TRUE(seen.startsWith("upgradeDraftBox"));
        EXPECT_EQ(launcher->mainWindow(), nullptr);
        EXPECT_FALSE(BEngineManager::IsRegisterd());
        EXPECT_FALSE(launcher->isOpening());
    }
}

TEST_F(Launcher, OnlyAWholeCloudDraftMessageIsActedOn)
{
    start();
    DraftWorksWidget* page = launcher->draftWorksWidget();
    launcher->showViewByMessage("open kivo://showCloudDraft?id=zzz now");
    EXPECT_TRUE(page->lastCloudDraftRequest().isEmpty());
    launcher->showViewByMessage("KIVO://showCloudDraft?id=abc");
    EXPECT_EQ(page->lastCloudDraftRequest(), "abc");
}

TEST_F(Launcher, ClosingTheLauncherEndsTheApplication)
{
    start();
    QSignalSpy quit(launcher.get(), &KIVO_v1::applicationQuit);
    launcher->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(launcher.get()));
    QTest::keyClick(launcher.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(launcher->isVisible());
}

TEST_F(Launcher, CloseWithAnUploadRunningAsksAndKeepsItsState)
{
    start();
    const QString work = queueUpload();
    QSignalSpy quit(launcher.get(), &KIVO_v1::applicationQuit);

    // Escape: nothing happens. Upload in the background: minimised.
    answerNextDialog(-1);
    launcher->close();
    EXPECT_TRUE(launcher->isVisible());
    answerNextDialog(1);
    launcher->close();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(kivotest::WaitFor([this] { return launcher->isMinimized(); }, 2000));

    // Close: the upload pauses, its state is written, the application ends.
    answerNextDialog(0);
    launcher->close();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/works/" + work + "/upload.data"));
    BUploadVideoManager::Inst()->Reset();
}

TEST_F(Launcher, SystemQuitClosesTheEditorThenTheLauncherWithoutAsking)
{
    start();
    const QString work = queueUpload();
    openByTile();
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    CKvMainEditWindow* editor = launcher->mainWindow();
    ASSERT_TRUE(kivotest::WaitFor([editor] { return editor->timeline()->hasSnapshot(); }, 10000));
    const int snapshots = Snapshots(uid).size();
    QSignalSpy quit(launcher.get(), &KIVO_v1::applicationQuit);
    launcher->RequestQuit();
    ASSERT_TRUE(kivotest::WaitFor([&] { return quit.count() == 1; }, 10000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Snapshots(uid).size(), snapshots + 1);
    EXPECT_TRUE(QFileInfo::exists(root.path() + "/works/" + work + "/upload.data"));
    EXPECT_FALSE(BEngineManager::IsRegisterd());
    BUploadVideoManager::Inst()->Reset();
}
