#include "BABManager.h"
#include "BTtvImportRecorder.h"
#include "KvDataFile.h"
#include "SubmissionPenetrationBuriedPointManager.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
int asideCount(const QString& path)
{
    const QFileInfo fi(path);
    return QDir(fi.absolutePath()).entryList({fi.fileName() + ".corrupt-*"}, QDir::Files).size();
}
}  // namespace

TEST(Experiments, HitAbAnswersFromAbDatOrDefaults)
{
    kivotest::App();
    auto ab = BABManager::Inst();
    const QString file = ab->DataFile();
    QFile::remove(file);
    ab->Reload();
    EXPECT_FALSE(ab->hitAB(BABTypeVoiceClone));  // default arm A
    EXPECT_FALSE(ab->hitAB(7));                  // not registered

    struct Case {
        const char* name;
        QByteArray bytes;
        bool inB;
        bool setAside;
    } cases[] = {
        {"binary B",
         [] {
             QT_WARNING_PUSH
             QT_WARNING_DISABLE_DEPRECATED
             return QJsonDocument(QJsonObject{{"1", "B"}}).toBinaryData();
             QT_WARNING_POP
         }(),
         true, false},
        {"text b", R"({"1":"b"})", true, false},
        {"text A", R"({"1":"A","7":"B"})", false, false},
        {"truncated", QByteArray("qbjs\x01\x00\x00\x00", 8), false, true},
        {"garbage", "\xff\xfe not json", false, true},
        {"array", "[1,2]", false, true},
    };
    for (const Case& c : cases) {
        writeRaw(file, c.bytes);
        const int before = asideCount(file);
        ab->Reload();
        EXPECT_EQ(ab->hitAB(BABTypeVoiceClone), c.inB) << c.name;
        EXPECT_FALSE(ab->hitAB(7)) << c.name;
        EXPECT_EQ(asideCount(file) - before, c.setAside ? 1 : 0) << c.name;
    }
}

TEST(Experiments, ServerValuesAreCachedAtomicallyInAbDat)
{
    kivotest::App();
    auto ab = BABManager::Inst();
    QFile::remove(ab->DataFile());
    QList<int> asked;
    BABManager::SetRequester([&](const QList<int>& types, BABManager::Done done) {
        asked = types;
        done(true, QJsonObject{{"data", QJsonObject{{"1", "B"}, {"99", "B"}}}});
    });
    ab->startRequest({BABTypeVoiceClone});
    BABManager::SetRequester(nullptr);
    EXPECT_EQ(asked, QList<int>({1}));
    EXPECT_TRUE(ab->hitAB(BABTypeVoiceClone));
    EXPECT_FALSE(ab->hitAB(99));
    const QJsonObject stored = kivo::ReadDataFile(ab->DataFile());
    EXPECT_EQ(stored.value("1").toString(), "B");
    EXPECT_FALSE(stored.contains("99"));
    // A fresh read of the file gives the same answer.
    ab->Reload();
    EXPECT_TRUE(ab->hitAB(BABTypeVoiceClone));
    // A failed request keeps the cache.
    BABManager::SetRequester([](const QList<int>&, BABManager::Done done) { done(false, {}); });
    ab->startRequest({BABTypeVoiceClone});
    BABManager::SetRequester(nullptr);
    EXPECT_TRUE(ab->hitAB(BABTypeVoiceClone));
}

TEST(Experiments, TtvImportCounterCountsPerKey)
{
    kivotest::App();
    auto* r = BTtvImportRecorder::GetInstance();
    EXPECT_EQ(r->GetImportedCount("draft-a"), 0);
    r->addImportedCount("draft-a");
    r->addImportedCount("draft-a");
    r->addImportedCount("draft-b");
    EXPECT_EQ(r->GetImportedCount("draft-a"), 2);
    EXPECT_EQ(r->GetImportedCount("draft-b"), 1);
}

TEST(Submission, SummaryKeysAndCoverTemplates)
{
    auto* m = SubmissionPenetrationBuriedPointManager::Instance();
    SubmissionPenetrationBuriedPointManager::Analysis a;
    a.videoCount = 2;
    a.filters = {"12", "3"};
    a.useCloneVoice = true;
    a.features = {114, 2, 30};
    a.duration = 1234.6;
    m->SetAnalysis(a);
    QJsonObject o = m->ToJsonObject();
    EXPECT_EQ(o.value("video_count").toInt(), 2);
    EXPECT_EQ(o.value("filters").toString(), "3,12");
    EXPECT_EQ(o.value("features").toString(), "2,30,114");
    EXPECT_EQ(o.value("use_clone_voice").toInt(), 1);
    EXPECT_EQ(o.value("duration").toInt(), 1235);
    EXPECT_FALSE(o.contains("tts"));
    EXPECT_FALSE(o.contains("storyid"));
    SubmissionPenetrationBuriedPointManager::AddCoverTemplatesId(&o, "7,8");
    EXPECT_EQ(o.value("cover_templates").toString(), "7,8");
    SubmissionPenetrationBuriedPointManager::AddCoverTemplatesId(&o, "");
    EXPECT_FALSE(o.contains("cover_templates"));
    m->Reset();
    EXPECT_FALSE(m->UseCloneVoice());
    EXPECT_EQ(SubmissionPenetrationBuriedPointManager::ToStringArray({}, ","), "");
    EXPECT_EQ(SubmissionPenetrationBuriedPointManager::ToStringArray({"x"}, ","), "x");
}
