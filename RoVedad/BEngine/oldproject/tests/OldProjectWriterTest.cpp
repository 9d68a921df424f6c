#include "OldProjectFixture.h"

using namespace oldprojecttest;
using OldProjectWriterTest = OldProjectFixture;

namespace {

TEST_F(OldProjectWriterTest, WritesStillsThenDraftThenMarker)
{
    QStringList order;
    oldproject::Services s = services();
    s.makeStill = [&](const oldproject::StillJob& job) {
        order << "still";
        EXPECT_EQ(ReadFile(draft + "/project.json"), "stale");
        EXPECT_EQ(job.source, media + "/a.mp4");
        EXPECT_EQ(job.positionMs, 2000);
        return WriteFile(job.path, "jpeg");
    };
    ASSERT_TRUE(WriteFile(draft + "/old.xml", fixture("tracks.xml")));
    ASSERT_TRUE(WriteFile(draft + "/project.json", "stale"));
    const QByteArray xml = ReadFile(draft + "/old.xml");
    ASSERT_EQ(oldproject::ConvertOldProject(draft, "old.xml", s), 0);
    EXPECT_EQ(order, QStringList{"still"});
    EXPECT_EQ(ReadFile(draft + "/old.xml"), xml);
    EXPECT_TRUE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
    const QJsonObject written = QJsonDocument::fromJson(ReadFile(draft + "/project.json")).object();
    EXPECT_EQ(written.value("trackCount").toInt(), written.value("tracks").toArray().size());
    const QStringList stills = QDir(draft + "/upend").entryList(QDir::Files);
    ASSERT_EQ(stills.size(), 1);
    EXPECT_TRUE(QByteArray(written.value("tracks").toArray().at(2).toObject().value("clips").toArray().at(0)
                               .toObject().value("fileNamePath").toString().toUtf8())
                    .endsWith(stills.first().toUtf8()));
    // Progress only moves on whole per cents and ends at 100.
    EXPECT_LE(progress.size(), 101);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(OldProjectWriterTest, FailedStillLeavesNothing)
{
    oldproject::Services s = services();
    s.makeStill = [](const oldproject::StillJob&) { return false; };
    ASSERT_TRUE(WriteFile(draft + "/old.xml", fixture("tracks.xml")));
    EXPECT_EQ(oldproject::ConvertOldProject(draft, "old.xml", s), -19);
    EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
    EXPECT_TRUE(QDir(draft + "/upend").entryList(QDir::Files).isEmpty());
}

TEST_F(OldProjectWriterTest, CancelWritesNothing)
{
    // Cancelled while reading, and cancelled while the still is made.
    for (const bool duringStill : {false, true}) {
        cancel = false;
        oldproject::Services s = services();
        if (duringStill) {
            s.makeStill = [this](const oldproject::StillJob& job) {
                cancel = true;
                return WriteFile(job.path, "jpeg");
            };
        } else {
            s.progress = [this](int percent) { cancel = cancel || percent >= 10; };
        }
        ASSERT_TRUE(WriteFile(draft + "/old.xml", fixture("tracks.xml")));
        EXPECT_EQ(oldproject::ConvertOldProject(draft, "old.xml", s), oldproject::kCancelled) << duringStill;
        EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
        EXPECT_FALSE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
        EXPECT_TRUE(QDir(draft + "/upend").entryList(QDir::Files).isEmpty());
    }
}

TEST_F(OldProjectWriterTest, WritesNothingThroughLinks)
{
    ASSERT_TRUE(WriteFile(draft + "/old.xml", fixture("masks.xml")));
    // A draft folder reached through a link is refused.
    ASSERT_TRUE(QFile::link(draft, root + "/alias"));
    EXPECT_EQ(oldproject::ConvertOldProject(root + "/alias", "old.xml", services()), -1);
    EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
    // A link in place of the draft file is replaced, its target untouched.
    ASSERT_TRUE(WriteFile(root + "/victim.json", "keep"));
    ASSERT_TRUE(QFile::link(root + "/victim.json", draft + "/project.json"));
    EXPECT_EQ(oldproject::ConvertOldProject(draft, "old.xml", services()), 0);
    EXPECT_EQ(ReadFile(root + "/victim.json"), "keep");
    EXPECT_FALSE(QFileInfo(draft + "/project.json").isSymLink());
}

TEST_F(OldProjectWriterTest, ClipIdsAreDistinct)
{
    const oldproject::Conversion result = read(fixture("masks.xml"));
    ASSERT_EQ(result.code, 0);
    QSet<qint64> ids;
    int clips = 0;
    for (const QJsonValue& track : result.draft.value("tracks").toArray()) {
        for (const QJsonValue& clip : track.toObject().value("clips").toArray()) {
            ids.insert(static_cast<qint64>(clip.toObject().value("m_id").toDouble()));
            ++clips;
        }
    }
    EXPECT_EQ(ids.size(), clips);
    EXPECT_GT(clips, 1);
}

}  // namespace
