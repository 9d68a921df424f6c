// The export command of the main window opens the real export dialogs: a
// whole export as the user makes it, and an application quit during an
// export. Modal steps are answered by a polling script, since the dialogs
// run their own event loops.
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <set>

#include "BExportProgressWidget.h"
#include "BExportReleaseDialog.h"
#include "BRedSlider.h"
#include "CBExportDialog.h"
#include "KvLocalSettings.h"
#include "SuerMessageBox.h"
#include "testsupport/KvEngineTestSupport.h"

using namespace mwtest;

namespace {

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

QString sourceVideo()
{
    const QString path = kivotest::MediaFolder() + "/src.mp4";
    if (!QFile::exists(path))
        EXPECT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-f", "lavfi",
                                      "-i", "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path}));
    return path;
}

// The editor on a draft whose main timeline holds src.mp4, exporting to out.
struct ExportEditor : Editor {
    explicit ExportEditor(const QString& out) : Editor(MakeDraft(TimelineSnapshot()), "exp")
    {
        BTimeline* timeline = BEngineManager::Inst()->MainTimeline();
        EXPECT_TRUE(kivotest::PlaceClip(timeline, sourceVideo(), 1));
        timeline->SetPreviewSize(16.0f / 9.0f, 1080);
        QFile::remove(KvLocalSettings::FilePathOf("export"));
        KvLocalSettings settings("export");
        settings.setValue("exportPath", out);
        settings.writeNow();
    }
};

// 720P, 25fps, HEVC, mov, name "t1", then "export".
void chooseAndExport(CBExportDialog* dialog)
{
    dialog->slider(0)->setValue(100);
    dialog->slider(1)->setValue(100);
    dialog->checkBox(4, 1)->click();
    dialog->checkBox(3, 1)->click();
    dialog->findChild<QPushButton*>("export_name_change_btn")->click();
    auto* edit = dialog->findChild<QLineEdit*>("productionNameInput");
    edit->selectAll();
    QTest::keyClicks(edit, "t1");
    QTest::keyClick(edit, Qt::Key_Return);
    QTimer::singleShot(0, dialog->findChild<QPushButton*>("exportButton"), &QPushButton::click);
}

}  // namespace

TEST(ExportFromWindow, ExportButtonRunsTheExportToTheEnd)
{
    EnsureApp();
    QTemporaryDir out;
    ExportEditor editor(out.path());
    std::set<QString> percents;
    bool started = false;
    bool closing = false;
    Script script([&] {
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            box->done(2);  // "no": close without saving the publish form
            return;
        }
        auto* dialog = visibleTopLevel<CBExportDialog>();
        if (dialog && !started) {
            started = true;
            dialog->grab().save(Artifact("export-settings"));
            chooseAndExport(dialog);
            return;
        }
        auto* release = visibleTopLevel<BExportReleaseDialog>();
        if (!release)
            return;
        BExportProgressWidget* progress = release->progressWidget();
        percents.insert(progress->percentText());
        if (!closing && progress->statusText() == "Export succeeded!") {
            closing = true;
            release->grab().save(Artifact("export-release"));
            QTimer::singleShot(0, release, [release] { emit release->closeBtnClicked(); });
        }
    });
    editor->on_exportClicked();
    EXPECT_TRUE(started);
    EXPECT_TRUE(closing);
    EXPECT_GE(percents.size(), 3u);
    EXPECT_TRUE(percents.count("100%"));
    EXPECT_TRUE(editor->closeAllowed);

    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0", out.path() + "/t1.mov"});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "hevc,1280,720,25/1");
    QSettings stored(KvLocalSettings::FilePathOf("export"), QSettings::IniFormat);
    EXPECT_EQ(stored.value("resolutionRm").toString(), "720P");
    EXPECT_EQ(stored.value("encodeRm").toString(), "HEVC");
}

// The application is asked to quit while the export runs: the release dialog
// asks about abandoning; "yes" abandons the export and the quit goes on.
TEST(ExportFromWindow, AQuitDuringTheExportAbandonsItAndQuits)
{
    EnsureApp();
    QTemporaryDir out;
    ExportEditor editor(out.path());
    QSignalSpy back(editor.window.data(), &CKvMainEditWindow::backHomeWindow);
    bool started = false;
    bool quitAsked = false;
    int questions = 0;
    Script script([&] {
        if (auto* box = visibleTopLevel<SuerMessageBox>()) {
            ++questions;
            box->done(1);  // "yes", abandon
            return;
        }
        auto* dialog = visibleTopLevel<CBExportDialog>();
        if (dialog && !started) {
            started = true;
            chooseAndExport(dialog);
            return;
        }
        auto* release = visibleTopLevel<BExportReleaseDialog>();
        if (release && !quitAsked && release->progressWidget()->isMaking()) {
            quitAsked = true;
            EXPECT_FALSE(editor->closeAllowed);
            QTimer::singleShot(0, editor.window.data(), &CKvMainEditWindow::RequestQuit);
        }
    });
    editor->on_exportClicked();
    EXPECT_TRUE(quitAsked);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(kivotest::WaitFor([&] { return back.count() == 1; }, 5000));
    EXPECT_EQ(editor->exitRoute, 2);
    EXPECT_FALSE(QFileInfo::exists(out.path() + "/t1.mov"));
    EXPECT_TRUE(QDir(out.path()).entryList({"*.kivo-part*"}, QDir::Files).isEmpty());
}
