#include "CKvCommonDialogs.h"
#include "KvRecords.h"
#include "OldProjectFixture.h"
#include "SuerMessageBox.h"
#include "TransformOldDraft.h"
#include "testsupport/KvTestApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent>

using namespace oldprojecttest;

namespace {

// A material source of the tests: answers, fails or stays silent.
class FixtureDownloader : public CBEffectDownloader {
public:
    enum Mode { Answer, Silent };
    FixtureDownloader(Mode mode, QString path, QObject* parent)
        : CBEffectDownloader(parent), m_mode(mode), m_path(std::move(path))
    {
    }
    void loadNormalInfo(const QList<int>& ids, int) override
    {
        if (m_mode == Silent)
            return;
        AssetItemInfo info;
        info.srcPath = m_path;
        info.bagUrl = "https://m/" + QString::number(ids.value(0));
        QTimer::singleShot(20, this, [this, info] { emit signalEffectLoadFinished(QString(), info); });
    }

private:
    Mode m_mode;
    QString m_path;
};

class TransformOldDraftTest : public OldProjectFixture {
protected:
    void SetUp() override
    {
        kivotest::App();
        OldProjectFixture::SetUp();
    }
};

// Waits in the window thread's event loop, as start() does, for a worker.
template <typename T>
T RunOnWorker(const std::function<T()>& work)
{
    QFuture<T> future = QtConcurrent::run(work);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.result();
}

TEST_F(TransformOldDraftTest, MaterialRequestAnswersOrTimesOutAfterTenSeconds)
{
    oldproject::MaterialSource answering(
        [this](QObject* parent) { return new FixtureDownloader(FixtureDownloader::Answer, media + "/a.mp4", parent); });
    const oldproject::Material got =
        RunOnWorker<oldproject::Material>([&] { return answering.Fetch("31", 7, nullptr); });
    EXPECT_EQ(got.path, media + "/a.mp4");
    EXPECT_EQ(got.packageUrl, "https://m/31");

    // The stand-in downloader of this build answers "not available" at once.
    oldproject::MaterialSource standIn;
    EXPECT_EQ(RunOnWorker<oldproject::Material>([&] { return standIn.Fetch("31", 7, nullptr); }).code, -11);

    oldproject::MaterialSource silent(
        [](QObject* parent) { return new FixtureDownloader(FixtureDownloader::Silent, QString(), parent); });
    QElapsedTimer timer;
    timer.start();
    const oldproject::Material none = RunOnWorker<oldproject::Material>([&] { return silent.Fetch("31", 7, nullptr); });
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_EQ(none.code, -11);
    EXPECT_NEAR(timer.elapsed(), 10000, 1000);
}

TEST_F(TransformOldDraftTest, ConvertsBehindTheDialogOnceAndCancelWritesNothing)
{
    ASSERT_TRUE(WriteFile(draft + "/old.xml", fixture("masks.xml")));
    {
        TransformOldDraft converter(draft, "old.xml");
        QList<int> values;
        QObject::connect(converter.progressDialog(), &BProgressDialog::sigValueChange, [&](int v) { values << v; });
        EXPECT_TRUE(converter.start());
        EXPECT_EQ(converter.isSuccess(), 0);
        EXPECT_TRUE(QFileInfo::exists(draft + "/project.json"));
        EXPECT_TRUE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
        QApplication::processEvents();
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.back(), 100);
    }
    // A converted folder is left alone.
    TransformOldDraft again(draft, "old.xml");
    EXPECT_FALSE(again.start());

    // Cancel while a material is awaited: nothing is written.
    ASSERT_TRUE(QDir(root).mkpath("draft2"));
    const QString draft2 = root + "/draft2";
    ASSERT_TRUE(WriteFile(draft2 + "/old.xml", "<SVProject><timeline><videoTracks><videoTrack uiIndex=\"1\">"
                                               "<trackStickers><sticker materialLibraryId=\"31\"/></trackStickers>"
                                               "</videoTrack></videoTracks></timeline></SVProject>"));
    TransformOldDraft cancelled(draft2, "old.xml");
    cancelled.setDownloaderFactory(
        [](QObject* parent) { return new FixtureDownloader(FixtureDownloader::Silent, QString(), parent); });
    QTimer::singleShot(300, [&] {
        cancelled.progressDialog()->findChild<QPushButton*>("btnCancel")->click();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(cancelled.start());
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(QFileInfo::exists(draft2 + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(draft2 + "/TransformOldDraft.ini"));
}

TEST_F(TransformOldDraftTest, FailureShowsItsBoxAndGivesItsFailureText)
{
    struct Case {
        QByteArray xml;
        const char* failure;
        int boxType;
    };
    const Case cases[] = {
        {"<SVProject><timeline><videoTracks><videoTrack uiIndex=\"1\"><videos><video oriPath=\"/gone.mp4\"/>"
         "</videos></videoTrack></videoTracks></timeline></SVProject>",
         "丢失素材的草稿", SuerMessageBox::BoxTypeDownload},
        {"<SVProject><timeline", "未知错误", SuerMessageBox::BoxTypeOk},
    };
    for (const Case& c : cases) {
        QDir(draft).removeRecursively();
        ASSERT_TRUE(WriteFile(draft + "/old.xml", c.xml));
        int shown = -1;
        QTimer::singleShot(500, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<SuerMessageBox*>(w); box && box->isVisible()) {
                    shown = box->boxType();
                    box->grab().save(kivotest::ArtifactDir("oldproject") + QString("/failure-box-%1.png").arg(box->boxType()));
                    box->reject();
                }
            }
        });
        QString failure;
        EXPECT_FALSE(oldproject::UpgradeOldDraft(draft, "old.xml", failure));
        EXPECT_EQ(failure, QString::fromUtf8(c.failure));
        EXPECT_EQ(shown, c.boxType);
        EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
    }
}

}  // namespace
