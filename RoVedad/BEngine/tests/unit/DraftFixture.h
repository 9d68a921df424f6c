// A draft manager over a fresh draft root, with a stand-in for the engine
// manager's timelines.
#pragma once

#include "BDraftManager.h"
#include "DraftTestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <memory>

namespace drafttest {

class FakeTimeline : public BDraftTimelineAccess {
public:
    bool HasLiveMainTimeline() const override { return hasMain; }
    qint64 CurrentTimelineDurationMs() override { return durationMs; }
    bool RenderTimelineImage(qint64, int width, int height, QImage& image) override
    {
        if (!renderOk)
            return false;
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return true;
    }
    bool hasMain = true;
    qint64 durationMs = 2500;
    bool renderOk = false;
};

class DraftFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        root = tempRoot() + QString("/drafts-%1").arg(++counter);
        BDraftManager::setDraftFolderPath(root);
        BDraftManager::SetTimelineAccess(&timeline);
        BDraftManager::lastCount = 0;
        BDraftManager::resetStorylineId();
        BDraftManager::resetCloudDraftId();
        manager = std::make_unique<BDraftManager>();
    }
    void TearDown() override { BDraftManager::SetTimelineAccess(nullptr); }

    QString folder() const { return root + "/" + manager->uid(); }

    QStringList snapshots() const
    {
        QStringList names;
        for (const QString& name : QDir(folder()).entryList({"*.json"}, QDir::Files, QDir::Name)) {
            if (BDraftManager::isSnapshotFileName(name))
                names << name;
        }
        return names;
    }

    QJsonArray indexEntries() const
    {
        QFile file(root + "/draftInfo.json");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        EXPECT_FALSE(doc.isNull());
        return doc.object().value("draftInfos").toArray();
    }

    // Writes a file with the given modification time (seconds before now).
    static void writeAged(const QString& path, const QByteArray& bytes, int secondsAgo)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    static QString snapshotName(int n)
    {
        return QString("10-00-%1-5--%2.json").arg(n, 2, 10, QChar('0')).arg(QUuid::createUuid().toString());
    }

    QString root;
    FakeTimeline timeline;
    std::unique_ptr<BDraftManager> manager;
};

}  // namespace drafttest
