#include "OldProjectFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

using namespace oldprojecttest;
using OldProjectKillTest = OldProjectFixture;

namespace {

// A project of `clips` video clips on one track, every (clips / stills)-th
// of them a freeze frame at its own position.
QByteArray BigProject(const QString& source, int clips, int stills)
{
    QByteArray videos;
    for (int i = 0; i < clips; ++i) {
        const bool freeze = i % (clips / stills) == 0;
        videos += QString("<video path=\"%1\" oriPath=\"%1\" materialLibraryId=\"%2\" volume=\"1\" speed=\"1\" "
                          "enableClipFreezeFrame=\"%3\" freezeFrameTrimPos=\"%4\" inPoint=\"%5\" outPoint=\"%6\" "
                          "trimOut=\"1000000\"><markPoints><mark time=\"500000\"/></markPoints></video>\n")
                      .arg(source)
                      .arg(i)
                      .arg(freeze ? "true" : "false")
                      .arg((i / (clips / stills)) * 200000)
                      .arg(qint64(i) * 1000000)
                      .arg(qint64(i + 1) * 1000000)
                      .toUtf8();
    }
    return "<SVProject><timeline resWidth=\"640\" resHeight=\"360\"><videoTracks><videoTrack uiIndex=\"1\"><videos>" +
           videos + "</videos></videoTrack></videoTracks></timeline></SVProject>";
}

QByteArray Normalised(const QByteArray& json)
{
    QString out = QString::fromUtf8(json);
    out.replace(QRegularExpression("\"m_id\": [0-9.e+]+"), "\"m_id\": 0");
    return out.toUtf8();
}

// Killing the converter at any moment leaves either no draft and no marker,
// or the whole draft with every still it names.
TEST_F(OldProjectKillTest, KillsLeaveNothingOrTheWholeDraft)
{
    const QString source = media + "/src.mp4";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-y", "-f", "lavfi", "-i", "testsrc=d=5:s=320x180:r=25", source});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const QByteArray xml = BigProject(source, 2000, 20);
    ASSERT_TRUE(WriteFile(draft + "/old.xml", xml));

    auto clean = [this] {
        QFile::remove(draft + "/project.json");
        QFile::remove(draft + "/TransformOldDraft.ini");
        QDir(draft + "/upend").removeRecursively();
    };
    auto run = [this] {
        auto* p = new QProcess;
        p->start(OLDPROJECT_CONVERT, {draft, "old.xml"});
        return p;
    };
    QElapsedTimer timer;
    timer.start();
    QProcess* whole = run();
    ASSERT_TRUE(whole->waitForFinished(120000));
    ASSERT_EQ(whole->exitCode(), 0) << whole->readAllStandardError().constData();
    delete whole;
    const qint64 fullMs = std::max<qint64>(timer.elapsed(), 50);
    const QByteArray golden = Normalised(ReadFile(draft + "/project.json"));
    ASSERT_FALSE(golden.isEmpty());
    ASSERT_EQ(QDir(draft + "/upend").entryList(QDir::Files).size(), 20);

    int complete = 0;
    for (int i = 0; i < 200; ++i) {
        clean();
        QProcess* p = run();
        ASSERT_TRUE(p->waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(static_cast<int>(fullMs)));
        ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
        p->waitForFinished();
        delete p;
        const bool draftThere = QFileInfo::exists(draft + "/project.json");
        if (!draftThere) {
            EXPECT_FALSE(QFileInfo::exists(draft + "/TransformOldDraft.ini")) << i;
            continue;
        }
        ++complete;
        ASSERT_EQ(Normalised(ReadFile(draft + "/project.json")), golden) << i;
        for (const QString& still : QDir(draft + "/upend").entryList({"*.jpg"}, QDir::Files))
            EXPECT_FALSE(QImage(draft + "/upend/" + still).isNull()) << still.toStdString();
        EXPECT_EQ(QDir(draft + "/upend").entryList({"*.jpg"}, QDir::Files).size(), 20);
    }
    EXPECT_EQ(ReadFile(draft + "/old.xml"), xml);
    RecordProperty("complete", complete);
}

}  // namespace
