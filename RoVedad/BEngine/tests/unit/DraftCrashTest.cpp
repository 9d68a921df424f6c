#include "DraftFixture.h"

#include <QProcess>
#include <QSet>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <random>

using DraftCrashTest = drafttest::DraftFixture;

namespace {

// Reads the saver's output until a line starting with prefix; collects the
// ids of drafts it reports as created. Returns that line, empty on time-out.
QByteArray readUntil(QProcess& saver, QByteArray& pending, const QByteArray& prefix,
                     QSet<QString>& created)
{
    for (;;) {
        int newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            if (line.startsWith("created "))
                created.insert(QString::fromUtf8(line.mid(8)));
            if (line.startsWith(prefix))
                return line;
        }
        if (!saver.waitForReadyRead(5000))
            return QByteArray();
        pending += saver.readAllStandardOutput();
    }
}

// Saving processes are killed 200 times at random moments of their save loop;
// the draft index must parse after every kill and list every draft made so far.
TEST_F(DraftCrashTest, KillDuringSavesNeverLosesTheIndex)
{
    QStringList existing;
    for (int i = 0; i < 3; ++i) {
        manager->initDraftPath(QString(), QString("before %1").arg(i), QString());
        existing << manager->uid();
    }
    QSet<QString> known(existing.begin(), existing.end());

    QProcess saver;
    saver.start(KIVO_DRAFT_SAVER, existing);
    ASSERT_TRUE(saver.waitForStarted(5000));
    QByteArray pending;
    ASSERT_FALSE(readUntil(saver, pending, "ready", known).isEmpty());

    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
        // Even rounds make a new draft first; every fourth round waits until
        // it is listed, the others may be killed while it is being made.
        saver.write(round % 2 == 0 ? "go new\n" : "go\n");
        const QByteArray child = readUntil(saver, pending, "child ", known);
        ASSERT_FALSE(child.isEmpty()) << "round " << round;
        const pid_t pid = static_cast<pid_t>(child.mid(6).toInt());
        ASSERT_GT(pid, 0);
        if (round % 4 == 2) {
            ASSERT_FALSE(readUntil(saver, pending, "created ", known).isEmpty()) << "round " << round;
        }
        QThread::usleep(1000 + random() % 30000);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        saver.write("reap\n");
        ASSERT_FALSE(readUntil(saver, pending, "reaped", known).isEmpty()) << "round " << round;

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
    saver.write("quit\n");
    EXPECT_TRUE(saver.waitForFinished(5000));
    EXPECT_GE(known.size(), existing.size() + 50);  // drafts made by killed children too
    EXPECT_TRUE(QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files).isEmpty());
}

}  // namespace
