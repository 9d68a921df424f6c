// The launcher on the real engine: start-up with the OpenGL check, the
// start-up checks against the loopback web API, opening a draft and coming
// back, a new project from the editor, the upgrade question
// of earlier-product drafts, launch messages, and the ways the application
// ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include "BUploadVideoManager.h"
#include "BasicVariables.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "CKvWidgetContainer.h"
#include "DraftItem.h"
#include "DraftWidget.h"
#include "DraftWorksWidget.h"
#include "KIVO_v1.h"
#include "KvLocalSettings.h"
#include "KvMainTitleCenterWidget.h"
#include "KvPlatformServer.h"
#include "KvUtils.h"
#include "PCSystemInfo.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "SuerMessageBox.h"
#include "UserProfile.h"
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
        if (seenName) {
            auto* box = qobject_cast<SuerMessageBox*>(dialog);
            *seenName = dialog->objectName() + QLatin1Char(':') +
                        (box ? QString::number(int(box->boxType())) : dialog->property("kind").toString());
        }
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

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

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
        // Every request of the launcher goes to the loopback web API.
        ASSERT_TRUE(KvPlatformServer::Instance().IsRunning());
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

// Runs first in the program (each test has a program of its own under
// ctest): the checks are sent once per run, by the first launcher shown.
TEST_F(Launcher, StartupChecksAreSentOncePerRunAndDecliningTheAgreementEndsTheProgram)
{
    KvPlatformServer& server = KvPlatformServer::Instance();
    server.Set("/x/kivo/pc/upgrade/v2",
               {{"body", R"({"code":0,"data":{"need_upgrade":true,"version":"9.9.9","info":"new",)"
                         R"("package_download_url":"https://example.invalid/p","force_upgrade":false}})"}});
    server.Set("/x/creative-tool/kivo/voice/clone/identity", {{"body", R"({"code":0,"data":{"identification":1}})"}});
    std::shared_ptr<UserProfile> profile = UserProfile::GetProfile();
    profile->SetLogin(42, "SESSDATA=abc; velt_jct=tok");
    profile->SetIdentification(-1);
    Events events;
    start();
    EXPECT_TRUE(kivotest::WaitFor(
        [&] { return profile->GetIdentification() == 1 && !server.Log("/lookup").isEmpty(); }, 15000));
    // The upgrade answer went on to the store lookup and the decision.
    EXPECT_EQ(utils::LastServerUpgradeInfo().version, "9.9.9");
    launcher->hide();
    launcher->show();
    QTest::qWait(300);

    const QJsonArray upgrade = server.Log("/x/kivo/pc/upgrade/v2");
    const QJsonArray identity = server.Log("/x/creative-tool/kivo/voice/clone/identity");
    ASSERT_EQ(upgrade.size(), 1);
    ASSERT_EQ(identity.size(), 1);
    const QJsonObject query = upgrade[0].toObject()["query"].toObject();
    EXPECT_EQ(query["version"].toArray()[0].toString(), ProjectInfo::GetProjectVersion());
    EXPECT_EQ(query["client_type"].toArray()[0].toString(), "1");
    EXPECT_TRUE(query.contains("hardware_info"));
    EXPECT_EQ(query["system_info"].toArray()[0].toString(), QSysInfo::prettyProductName());
    const QString kuvid = QString::fromStdString(PCSystemInfo().GetKuvid());
    const QJsonObject upgradeHeaders = upgrade[0].toObject()["headers"].toObject();
    EXPECT_EQ(upgradeHeaders["cookie"].toString(), "SESSDATA=abc; velt_jct=tok");
    EXPECT_EQ(upgradeHeaders["kuvid"].toString(), kuvid);
    const QJsonObject headers = identity[0].toObject()["headers"].toObject();
    EXPECT_EQ(headers["cookie"].toString(), "SESSDATA=abc; velt_jct=tok");
    EXPECT_EQ(headers["client_app"].toString(), "pc_kivo");
    EXPECT_EQ(headers["app_version"].toString(), ProjectInfo::GetProjectVersion().section('-', 0, 0));
    EXPECT_EQ(headers["mid"].toString(), "42");
    EXPECT_EQ(headers["os_version"].toString(), QString::fromStdString(PCSystemInfo().GetOsVersion()));
    EXPECT_EQ(headers["kuvid"].toString(), kuvid);

    // Declining the updated user agreement ends the event loop with 0.
    QTimer::singleShot(0, [profile] { emit profile->SigOutApp(); });
    QTimer guard;  // ends with the test, so it cannot end a later test's loops
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(events.named("editor.agreement-update.disagree.0.click").size(), 1u);
    profile->Logout();
    server.Reset();
}

TEST_F(Launcher, IdentityAnswersOnlyANumberOrAnotherValueChangeTheProfile)
{
    start();
    QTest::qWait(300);  // the first showing's own check, when this test runs first
    KvPlatformServer& server = KvPlatformServer::Instance();
    const QString path = "/x/creative-tool/kivo/voice/clone/identity";
    const struct {
        int status;
        const char* body;
        int expected;  // -5: unchanged
    } cases[] = {
        {200, R"({"code":0,"data":{"identification":1}})", 1},
        {200, R"({"code":0,"data":{"identification":"yes"}})", 0},
        {200, R"({"code":0,"data":{"identification":null}})", -5},
        {200, R"({"code":0,"data":{}})", -5},
        {200, R"({"code":0,"data":[1]})", -5},
        {200, "not json", -5},
        {500, R"({"code":0,"data":{"identification":1}})", -5},
    };
    std::shared_ptr<UserProfile> profile = UserProfile::GetProfile();
    for (const auto& c : cases) {
        server.Reset();
        server.Set(path, {{"status", c.status}, {"body", c.body}});
        profile->SetIdentification(-5);
        launcher->userIdentifyCheck();
        ASSERT_TRUE(kivotest::WaitFor([&] { return !server.Log(path).isEmpty(); }, 10000)) << c.body;
        if (c.expected == -5)
            QTest::qWait(300);
        else
            EXPECT_TRUE(kivotest::WaitFor([&] { return profile->GetIdentification() == c.expected; }, 10000));
        EXPECT_EQ(profile->GetIdentification(), c.expected) << c.status << " " << c.body;
    }
    server.Reset();
}

TEST_F(Launcher, OldDraftNoticeIsShownOnceWhicheverButtonAndOpensTheDownloadOnCancel)
{
    UrlCatcher opened;
    QDesktopServices::setUrlHandler("https", &opened, "open");
    KvLocalSettings settings("showUnableToGetThroughPromptOldDraft");
    BDraftManager::unableToGetThroughPromptOldDraft = true;
    for (const int button : {0, 1}) {
        settings.setValue("value", false);
        settings.writeNow();
        opened.urls.clear();
        QString seen;
        answerNextDialog(button, &seen);
        if (!launcher) {
            // The first showing schedules the notice by itself.
            start();
            EXPECT_TRUE(kivotest::WaitFor([&] { return !seen.isEmpty(); }, 10000));
        } else {
            launcher->slot_showUnableToGetThroughPromptOldDraft();
        }
        EXPECT_EQ(seen, "SuerMessageBox:15") << button;
        EXPECT_EQ(opened.urls.size(), button == 0 ? 1 : 0);
        if (button == 0)
            EXPECT_EQ(opened.urls.value(0), QUrl(BasicVariables::Host("package_download")));
        EXPECT_TRUE(KvLocalSettings("showUnableToGetThroughPromptOldDraft").value("value").toBool());
        // Once shown, never again.
        launcher->slot_showUnableToGetThroughPromptOldDraft();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    BDraftManager::unableToGetThroughPromptOldDraft = false;
    QDesktopServices::unsetUrlHandler("https");
}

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
    ASSERT_TRUE(kivotest::WaitFor([editor] { return !editor->draftBeingRead(); }, 10000));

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
    launcher->draftWorksWidget()->releaseDialogRunning = true;
    launcher->OnCaptureFinish(recording);
    EXPECT_EQ(launcher->mainWindow(), nullptr);
    launcher->draftWorksWidget()->releaseDialogRunning = false;

    launcher->OnCaptureFinish(recording);
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    CKvPageAsset* bin = launcher->mainWindow()->browser()->pageAsset();
    // The recording lies under the temporary folder: the bin holds its copy.
    ASSERT_TRUE(kivotest::WaitFor([&] { return bin->importsIdle() && bin->assetList().size() == 1; }, 10000));
    EXPECT_TRUE(QFileInfo(bin->assetList().first().srcPath).fileName().startsWith("recording"));
}

TEST_F(Launcher, StorylineScenesOpenANewDraftAndTheMissingEntriesSaySo)
{
    Events events;
    start();
    // Neither the recorder nor the storyline windows exist: each entry
    // sends its event and tells the user, and nothing opens.
    launcher->on_captureBtn_clicked();
    launcher->on_captureBtn_clicked();
    launcher->on_storyBtn_clicked();
    EXPECT_EQ(events.named("editor.homepage.record.0.click").size(), 1u);
    EXPECT_EQ(events.named("editor.homepage.story.0.click").size(), 1u);
    EXPECT_EQ(launcher->mainWindow(), nullptr);

    BDraftManager::setCloudDraftId("cloud");
    launcher->SwitchToMainWindowFromStoryline(nullptr, true);
    ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 10000));
    EXPECT_TRUE(BDraftManager::getCloudDraftId().isEmpty());
    const QString story = BDraftManager::getStorylineid();
    EXPECT_FALSE(story.isEmpty());
    const auto entered = events.named("editor.editor.0.0.pv");
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(Field(entered[0], "enter_from"), "storyline");
    EXPECT_EQ(Field(entered[0], "storyid"), story);
    CKvMainEditWindow* first = launcher->mainWindow();
    launcher->SwitchToMainWindowFromStoryline(nullptr, false);
    EXPECT_EQ(launcher->mainWindow(), first);
    EXPECT_EQ(events.named("editor.editor.0.0.pv").size(), 1u);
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

namespace {

// Answers every modal dialog with the next code of answers (0 once they run
// out), recording "objectName:boxType" of each.
struct DialogScript {
    QTimer timer;
    QStringList seen;
    explicit DialogScript(QList<int> answers)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, answers]() mutable {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            auto* box = qobject_cast<SuerMessageBox*>(dialog);
            seen << dialog->objectName() + QLatin1Char(':') + QString::number(box ? int(box->boxType()) : -1);
            dialog->done(answers.isEmpty() ? 0 : answers.takeFirst());
        });
        timer.start(30);
    }
};

bool ffmpeg(const QStringList& args)
{
    return QProcess::execute("ffmpeg", QStringList{"-v", "error", "-y"} + args) == 0;
}

// An earlier-product project with one video clip and one audio clip.
QByteArray oldProject(const QString& video, const QString& audio)
{
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<SVProject version="3"><timeline resWidth="1280" resHeight="720">
<videoTracks><videoTrack uiIndex="1"><videos>
<video path="%1" oriPath="%1" volume="1" speed="1" inPoint="0" outPoint="2000000" trimIn="500000" trimOut="2500000"/>
</videos></videoTrack></videoTracks>
<audioTracks><audioTrack uiIndex="1"><audios>
<audio path="%2" oriPath="%2" volume="1" speed="1" inPoint="1000000" outPoint="2000000" trimIn="0" trimOut="1000000"/>
</audios></audioTrack></audioTracks></timeline></SVProject>
)")
        .arg(video, audio)
        .toUtf8();
}

}  // namespace

TEST_F(Launcher, UpgradedEarlierDraftOpensInTheEditorAndIsNotAskedAgain)
{
    const QString media = root.path() + "/media";
    QDir().mkpath(media);
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=d=3:s=320x240:r=25", "-pix_fmt", "yuv420p", media + "/a.mp4"}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=3", media + "/b.wav"}));
    const QString good = BDraftManager::newDraftId();
    const QString missing = BDraftManager::newDraftId();
    for (const auto& d : {qMakePair(good, media + "/b.wav"), qMakePair(missing, media + "/gone.wav")}) {
        QDir().mkpath(DraftFolder(d.first));
        QFile xml(DraftFolder(d.first) + "/old.xml");
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write(oldProject(media + "/a.mp4", d.second));
    }
    const QByteArray xmlBefore = [&] {
        QFile f(DraftFolder(missing) + "/old.xml");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    start();

    {
        DialogScript script({1});
        launcher->draftWorksWidget()->openItem(good);
        ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 20000));
        EXPECT_EQ(script.seen, QStringList{"upgradeDraftBox:17"});
    }
    CKvMainEditWindow* editor = launcher->mainWindow();
    ASSERT_TRUE(kivotest::WaitFor([editor] { return !editor->draftBeingRead(); }, 10000));
    const QJsonObject project = ReadJson(DraftFolder(good) + "/project.json");
    const QJsonArray tracks = project.value("tracks").toArray();
    ASSERT_EQ(tracks.size(), 2);
    struct Clip {
        int trackType;
        double in, out, trimIn, trimOut;
    };
    const Clip want[] = {{0, 0, 2000, 500, 2500}, {1, 1000, 2000, 0, 1000}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject track = tracks.at(i).toObject();
        const QJsonObject clip = track.value("clips").toArray().at(0).toObject();
        EXPECT_EQ(track.value("BTrackType").toInt(), want[i].trackType) << i;
        EXPECT_EQ(clip.value("inPoint").toDouble(), want[i].in) << i;
        EXPECT_EQ(clip.value("outPoint").toDouble(), want[i].out) << i;
        EXPECT_EQ(clip.value("trimIn").toDouble(), want[i].trimIn) << i;
        EXPECT_EQ(clip.value("trimOut").toDouble(), want[i].trimOut) << i;
    }

    // Back on the start page, the upgraded draft opens without a question.
    QPointer<CKvMainEditWindow> gone = editor;
    emit editor->closeBtnClicked();
    ASSERT_TRUE(kivotest::WaitFor([&] { return gone.isNull() && launcher->isVisible(); }, 10000));
    {
        DialogScript script({});
        launcher->draftWorksWidget()->openItem(good);
        ASSERT_TRUE(kivotest::WaitFor([this] { return editorOpen(); }, 20000));
        EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(' ').toStdString();
    }
    gone = launcher->mainWindow();
    emit launcher->mainWindow()->closeBtnClicked();
    ASSERT_TRUE(kivotest::WaitFor([&] { return gone.isNull() && launcher->isVisible(); }, 10000));

    // Missing media: the download box (16), nothing written, no editor.
    {
        DialogScript script({1, 0});
        launcher->draftWorksWidget()->openItem(missing);
        ASSERT_TRUE(kivotest::WaitFor([&] { return script.seen.size() == 2; }, 20000));
        EXPECT_EQ(script.seen, (QStringList{"upgradeDraftBox:17", "oldDraftFailureBox:16"}));
    }
    EXPECT_EQ(launcher->mainWindow(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(DraftFolder(missing) + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(DraftFolder(missing) + "/TransformOldDraft.ini"));
    QFile after(DraftFolder(missing) + "/old.xml");
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), xmlBefore);
}

// The tests run under a temporary HOME: the earlier product's trigger and
// default draft folder are faked there, and the launcher takes the drafts
// over on its worker, then shows them.
TEST_F(Launcher, TakesOverEarlierDraftsFromTheFakeHomeAndShowsThem)
{
    const QString trigger = PosUtil::GetLocalDataPos() + "/config/CSVPageAsset.ini";
    const QString earlier =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/DIRuzivUradari";
    ASSERT_TRUE(trigger.startsWith(QDir::homePath()) || trigger.startsWith(kivotest::TempRoot()));
    const QString old = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(earlier + '/' + old);
    QDir().mkpath(earlier + "/other");
    QDir().mkpath(QFileInfo(trigger).absolutePath());
    QFile(trigger).open(QIODevice::WriteOnly);
    QFile snapshot(earlier + '/' + old + "/10-00-00-0--{" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                   "}.json");
    ASSERT_TRUE(snapshot.open(QIODevice::WriteOnly));
    snapshot.write(QJsonDocument(TimelineSnapshot()).toJson());
    snapshot.close();
    QFile index(earlier + "/draftInfo.json");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(QJsonDocument(QJsonObject{{"draftInfos", QJsonArray{QJsonObject{{"id", old},
                                                                              {"name", "from before"},
                                                                              {"duration", 1000000},
                                                                              {"modifyTime", 1600000000000.0}}}}})
                    .toJson());
    index.close();

    start();
    DraftWorksWidget* page = launcher->draftWorksWidget();
    auto listed = [page, &old] {
        for (const SSVDraftInfo& d : page->drafts())
            if (d.id == old)
                return true;
        return false;
    };
    ASSERT_TRUE(kivotest::WaitFor(listed, 20000));
    const QString root = PosUtil::GetDefaultDraftRoot();
    EXPECT_EQ(BDraftManager::draftFolderPath(), root);
    EXPECT_TRUE(QFileInfo(root + '/' + old).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "/other"));
    EXPECT_FALSE(QFileInfo::exists(trigger));
    EXPECT_TRUE(QFileInfo(earlier + '/' + old).isDir());  // the earlier folder is only read
    for (const SSVDraftInfo& d : page->drafts())
        if (d.id == old)
            EXPECT_EQ(d.name, "from before");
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
    ASSERT_TRUE(kivotest::WaitFor([editor] { return !editor->draftBeingRead(); }, 10000));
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

#include "LauncherTest.moc"
