#include "DraftFixture.h"

#include <QProcess>
#include <QSet>
#include <QThread>

#include <signal.h>

#include <random>

using DraftCrashTest = drafttest::DraftFixture;

namespace {

// A saver process is killed 200 times at random moments of its save loop; the
// draft index must parse after every kill and list every draft made so far.
TEST_F(DraftCrashTest, KillDuringSavesNeverLosesTheIndex)
{
    QStringList existing;
    for (int i = 0; i < 3; ++i) {
        manager->initDraftPath(QString(), QString("before %1").arg(i), QString());
        existing << manager->uid();
    }
    QSet<QString> known(existing.begin(), existing.end());

    std::mt19937 random(20261216);
    int killedMidLoop = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess saver;
        saver.start(KIVO_DRAFT_SAVER, existing);
        ASSERT_TRUE(saver.waitForStarted(5000));
        QByteArray output;
        while (!output.contains("ready\n") && saver.waitForReadyRead(5000))
            output += saver.readAllStandardOutput();
        ASSERT_TRUE(output.contains("ready\n")) << "round " << round;
        QThread::usleep(random() % 30000);
        ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(5000));
        output += saver.readAllStandardOutput();
        if (saver.exitStatus() == QProcess::CrashExit)
            ++killedMidLoop;

        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("created "))
                known.insert(QString::fromUtf8(line.mid(8)));
        }
        QFile index(root + "/draftInfo.json");
        ASSERT_TRUE(index.open(QIODevice::ReadOnly)) << "round " << round;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
        ASSERT_FALSE(document.isNull()) << "round " << round << ": " << error.errorString().toStdString();
        QSet<QString> listed;
        for (const QJsonValue& entry : document.object().value("draftInfos").toArray())
            listed.insert(entry.toObject().value("id").toString());
        for (const QString& id : known)
            ASSERT_TRUE(listed.contains(id)) << "round " << round << " lost " << id.toStdString();
    }
    EXPECT_EQ(killedMidLoop, 200);
    EXPECT_GT(known.size(), existing.size());
    EXPECT_TRUE(QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files).isEmpty());
}

}  // namespace
