#include "DraftFixture.h"
#include "WorksIndexFile.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <vector>

using WorksIndexTest = drafttest::DraftFixture;

namespace {

QJsonArray worksEntries(const QString& root)
{
    QFile file(worksindex::IndexPath(root));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object().value(worksindex::kKey).toArray();
}

}  // namespace

TEST_F(WorksIndexTest, IdsThatAreNotUuidsNeverNameAFolderOrAnEntry)
{
    for (const QString& bad : {QString(), QString(".."), QString("../x"), QString("works"), QString("a/b")}) {
        EXPECT_TRUE(worksindex::WorkFolderOf(root, bad).isEmpty()) << bad.toStdString();
        EXPECT_FALSE(worksindex::Update(root, bad, [](QJsonObject& e) {
            e.insert("name", "x");
            return true;
        })) << bad.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(worksindex::IndexPath(root)));
    const QString id = BDraftManager::newDraftId();
    EXPECT_EQ(worksindex::WorkFolderOf(root, id), root + "/works/" + id);
}

TEST_F(WorksIndexTest, UpdateChangesOneEntryAndKeepsKeysItDoesNotKnow)
{
    const QString a = BDraftManager::newDraftId();
    const QString b = BDraftManager::newDraftId();
    QDir().mkpath(root);
    QFile file(worksindex::IndexPath(root));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{worksindex::kKey, QJsonArray{QJsonObject{{"id", a}, {"name", "A"}, {"extra", 7}},
                                                                QJsonObject{{"id", ".."}, {"name", "odd"}}}}})
            .toJson());
    file.close();

    ASSERT_TRUE(worksindex::Update(root, a, [](QJsonObject& e) {
        e.insert("name", "A2");
        return true;
    }));
    ASSERT_TRUE(worksindex::Update(root, b, [](QJsonObject& e) {
        e.insert("name", "B");
        return true;
    }));
    QJsonArray entries = worksEntries(root);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).toObject(), (QJsonObject{{"id", a}, {"name", "A2"}, {"extra", 7}}));
    EXPECT_EQ(entries.at(2).toObject().value("id").toString(), b);

    ASSERT_TRUE(worksindex::Remove(root, a));
    entries = worksEntries(root);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).toObject().value("name").toString(), "odd");
}

// One writer process of the test below: 50 new entries, one at a time.
TEST(WorksIndexWriter, AddFiftyEntries)
{
    const QString root = qEnvironmentVariable("KIVO_WORKS_WRITER_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "run by WritersInTwoProcessesLoseNothing";
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(worksindex::Update(root, BDraftManager::newDraftId(), [i](QJsonObject& e) {
            e.insert("name", i);
            return true;
        }));
}

TEST_F(WorksIndexTest, WritersInTwoProcessesLoseNothing)
{
    QDir().mkpath(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIVO_WORKS_WRITER_ROOT", root);
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 2; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->setProcessEnvironment(env);
        writers.back()->start(QCoreApplication::applicationFilePath(),
                              {"--gtest_filter=WorksIndexWriter.AddFiftyEntries"});
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(worksEntries(root).size(), 100);
}
