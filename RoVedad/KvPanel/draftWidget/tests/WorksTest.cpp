// The works tab on a real draft root: the work tile's upload states and what
// each stores in "worksInfo.json", the upload queue's reports reaching the
// tile of their own work, the lazily filled works grid, deleting works while
// they upload, and the page's hand-off to the release dialog and the upload.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUuid>
#include <QtTest/QtTest>

#include <functional>

#include "BDraftManager.h"
#include "BExportReleaseDialog.h"
#include "BExportStandIns.h"
#include "ExportWindowGlue.h"
#include "BUploadVideoManager.h"
#include "CKvLineEdit.h"
#include "CKvReminderWidget.h"
#include "DraftWorksWidget.h"
#include "LocalWorkItem.h"
#include "ScrollArea.h"
#include "SuerMessageBox.h"
#include "TabBarWidget.h"
#include "UserProfile.h"
#include "WorksItem.h"
#include "WorksWidget.h"
#include "testsupport/KvTestApp.h"

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

void writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(object).toJson());
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

void signIn(int sessionCheck)
{
    auto profile = UserProfile::GetProfile();
    profile->SetLogin(7, QStringLiteral("velt_jct=token; SESSDATA=s"));
    profile->SetSessionCheckResult(sessionCheck);
}

void signOut()
{
    UserProfile::GetProfile()->Logout();
    UserProfile::GetProfile()->SetSessionCheckResult(-1);
}

// A draft root with n works; work i changed i minutes after a fixed time, so
// the last one is the newest. Every work has its video and its folder with a
// 1920 x 1080 cover.
struct WorksRoot {
    QTemporaryDir dir;
    QString root;
    QStringList ids;
    explicit WorksRoot(int n, int status = WorksNotUploaded)
    {
        kivotest::App();
        BUploadVideoManager::Inst()->Reset();
        signOut();
        root = dir.path() + "/Kivo Drafts";
        QDir().mkpath(root);
        BDraftManager::setDraftFolderPath(root);
        QJsonArray entries;
        QImage cover(1920, 1080, QImage::Format_RGB32);
        cover.fill(Qt::darkCyan);
        for (int i = 0; i < n; ++i) {
            const QString id = newId();
            ids << id;
            QDir().mkpath(folder(id));
            if (i < 3)
                cover.save(folder(id) + "/cover.jpg");
            QFile(video(id)).open(QIODevice::WriteOnly);
            entries.append(QJsonObject{{"id", id},
                                       {"name", QString("work %1").arg(i)},
                                       {"filePath", video(id)},
                                       {"draftId", i % 2 ? "" : newId()},
                                       {"duration", 3725e6},
                                       {"modifyTime", 1.7e12 + i * 60000.0},
                                       {"imageRatio", 1.78},
                                       {"status", status},
                                       {"ownKey", i}});
        }
        writeJson(root + "/worksInfo.json", QJsonObject{{"worksInfos", entries}});
    }
    ~WorksRoot()
    {
        BUploadVideoManager::Inst()->Reset();
        signOut();
    }
    QString folder(const QString& id) const { return root + "/works/" + id; }
    QString video(const QString& id) const { return dir.path() + "/" + id + ".mp4"; }
    QJsonObject entry(const QString& id) const
    {
        for (const QJsonValue& v : readJson(root + "/worksInfo.json").value("worksInfos").toArray())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return QJsonObject();
    }
    int storedStatus(const QString& id) const { return entry(id).value("status").toInt(-1); }
};

// Answers every message box that shows with result, recording the texts of
// each (headline and detail).
struct BoxAnswerer {
    QTimer timer;
    QList<QStringList> boxes;
    explicit BoxAnswerer(int result)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, result] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<SuerMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                QStringList texts;
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                boxes << texts;
                box->done(result);
            }
        });
        timer.start(20);
    }
    bool sawText(const QString& text) const
    {
        for (const QStringList& box : boxes)
            if (box.contains(text))
                return true;
        return false;
    }
};

WorksItem* makeTile(const WorksRoot& fixture, int i, EWorksStatus status)
{
    auto* tile = new WorksItem();
    const QString id = fixture.ids.at(i);
    tile->set_name("work");
    tile->SetFilePath(fixture.video(id));
    tile->setItemID(id);
    tile->setItemDraftID(i % 2 ? "" : "draft");
    tile->setItemStatus(status, false);
    BUploadVideoManager::Inst()->AddWorkItem(id, tile);
    return tile;
}

}  // namespace

TEST(WorkTile, EachStateShowsItsTextsAndIsStoredInItsOwnEntryOnly)
{
    WorksRoot fixture(2);
    std::unique_ptr<WorksItem> tile(makeTile(fixture, 0, WorksNotUploaded));
    struct Case {
        EWorksStatus status;
        QString label, action, word;
        bool notice;
        QStringList menu;
    };
    const QList<Case> cases{
        {WorksNotUploaded, "To be uploaded", "Publish works", "pending", false, {"Rename", "Open draft", "Delete"}},
        {WorksUploaded, "Uploaded", "Go to Veltrano", "uploaded", false, {"Open draft", "Delete"}},
        {WorksPaused, "Paused", "Continue uploading", "pause", true, {"Rename", "Open draft", "Delete"}},
        // Uploading keeps the text the feed wrote last.
        {WorksUploading, "Paused", "Pause uploading", "ongoing", false, {"Rename", "Open draft", "Delete"}},
        {WorksUploadFailed, "Upload failed", "Re upload", "fail", true, {"Rename", "Open draft", "Delete"}},
        {WorksWaitingUpload, "Waiting to upload", "Cancel upload", "", false, {"Rename", "Open draft", "Delete"}},
    };
    for (const Case& c : cases) {
        tile->setItemStatus(c.status, true);
        EXPECT_EQ(tile->statusLabel()->text(), c.label) << c.status;
        EXPECT_EQ(tile->actionButton()->text(), c.action) << c.status;
        EXPECT_EQ(tile->UploadStatusStr(), c.word) << c.status;
        EXPECT_EQ(tile->statusLabel()->property("status").toString() == "notice", c.notice) << c.status;
        EXPECT_EQ(tile->menu()->entries(), c.menu) << c.status;
        EXPECT_EQ(fixture.storedStatus(fixture.ids.at(0)), int(c.status));
    }
    // The other entry and the keys the tile does not own stay.
    EXPECT_EQ(fixture.storedStatus(fixture.ids.at(1)), 0);
    EXPECT_EQ(fixture.entry(fixture.ids.at(0)).value("ownKey").toInt(), 0);

    // A work without a draft offers no "Open draft"; an uploaded one no rename.
    tile->setItemDraftID("");
    tile->setItemStatus(WorksUploaded, false);
    EXPECT_EQ(tile->menu()->entries(), QStringList{"Delete"});

    // A work the index does not hold: shown, the file left as it was.
    const QByteArray before = [&] {
        QFile f(fixture.root + "/worksInfo.json");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    tile->setItemID(newId());
    tile->setItemStatus(WorksUploadFailed, true);
    QFile after(fixture.root + "/worksInfo.json");
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), before);
}

TEST(WorkTile, CoverDurationProgressAndRename)
{
    WorksRoot fixture(1);
    WorksItem tile;
    struct Cover {
        QSize picture;
        QRect drawn;
    };
    for (const Cover& c : {Cover{{1920, 1080}, {0, 6, 120, 67}}, Cover{{1080, 1920}, {37, 0, 45, 80}},
                           Cover{{120, 80}, {0, 0, 120, 80}}}) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        tile.SetPreviewImage(image);
        EXPECT_EQ(tile.image()->coverRect(), c.drawn) << c.picture.width();
    }
    for (const auto& d : std::vector<std::pair<long long, QString>>{
             {0, "00:00"}, {59999999, "00:59"}, {3725000000LL, "62:05"}}) {
        tile.setDuration(d.first);
        EXPECT_EQ(tile.image()->durationText(), d.second);
    }
    for (const auto& p : std::vector<std::pair<int, QString>>{{455, "Uploading 45.5%"},
                                                                {1000, "Uploading 100%"},
                                                                {0, "Uploading 0%"},
                                                                {-1, "Uploading recovery in progress"}}) {
        tile.SetUploadProgress(p.first);
        EXPECT_EQ(tile.statusLabel()->text(), p.second);
        EXPECT_EQ(tile.statusLabel()->property("status").toString(), "notice");
    }

    tile.setItemID(fixture.ids.at(0));
    tile.set_name("trip");
    QSignalSpy renamed(&tile, &WorksItem::sigRename);
    QMetaObject::invokeMethod(&tile, "OnRename");
    EXPECT_TRUE(tile.isEditingName());
    emit tile.nameEditor()->editingFinished();
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_FALSE(tile.isEditingName());
    QMetaObject::invokeMethod(&tile, "OnRename");
    tile.nameEditor()->clear();
    emit tile.nameEditor()->editingFinished();
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), "");
}

TEST(WorkTile, UploadReportsMoveTheStateAndTheQueue)
{
    WorksRoot fixture(3);
    auto* queue = BUploadVideoManager::Inst();
    std::unique_ptr<WorksItem> tile(makeTile(fixture, 0, WorksUploading));
    const QString id = fixture.ids.at(0);
    const QString next = fixture.ids.at(1);
    QSignalSpy started(queue, &BUploadVideoManager::uploadStarted);
    auto arm = [&] {
        queue->Reset();
        queue->AddWorkItem(id, tile.get());
        queue->AddUploadCaches(id, UploadCacheS{4, 10, "u", 5, 0, {}});
        queue->AddUploadQueue({next, fixture.video(next)});
        started.clear();
        tile->setItemStatus(WorksUploading, true);
    };
    struct Case {
        int code;
        EWorksStatus state;
        bool cacheKept;
        bool nextStarted;
    };
    // 7: the uploader tries again by itself, so the work keeps its resume
    // record and nothing else starts beside it; 8 fails for good.
    for (const Case& c : {Case{0, WorksUploading, true, false}, Case{1, WorksUploading, true, false},
                          Case{3, WorksUploading, true, false}, Case{9, WorksUploading, true, false},
                          Case{4, WorksUploading, true, false}, Case{5, WorksUploading, true, false},
                          Case{7, WorksUploading, true, false}, Case{8, WorksUploadFailed, false, true}}) {
        arm();
        tile->SetUploadStatus(c.code, "broken pipe", c.code == 7 ? 2000 : -1);
        EXPECT_EQ(tile->status(), c.state) << c.code;
        EXPECT_EQ(fixture.storedStatus(id), int(c.state)) << c.code;
        EXPECT_EQ(queue->HasUploadCache(id), c.cacheKept) << c.code;
        EXPECT_EQ(started.count(), c.nextStarted ? 1 : 0) << c.code;
    }
    arm();
    tile->SetUploadStatus(5, "", 0);
    EXPECT_EQ(tile->statusLabel()->text(), "Merging");
    tile->SetUploadStatus(7, "timeout", 2000);
    EXPECT_EQ(tile->statusLabel()->text(), "Upload interrupted, retrying");
    EXPECT_EQ(tile->actionButton()->text(), "Pause uploading");

    // 6 with the work's folder: the publish request goes out, the state
    // waits for its answer.
    arm();
    tile->SetUploadStatus(6, "", 0);
    EXPECT_EQ(tile->statusLabel()->text(), "Upload complete");
    EXPECT_EQ(tile->status(), WorksUploading);
    EXPECT_FALSE(queue->HasUploadCache(id));
    EXPECT_EQ(started.count(), 0);
    tile->SetPublishRes(true, "");
    EXPECT_EQ(fixture.storedStatus(id), int(WorksUploaded));
    EXPECT_EQ(started.count(), 1);

    // 6 without a folder, or with a publish form that cannot be read: no
    // answer will come, so the work fails and the queue moves on.
    for (int variant = 0; variant < 2; ++variant) {
        arm();
        if (variant == 0) {
            QDir(fixture.folder(id)).removeRecursively();
        } else {
            QDir().mkpath(fixture.folder(id));
            QFile form(fixture.folder(id) + "/publish.data");
            form.open(QIODevice::WriteOnly);
            form.write("{not json");
        }
        tile->SetUploadStatus(6, "", 0);
        EXPECT_EQ(fixture.storedStatus(id), int(WorksUploadFailed)) << variant;
        EXPECT_EQ(started.count(), 1) << variant;
    }
}

TEST(WorkTile, ActionButtonFollowsTheStateAndChecksTheVideoAndLogin)
{
    WorksRoot fixture(3);
    auto* queue = BUploadVideoManager::Inst();
    std::unique_ptr<WorksItem> tile(makeTile(fixture, 0, WorksNotUploaded));
    const QString id = fixture.ids.at(0);
    QSignalSpy release(tile.get(), &WorksItem::sigRelease);
    QSignalSpy retry(tile.get(), &WorksItem::SigUploadRetry);
    QSignalSpy login(tile.get(), &WorksItem::open_login);

    tile->actionButton()->click();
    EXPECT_EQ(release.count(), 1);

    // Signed out: the box, and its button asks for the login page.
    {
        BoxAnswerer boxes(1);
        tile->setItemStatus(WorksUploadFailed, true);
        tile->actionButton()->click();
        EXPECT_TRUE(boxes.sawText("Account not logged in"));
        EXPECT_EQ(retry.count(), 0);
        ASSERT_EQ(login.count(), 1);
        EXPECT_EQ(login.at(0).at(0).toString(), ":/img-back-loginBtn.svg");
    }
    // Network down: its box, no login request, state unchanged.
    {
        signIn(1);
        BoxAnswerer boxes(1);
        tile->setItemStatus(WorksPaused, true);
        tile->actionButton()->click();
        EXPECT_TRUE(boxes.sawText("Network exception"));
        EXPECT_EQ(login.count(), 1);
        EXPECT_EQ(tile->status(), WorksPaused);
    }
    signIn(0);
    tile->setItemStatus(WorksUploadFailed, true);
    tile->actionButton()->click();
    ASSERT_EQ(retry.count(), 1);
    EXPECT_EQ(retry.at(0).at(1).toString(), fixture.video(id));

    // Paused with the queue idle resumes; with the queue busy it waits;
    // cancelling the wait takes it off the queue.
    tile->setItemStatus(WorksPaused, true);
    tile->actionButton()->click();
    EXPECT_EQ(tile->status(), WorksUploading);
    EXPECT_EQ(queue->CurrentWorkId(), id);
    tile->actionButton()->click();  // pause
    EXPECT_EQ(fixture.storedStatus(id), int(WorksPaused));
    EXPECT_FALSE(queue->IsUploading());
    queue->SetCurrentWorkId(fixture.ids.at(1));
    queue->StartUpload();
    tile->actionButton()->click();
    EXPECT_EQ(fixture.storedStatus(id), int(WorksWaitingUpload));
    ASSERT_EQ(queue->WaitingList().size(), 1);
    tile->actionButton()->click();
    EXPECT_EQ(fixture.storedStatus(id), int(WorksNotUploaded));
    EXPECT_TRUE(queue->WaitingList().isEmpty());

    // A video that is gone: the reminder; paused and waiting fail, failed stays.
    QFile::remove(fixture.video(id));
    for (EWorksStatus from : {WorksPaused, WorksWaitingUpload, WorksUploadFailed}) {
        tile->setItemStatus(from, true);
        tile->actionButton()->click();
        EXPECT_EQ(fixture.storedStatus(id), int(WorksUploadFailed)) << from;
        EXPECT_FALSE(tile->findChildren<CKvReminderWidget*>().isEmpty());
    }
    EXPECT_EQ(retry.count(), 1);
}

TEST(WorksGrid, FillsTwentyNewestFirstAndPausesInterruptedUploads)
{
    WorksRoot fixture(45, WorksUploading);
    // Resume records: one started a day ago is kept, three days ago dropped.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    writeJson(fixture.folder(fixture.ids.at(0)) + "/upload.data",
              QJsonObject{{"release", QJsonObject{{"status", 4}, {"start_time", double(now - 86400)}}}});
    writeJson(fixture.folder(fixture.ids.at(1)) + "/upload.data",
              QJsonObject{{"release", QJsonObject{{"status", 4}, {"start_time", double(now - 3 * 86400)}}}});
    SSVWorksInfoMap works;
    for (int i = 0; i < fixture.ids.size(); ++i) {
        SSVWorksInfo w;
        w.id = fixture.ids.at(i);
        w.name = QString("work %1").arg(i);
        w.filePath = fixture.video(w.id);
        w.modifyTime = qint64(1.7e12) + i * 60000;
        w.status = i == 2 ? WorksUploaded : WorksUploading;
        works.insert(w.id, qMakePair(w.modifyTime, w));
    }
    WorksWidget grid(nullptr, works);
    EXPECT_FALSE(grid.showsWorksPage());
    EXPECT_EQ(works.value(fixture.ids.at(5)).second.status, int(WorksPaused));
    EXPECT_EQ(works.value(fixture.ids.at(2)).second.status, int(WorksUploaded));
    EXPECT_TRUE(BUploadVideoManager::Inst()->HasUploadCache(fixture.ids.at(0)));
    EXPECT_FALSE(BUploadVideoManager::Inst()->HasUploadCache(fixture.ids.at(1)));

    grid.resize(600, 400);
    grid.show();
    grid.InitWorksList(works);
    EXPECT_TRUE(grid.showsWorksPage());
    auto at = [&grid](int row, int column) -> QWidget* {
        QLayoutItem* item = grid.gridLayout()->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    };
    EXPECT_EQ(at(0, 0), grid.localWorkItem());
    ASSERT_TRUE(grid.tileOf(fixture.ids.at(44)));
    EXPECT_EQ(at(0, 1), grid.tileOf(fixture.ids.at(44)));
    EXPECT_EQ(at(1, 0), grid.tileOf(fixture.ids.at(43)));
    EXPECT_FALSE(grid.tileOf(fixture.ids.at(24)));
    EXPECT_EQ(grid.tileOf(fixture.ids.at(25))->status(), WorksPaused);
    grid.grab().save(kivotest::ArtifactDir("startpage") + "/works.png");

    QScrollBar* bar = grid.scrollArea()->verticalScrollBar();
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(kivotest::WaitFor([bar] { return bar->maximum() > bar->value(); }));
        bar->setValue(bar->maximum());
    }
    EXPECT_TRUE(grid.tileOf(fixture.ids.at(0)));
    EXPECT_EQ(grid.gridLayout()->rowStretch(23), 1);
    EXPECT_EQ(BUploadVideoManager::Inst()->WorkItems().size(), 45);
}

TEST(WorksGrid, UploadsQueueBehindTheRunningOneAndReportsReachTheirOwnTile)
{
    WorksRoot fixture(4);
    signIn(0);
    DraftWorksWidget page;
    WorksWidget* grid = page.worksGrid();
    auto* queue = BUploadVideoManager::Inst();
    const QString a = fixture.ids.at(0), b = fixture.ids.at(1), c = fixture.ids.at(2), d = fixture.ids.at(3);

    grid->OnUploadVideo(a, fixture.video(a));
    EXPECT_EQ(queue->CurrentWorkId(), a);
    EXPECT_EQ(grid->currentTile(), grid->tileOf(a));
    for (const QString& id : {b, c, d})
        grid->OnUploadVideo(id, fixture.video(id));
    EXPECT_EQ(queue->WaitingList().size(), 3);
    EXPECT_EQ(fixture.storedStatus(b), int(WorksWaitingUpload));

    queue->ReportUploadStatus(4, "", 0);
    queue->ReportUploadProgress(455);
    EXPECT_EQ(grid->tileOf(a)->statusLabel()->text(), "Uploading 45.5%");
    queue->ReportUploadStatus(6, "", 0);
    EXPECT_EQ(queue->CurrentWorkId(), a);  // waits for the publish answer
    queue->ReportPublishResult(a, true, "");
    EXPECT_EQ(fixture.storedStatus(a), int(WorksUploaded));
    EXPECT_EQ(queue->CurrentWorkId(), b);
    EXPECT_EQ(grid->currentTile(), grid->tileOf(b));
    // b's failure lands on b's tile only; c starts.
    queue->ReportUploadStatus(8, "gone", -1);
    EXPECT_EQ(fixture.storedStatus(b), int(WorksUploadFailed));
    EXPECT_EQ(fixture.storedStatus(a), int(WorksUploaded));
    EXPECT_EQ(queue->CurrentWorkId(), c);
    EXPECT_EQ(queue->WaitingList().size(), 1);

    // Deleting: the waiting work leaves the queue; the running one pauses and
    // the queue moves on; a paused work that is in no queue is deleted too.
    QSignalSpy deleted(grid, &WorksWidget::sigDelete);
    {
        BoxAnswerer boxes(0);
        grid->OnDelete(d, WorksWaitingUpload);
        EXPECT_TRUE(boxes.sawText("Upload of works will be cancelled after deletion"));
        EXPECT_EQ(deleted.count(), 0);
    }
    BoxAnswerer confirm(1);
    grid->OnDelete(d, WorksWaitingUpload);
    EXPECT_TRUE(queue->WaitingList().isEmpty());
    grid->OnDelete(c, WorksUploading);
    EXPECT_FALSE(queue->IsUploading());
    grid->OnDelete(b, WorksPaused);
    EXPECT_EQ(deleted.count(), 3);
    EXPECT_EQ(page.works().keys(), QStringList{a});
    EXPECT_EQ(queue->WorkItems().keys(), QStringList{a});
    EXPECT_FALSE(QFileInfo::exists(fixture.folder(b)));
    EXPECT_TRUE(QFileInfo::exists(fixture.folder(a)));
    EXPECT_FALSE(confirm.sawText("This operation is irreversible. Please be cautious!"));
    grid->OnDelete(a, WorksUploaded);
    EXPECT_TRUE(confirm.sawText("This operation is irreversible. Please be cautious!"));
    EXPECT_TRUE(page.works().isEmpty());
}

TEST(ReleaseHandOff, LoginIsCheckedAndTheLaunchersHandOffSkipsOneReload)
{
    WorksRoot fixture(2);
    DraftWorksWidget page;
    QSignalSpy login(&page, &DraftWorksWidget::open_login);
    {
        BoxAnswerer boxes(1);
        page.releaseWorks(fixture.ids.at(0));
        EXPECT_TRUE(boxes.sawText("You have not logged into your account."));
        ASSERT_EQ(login.count(), 1);
        EXPECT_EQ(login.at(0).at(0).toString(), ":/img-back-loginBtn.svg");
    }
    for (int check : {1, 2, 3}) {
        signIn(check);
        BoxAnswerer boxes(0);
        EXPECT_FALSE(page.CheckLoginInfo());
        EXPECT_EQ(boxes.boxes.size(), 1) << check;
    }
    EXPECT_EQ(login.count(), 1);

    // Signed in: a missing video shows the reminder and changes nothing; a
    // failed engine registration opens no dialog.
    signIn(0);
    QFile::remove(fixture.video(fixture.ids.at(0)));
    page.releaseWorks(fixture.ids.at(0));
    EXPECT_FALSE(page.findChildren<CKvReminderWidget*>().isEmpty());
    EXPECT_TRUE(page.releasingWork().isEmpty());
    DraftWorksWidget::SetEngineRegistration([] { return false; }, [] {});
    page.releaseWorks(fixture.ids.at(1));
    EXPECT_TRUE(page.releasingWork().isEmpty());
    EXPECT_FALSE(page.releaseDialogRunning);
    DraftWorksWidget::SetEngineRegistration(nullptr, nullptr);

    // The launcher's hand-off shows the works tab, starts the upload and
    // skips the next reload; the page's own skips nothing.
    const QString id = fixture.ids.at(1);
    page.uploadReleaseVideo(id, fixture.video(id), 1);
    EXPECT_EQ(page.tabBar()->currentTab, 1);
    EXPECT_EQ(BUploadVideoManager::Inst()->CurrentWorkId(), id);
    EXPECT_EQ(page.releasingWork(), id);
    // (The first work left the list with its video: its draft never existed.)
    EXPECT_EQ(page.works().keys(), QStringList{id});
    writeJson(fixture.root + "/worksInfo.json", QJsonObject{{"worksInfos", QJsonArray()}});
    page.flushWorks();
    EXPECT_EQ(page.works().size(), 1);
    page.flushWorks();
    EXPECT_EQ(page.works().size(), 0);
}

// The real release dialog over a work of the list: closing it (reason 1)
// hands nothing on; the publish form's upload (reason 2) sends the work to
// the upload queue. The engine is registered around each run.
TEST(ReleaseHandOff, TheReleaseDialogsCloseHandsNothingOnAndItsPublishUploads)
{
    WorksRoot fixture(2);
    signIn(0);
    int registered = 0;
    int unregistered = 0;
    DraftWorksWidget::SetEngineRegistration(
        [&] {
            ++registered;
            return true;
        },
        [&] { ++unregistered; });
    DraftWorksWidget page;
    auto* queue = BUploadVideoManager::Inst();
    const QString a = fixture.ids.at(0), b = fixture.ids.at(1);
    bool sawRunning = false;
    // Drives the next release dialog with act.
    auto drive = [&](std::function<void(BExportReleaseDialog*)> act) {
        auto* timer = new QTimer(&page);
        QObject::connect(timer, &QTimer::timeout, [&, timer, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<BExportReleaseDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                sawRunning = page.releaseDialogRunning;
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        });
        timer->start(20);
    };

    drive([](BExportReleaseDialog* dialog) {
        QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->titleRow()->closeButton(), Qt::LeftButton); });
    });
    BoxAnswerer no(2);  // "Save publishing information?": no
    page.releaseWorks(a);
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(page.releaseDialogRunning);
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(unregistered, 1);
    EXPECT_TRUE(queue->CurrentWorkId().isEmpty());
    EXPECT_EQ(fixture.storedStatus(a), int(WorksNotUploaded));

    sawRunning = false;
    drive([&](BExportReleaseDialog* dialog) {
        auto* form = dialog->findChild<BExportInfoWidget*>();
        ASSERT_TRUE(form);
        emit form->SignalUploadReleaseVideo(b, fixture.video(b));
    });
    page.releaseWorks(b);
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(registered, 2);
    EXPECT_EQ(unregistered, 2);
    EXPECT_EQ(queue->CurrentWorkId(), b);
    EXPECT_EQ(page.tabBar()->currentTab, 1);
    DraftWorksWidget::SetEngineRegistration(nullptr, nullptr);
}
