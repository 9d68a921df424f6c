// The export run on the real engine, driven through the settings dialog:
// success with progress and the recorded work, abandon, overwrite, failure
// and retry. Modal steps are answered by a polling script, since the
// release dialog runs its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <mutex>
#include <set>

#include "BDraftManager.h"
#include "BExportProgressWidget.h"
#include "BExportReleaseDialog.h"
#include "BRedSlider.h"
#include "CBExportDialog.h"
#include "CKvCommonDialogs.h"
#include "ExportWindowGlue.h"
#include "KvLocalSettings.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "WorksIndexFile.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

// Calls tick every 20 ms while it lives, also inside nested event loops.
struct Script {
    QTimer timer;
    explicit Script(std::function<void()> tick)
    {
        QObject::connect(&timer, &QTimer::timeout, std::move(tick));
        timer.start(20);
    }
};

template <typename T>
T* visibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

struct Events {
    std::mutex mutex;
    std::vector<std::string> ids;
    Events()
    {
        SensorsDataManager::GetInstance()->SetEventSink([this](const SensorsEvent& e) {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(e.eventId);
        });
    }
    ~Events() { SensorsDataManager::GetInstance()->SetEventSink(nullptr); }
    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(ids.begin(), ids.end(), id));
    }
};

QByteArray sha256(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QJsonObject probe(const QString& path)
{
    QProcess process;
    process.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=codec_name,width,height,r_frame_rate:format=duration", "-of", "json", path});
    process.waitForFinished(60000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

class ExportRunTest : public ::testing::Test {
protected:
    static QString source;
    QTemporaryDir out{QDir::tempPath() + "/kivo-export-XXXXXX"};
    std::unique_ptr<QWidget> host;

    static void SetUpTestSuite()
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        source = kivotest::MediaFolder() + "/src.mp4";
        if (!QFile::exists(source))
            ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-f",
                                          "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "libx264",
                                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                          source}));
        // One clip on the main timeline serves every test; the monitor would
        // give the canvas its size.
        BTimeline* timeline = BEngineManager::Inst()->MainTimeline();
        ASSERT_TRUE(kivotest::PlaceClip(timeline, source, 1));
        timeline->SetPreviewSize(16.0f / 9.0f, 1080);
    }

    void SetUp() override
    {
        ASSERT_TRUE(BEngineManager::Inst());
        BDraftManager::setDraftFolderPath(out.path() + "/drafts");
        // An open draft, for the exported mark.
        BDraftManager* drafts = BEngineManager::Inst()->getDraftManager();
        drafts->setUid(BDraftManager::newDraftId());
        QDir().mkpath(BDraftManager::draftFolderOf(drafts->uid()));
        QFile::remove(KvLocalSettings::FilePathOf("export"));
        setSetting("exportPath", out.path());
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    static void setSetting(const QString& key, const QString& value)
    {
        KvLocalSettings settings("export");
        settings.setValue(key, value);
        settings.writeNow();
    }

    QString target(const QString& name = "t1.mov") const { return out.path() + "/" + name; }
    QStringList partFiles() const { return QDir(out.path()).entryList({"*.kivo-part*"}, QDir::Files); }

    // 720P, 25fps, HEVC, mov, name "t1" as a user sets them.
    static void choose(CBExportDialog& dialog)
    {
        dialog.slider(0)->setValue(100);
        dialog.slider(1)->setValue(100);
        dialog.checkBox(4, 1)->click();
        dialog.checkBox(3, 1)->click();
        dialog.findChild<QPushButton*>("export_name_change_btn")->click();
        auto* edit = dialog.findChild<QLineEdit*>("productionNameInput");
        edit->selectAll();
        QTest::keyClicks(edit, "t1");
        QTest::keyClick(edit, Qt::Key_Return);
    }
};
QString ExportRunTest::source;

}  // namespace

TEST_F(ExportRunTest, ExportSucceedsShowsProgressAndRecordsTheWork)
{
    Events events;
    CBExportDialog dialog(host.get(), "draft", false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choose(dialog);
    auto* preview = dialog.findChild<QLabel*>("previewImage");
    EXPECT_TRUE(kivotest::WaitFor([&] { return !preview->pixmap(Qt::ReturnByValue).isNull(); }, 5000));
    EXPECT_EQ(dialog.liveName(), "t1");
    EXPECT_EQ(dialog.durationText(), "duration:10s");
    dialog.grab().save(kivotest::ArtifactDir("export_dialog") + "/settings.png");

    std::set<QString> percents;
    bool closing = false;
    int iconsShown = 0;
    Script script([&] {
        BExportReleaseDialog* release = dialog.releaseDialog();
        if (!release)
            return;
        BExportProgressWidget* progress = release->progressWidget();
        percents.insert(progress->percentText());
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            box->done(2);  // "no": close without saving
            return;
        }
        if (!closing && progress->statusText() == "Export succeeded!") {
            closing = true;
            // The finished card's buttons carry their pictures.
            for (const char* name : {"exportOpenDirButton", "exportDetailButton"}) {
                auto* button = progress->findChild<QPushButton*>(name);
                iconsShown += button && !button->icon().pixmap(16, 16).isNull();
            }
            iconsShown += !release->windowIcon().pixmap(32, 32).isNull();
            release->grab().save(kivotest::ArtifactDir("export_dialog") + "/release.png");
            QTimer::singleShot(0, release, [release] { emit release->closeBtnClicked(); });
        }
    });
    dialog.onExportSlots();
    EXPECT_EQ(dialog.m_resultCode, 0);
    EXPECT_GE(percents.size(), 3u);
    EXPECT_TRUE(percents.count("100%"));
    EXPECT_EQ(iconsShown, 3);  // the two card buttons and the window icon

    const QJsonObject info = probe(target());
    const QJsonObject stream = info.value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), "hevc");
    EXPECT_EQ(stream.value("width").toInt(), 1280);
    EXPECT_EQ(stream.value("height").toInt(), 720);
    EXPECT_EQ(stream.value("r_frame_rate").toString(), "25/1");
    EXPECT_NEAR(info.value("format").toObject().value("duration").toString().toDouble(), 10.0, 0.05);
    EXPECT_TRUE(partFiles().isEmpty());
    EXPECT_EQ(events.count("editor.export.export.success.show"), 1);
    EXPECT_TRUE(BEngineManager::Inst()->getDraftManager()->IsExported());

    const QJsonArray works = QJsonDocument::fromJson([&] {
                                 QFile f(worksindex::IndexPath(BDraftManager::draftFolderPath()));
                                 f.open(QIODevice::ReadOnly);
                                 return f.readAll();
                             }())
                                 .object()
                                 .value("worksInfos")
                                 .toArray();
    ASSERT_EQ(works.size(), 1);
    const QJsonObject entry = works.at(0).toObject();
    EXPECT_EQ(entry.value("filePath").toString(), target());
    EXPECT_NEAR(entry.value("duration").toDouble(), 10000000.0, 50000.0);
    const QString folder = worksindex::WorkFolderOf(BDraftManager::draftFolderPath(), entry.value("id").toString());
    EXPECT_EQ(QImage(folder + "/cover.jpg").size(), QSize(1728, 1080));

    // The choices are remembered and shown again.
    QSettings stored(KvLocalSettings::FilePathOf("export"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("resolutionRm").toString(), "720P");
    EXPECT_EQ(stored.value("framerateRm").toString(), "25fps");
    EXPECT_EQ(stored.value("formatRm").toString(), "mov");
    EXPECT_EQ(stored.value("encodeRm").toString(), "HEVC");
    CBExportDialog again(host.get(), "draft", false);
    EXPECT_EQ(again.slider(0)->value(), 100);
    EXPECT_EQ(again.slider(1)->value(), 100);
    EXPECT_EQ(again.formatIndex(), 1);
    EXPECT_EQ(again.codecIndex(), 1);
    EXPECT_TRUE(again.checkBox(4, 1)->isChecked());
    const SReleaseTexportParams job = again.currentJob();
    EXPECT_EQ(job.format, "mov");
    EXPECT_EQ(job.encode, "HEVC");
    EXPECT_EQ(job.encodeIndex, 1);
}

// Abandoning mid-export ("取消", "yes"): no target and no partial file, and
// the settings are shown again; over an existing file, that file stays.
TEST_F(ExportRunTest, AbandonLeavesNoFileAndKeepsTheOldTarget)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "new file");
        QFile::remove(target());
        if (existing) {
            QFile old(target());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the user's earlier video");
        }
        const QByteArray before = sha256(target());
        CBExportDialog dialog(host.get(), "t1", false);
        dialog.checkBox(3, 1)->click();
        bool cancelled = false;
        Script script([&] {
            if (auto* ask = visibleTopLevel<CKvMsgDialog>()) {
                ask->done(QDialog::Accepted);
                return;
            }
            if (auto* box = visibleTopLevel<SuerMessageBox>()) {
                box->done(1);  // "yes", abandon
                return;
            }
            BExportReleaseDialog* release = dialog.releaseDialog();
            if (!release || cancelled)
                return;
            BExportProgressWidget* progress = release->progressWidget();
            if (progress->isMaking() && progress->percentText() != "0%") {
                cancelled = true;
                QTimer::singleShot(0, progress->retryButton(), &QPushButton::click);
            }
        });
        dialog.onExportSlots();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(dialog.m_resultCode, 1);
        EXPECT_TRUE(partFiles().isEmpty());
        EXPECT_EQ(QFileInfo::exists(target()), existing);
        EXPECT_EQ(sha256(target()), before);
    }
}

// The panel abandons without waiting for the engine to stop: the "yes"
// returns with the panel no longer making and nothing reported yet; a second
// abandon meanwhile neither asks nor reports; the abandon is reported once,
// later, with the part file gone and no target written.
TEST_F(ExportRunTest, AbandonIsReportedOnceAfterTheEngineStopped)
{
    SReleaseTexportParams job;
    job.resolutionIndex = 0;
    job.resolution = "720P";
    job.frameRateIndex = 2;
    job.frameRate = "30fps";
    job.encodeIndex = 0;
    job.encode = "H.264";
    job.format = "mp4";
    job.duration = 10000;
    job.exportPath = target("panel.mp4");
    job.workName = "panel.mp4";
    BExportProgressWidget panel(job, false, nullptr);
    std::vector<bool> reports;
    QObject::connect(&panel, &BExportProgressWidget::sigEngineExportingCancle,
                     [&](bool cancelled) { reports.push_back(cancelled); });
    int asked = 0;
    Script script([&] {
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            ++asked;
            box->done(1);  // "yes"
        }
    });
    panel.OnStartExportFileByTimeline();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.percentText() != "0%" && !partFiles().isEmpty(); }, 60000));
    panel.IsCancelExporting(0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(panel.isMaking());
    EXPECT_TRUE(reports.empty());
    panel.IsCancelExporting(0);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 60000));
    QTest::qWait(300);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_TRUE(partFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(job.exportPath));
}

// An output folder that cannot be written: "Export failed!" and "重试", a
// failure event and nothing recorded; retrying into a writable folder works.
TEST_F(ExportRunTest, FailureOffersRetryAndRecordsNothing)
{
    QFile blocker(out.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setSetting("exportPath", out.path() + "/file/sub");
    Events events;
    CBExportDialog dialog(host.get(), "t1", false);
    BExportReleaseDialog* seen = nullptr;
    bool failedChecked = false;
    bool closing = false;
    Script script([&] {
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            box->done(2);
            return;
        }
        BExportReleaseDialog* release = dialog.releaseDialog();
        if (!release)
            return;
        seen = release;
        BExportProgressWidget* progress = release->progressWidget();
        if (!failedChecked && progress->statusText() == "Export failed!") {
            failedChecked = true;
            EXPECT_EQ(progress->retryButton()->text(), "重试");
            EXPECT_EQ(events.count("editor.export.export.fail.show"), 1);
            EXPECT_EQ(events.count("editor.export.export.success.show"), 0);
            EXPECT_FALSE(BEngineManager::Inst()->getDraftManager()->IsExported());
            EXPECT_FALSE(QFileInfo::exists(worksindex::IndexPath(BDraftManager::draftFolderPath())));
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"file"});
            // The user makes the place writable, then retries.
            QFile::remove(out.path() + "/file");
            QDir().mkpath(out.path() + "/file/sub");
            QTimer::singleShot(0, progress->retryButton(), &QPushButton::click);
            return;
        }
        if (failedChecked && !closing && progress->statusText() == "Export succeeded!") {
            closing = true;
            QTimer::singleShot(0, release, [release] { emit release->closeBtnClicked(); });
        }
    });
    dialog.onExportSlots();
    EXPECT_TRUE(failedChecked);
    EXPECT_TRUE(closing);
    EXPECT_TRUE(QFileInfo(out.path() + "/file/sub/t1.mp4").isFile());
    EXPECT_EQ(events.count("editor.export.export.success.show"), 1);
}

TEST_F(ExportRunTest, ReleaseDialogKeysAndTitleButtons)
{
    SReleaseTexportParams job;
    job.exportPath = target("never.mp4");
    job.workName = "never.mp4";
    // A work opened from the works list runs nothing.
    BExportReleaseDialog dialog(BDraftManager::newDraftId(), "D", job.exportPath, "never.mp4", "never", "", out.path(),
                                {}, {}, 1.0f, 0, 0, QRect(), false, host.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    QSignalSpy closes(&dialog, &BExportReleaseDialog::closeBtnClicked);
    QSignalSpy mins(&dialog, &BExportReleaseDialog::minBtnClicked);
    QSignalSpy recovers(&dialog, &BExportReleaseDialog::sigSynRecover);
    int answered = 0;
    Script script([&] {
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            ++answered;
            box->done(0);  // its own close button: the dialog stays
        }
    });
    QTest::mouseClick(dialog.titleRow()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.titleRow()->minButton(), Qt::LeftButton);
    EXPECT_EQ(mins.count(), 1);
    EXPECT_TRUE(kivotest::WaitFor([&] { return dialog.isMinimized(); }, 3000));
    dialog.showNormal();
    EXPECT_TRUE(kivotest::WaitFor([&] { return recovers.count() == 1; }, 3000));
    QTest::qWait(100);
    EXPECT_EQ(recovers.count(), 1);
}

// Overlays keep their own opacity: hidden (0) while the export dialogs are
// open, back to 60 afterwards, also after a second hide.
TEST_F(ExportRunTest, OverlaysAreHiddenDuringTheExportAndComeBackAsTheyWere)
{
    // The engine has no image item class yet: a video item wrapped as kind 7.
    BTimeline* timeline = BEngineManager::Inst()->MainTimeline();
    BTrack* track = timeline->InsertTrack(timeline->trackCount() + 1);
    void* item = track->qma::QmTrack::InsertClip(source.toUtf8().constData(), "overlay", qma::ClipVideo, 0);
    ASSERT_TRUE(item);
    BAssetInfo asset;
    asset.type = qma::ClipThreeSeries;
    asset.srcPath = source;
    QPointer<BClip> overlay =
        track->CreateClip(item, QStringLiteral("overlay"), qma::ClipThreeSeries, asset, true, true);
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->SetMediaParam(qma::MediaParam::Opacity, 60, 0, nullptr, true), 0);
    auto opacity = [&] {
        int value = -1;
        long long at = 0;
        overlay->GetMediaParam(qma::MediaParam::Opacity, &value, &at, nullptr);
        return value;
    };
    {
        CBExportDialog dialog(host.get(), "t1", false);
        EXPECT_EQ(opacity(), 0);
        BExportReleaseDialog::HideThreeTrips();
        EXPECT_EQ(opacity(), 0);
    }
    EXPECT_EQ(opacity(), 60);
    {
        SReleaseTexportParams job;
        job.exportPath = target("overlay.mp4");
        BExportReleaseDialog release(job, {}, QRect(), host.get(), false);
        EXPECT_EQ(opacity(), 0);
        release.OnCancleExport(false);
        EXPECT_EQ(opacity(), 60);
    }
}

// Run by FullDiskFailsAndRecordsNothing in a child process whose files may
// not grow past 256 KiB.
TEST_F(ExportRunTest, FullDiskChild)
{
    if (qEnvironmentVariableIsEmpty("KIVO_EXPORT_FULL_DISK"))
        GTEST_SKIP() << "run by FullDiskFailsAndRecordsNothing";
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Events events;
    CBExportDialog dialog(host.get(), "t1", false);
    bool failed = false;
    Script script([&] {
        BExportReleaseDialog* release = dialog.releaseDialog();
        if (!release || failed || release->progressWidget()->statusText() != "Export failed!")
            return;
        failed = true;
        EXPECT_EQ(release->progressWidget()->retryButton()->text(), "重试");
        QTimer::singleShot(0, release, [release] { emit release->closeBtnClicked(); });
    });
    dialog.onExportSlots();
    EXPECT_TRUE(failed);
    EXPECT_EQ(events.count("editor.export.export.fail.show"), 1);
    EXPECT_EQ(events.count("editor.export.export.success.show"), 0);
    EXPECT_FALSE(BEngineManager::Inst()->getDraftManager()->IsExported());
    EXPECT_FALSE(QFileInfo::exists(worksindex::IndexPath(BDraftManager::draftFolderPath())));
    EXPECT_FALSE(QFileInfo::exists(target("t1.mp4")));
    EXPECT_TRUE(partFiles().isEmpty());
}

TEST(ExportRunFullDisk, FullDiskFailsAndRecordsNothing)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIVO_EXPORT_FULL_DISK", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    kivotest::App();
    child.start(QFileInfo("/proc/self/exe").canonicalFilePath(), {"--gtest_filter=ExportRunTest.FullDiskChild"});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.right(3000).toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.right(3000).toStdString();
}

// The settings dialog on its own: first opening with an empty store, the
// name checks, keys that must not close it, and the change events.
TEST_F(ExportRunTest, SettingsDialogDrawsTheCheckMarksAndFolderPicture)
{
    CBExportDialog dialog(host.get(), "draft", false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Every picture the dialog's style sheet names is in the resources.
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int named = 0;
    for (auto it = url.globalMatch(dialog.styleSheet()); it.hasNext(); ++named) {
        const QString path = it.next().captured(1);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_GE(named, 4);
    // A check box's mark differs between its two states; the folder button draws a picture.
    auto own = [](QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    QCheckBox* on = dialog.checkBox(4, 0);
    QCheckBox* off = dialog.checkBox(4, 1);
    ASSERT_TRUE(on && off);
    on->setChecked(true);
    ASSERT_FALSE(off->isChecked());
    const QRect mark(0, 0, 16, 16);
    EXPECT_NE(own(on).copy(mark), own(off).copy(mark));
    auto* folder = dialog.findChild<QPushButton*>("exportPositionButton");
    ASSERT_TRUE(folder);
    const QImage picture = own(folder);
    bool ink = false;
    for (int y = 0; y < picture.height() && !ink; ++y)
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_TRUE(ink);
    dialog.grab().save(kivotest::ArtifactDir("export_dialog") + "/settings_pictures.png");
}

TEST_F(ExportRunTest, SettingsDialogDefaultsNameChecksAndEvents)
{
    QFile::remove(KvLocalSettings::FilePathOf("export"));
    Events events;
    CBExportDialog dialog(host.get(), "draft", false);
    EXPECT_EQ(dialog.slider(0)->value(), 200);
    EXPECT_EQ(dialog.slider(1)->value(), 200);
    EXPECT_EQ(dialog.slider(2)->value(), 100);
    EXPECT_EQ(dialog.formatIndex(), 0);
    EXPECT_EQ(dialog.codecIndex(), 0);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    EXPECT_EQ(dialog.exportFolder(), QFileInfo(movies).canonicalFilePath().isEmpty()
                                         ? movies
                                         : QFileInfo(movies).canonicalFilePath());
    EXPECT_EQ(dialog.durationText(), "duration:10s");
    EXPECT_EQ(dialog.estimateText(), "Estimated export duration:00:00:03");

    const std::vector<std::pair<QString, bool>> names{
        {"", true}, {"a/b", true}, {"a\\b", true}, {"a:b", true}, {"a*b", true}, {"a?b", true},
        {"a\"b", true}, {"a<b", true}, {"a>b", true}, {"a|b", true}, {"t1", false}, {"作品 1", false}};
    for (const auto& n : names) {
        QString message = "untouched";
        EXPECT_EQ(dialog.IsFileNameInvalid(n.first, message), n.second) << n.first.toStdString();
        EXPECT_EQ(message == "untouched", !n.second);
    }

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space})
        QTest::keyClick(&dialog, key);
    EXPECT_TRUE(dialog.isVisible());

    // A change event only for a step off the opening text, and only once.
    dialog.slider(0)->setValue(150);
    dialog.slider(0)->setValue(200);
    EXPECT_EQ(events.count("editor.export.set.resolving-power.click"), 0);
    dialog.slider(0)->setValue(300);
    dialog.slider(0)->setValue(400);
    EXPECT_EQ(events.count("editor.export.set.resolving-power.click"), 1);
    dialog.checkBox(4, 1)->click();
    dialog.checkBox(4, 0)->click();
    dialog.checkBox(4, 1)->click();
    EXPECT_EQ(events.count("editor.export.set.code_type.click"), 1);
    EXPECT_EQ(dialog.codecIndex(), 1);

    // The target path: one slash between folder and name.
    setSetting("exportPath", out.path() + "/");
    CBExportDialog slashed(host.get(), "t1", false);
    EXPECT_EQ(slashed.currentJob().exportPath, out.path() + "/t1.mp4");
    EXPECT_EQ(slashed.currentJob().workName, "t1.mp4");
}
