#include "DraftFixture.h"

#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

#include <random>

using DraftCrashTest = drafttest::DraftFixture;

namespace {

// Reads the saver's output until a line starting with prefix; collects the
// ids of drafts it reports as created. Returns that line, empty on time-out.
QByteArray readUntil(QProcess& saver, QByteArray& pending, const QByteArray& prefix, QSet<QString>& created)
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

// True when the draft folder holds a snapshot that parses as a JSON object.
bool hasReadableSnapshot(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList({"*.json"}, QDir::Files)) {
        QFile file(folder + "/" + name);
        if (file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject())
            return true;
    }
    return false;
}

// Saving processes are killed 300 times at random moments of their save loop,
// half of them while making a new draft. After every kill the draft index
// parses, lists every draft made so far and lists none without a snapshot;
// after the next start no temporary file older than a minute is left and
// every listed draft opens.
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
    for (int round = 0; round < 300; ++round) {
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
        for (const QString& id : listed)
            ASSERT_TRUE(hasReadableSnapshot(root + "/" + id)) << "round " << round << " lists " << id.toStdString();
    }
    saver.write("quit\n");
    EXPECT_TRUE(saver.waitForFinished(5000));
    EXPECT_GE(known.size(), existing.size() + 50);  // drafts made by killed children too
    EXPECT_TRUE(QDir(root).entryList({"draftInfo.json.damaged-*"}, QDir::Files).isEmpty());

    // The next start, a minute later: what interrupted writes left is old by then.
    for (const QString& name : QDir(root).entryList({"draftInfo.json.*"}, QDir::Files)) {
        QFile left(root + "/" + name);
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-61), QFileDevice::FileModificationTime));
    }
    BDraftManager::tidyDraftRoot();
    EXPECT_TRUE(QDir(root).entryList({"draftInfo.json.*"}, QDir::Files).isEmpty());
    const QJsonArray listed = indexEntries();
    EXPECT_GE(listed.size(), known.size());
    for (const QJsonValue& entry : listed) {
        const QString id = entry.toObject().value("id").toString();
        QSignalSpy reads(manager.get(), &BDraftManager::sigReadDraft);
        EXPECT_TRUE(manager->readDraft(id, QString())) << id.toStdString();
        EXPECT_TRUE(reads.count() == 1 || reads.wait(5000)) << id.toStdString() << " does not open";
    }
}

}  // namespace
