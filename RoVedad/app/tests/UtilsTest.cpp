#include "KvStartup.h"
#include "KvUtils.h"
#include "PathUtil.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(TimeText, FormatsTable)
{
    struct Case {
        long long ms;
        const char* round;
        const char* dotted;
        const char* simple;
    } cases[] = {
        {0, "00:00:00:00", "00:00:00.00", "00:00"},
        {65234, "00:01:05:07", "00:01:05.07", "01:05"},
        {65500, "00:01:05:15", "00:01:05.15", "01:06"},
        {1500, "00:00:01:15", "00:00:01.15", "00:02"},
        // Half-way between two frames of the grid: the later one.
        {1050, "00:00:01:02", "00:00:01.02", "00:01"},
        {990, "00:00:00:30", "00:00:00.30", "00:01"},
        {3599400, "00:59:59:12", "00:59:59.12", "59:59"},
        // Rounds up to a whole hour: shown with hours, never wrapped to 00:00.
        {3599600, "00:59:59:18", "00:59:59.18", "01:00:00"},
        {3600000, "01:00:00:00", "01:00:00.00", "01:00:00"},
        {90061000, "25:01:01:00", "25:01:01.00", "25:01:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::FormatMsToStringRound(c.ms), c.round) << c.ms;
        EXPECT_EQ(utils::FormatMsToString(c.ms), c.dotted) << c.ms;
        EXPECT_EQ(utils::FormatMsToStringSimplify(c.ms), c.simple) << c.ms;
        EXPECT_EQ(utils::FormatUsToString(c.ms * 1000 + 999), c.dotted) << c.ms;
    }
    EXPECT_EQ(utils::formatTime(65000), "01:05");
    EXPECT_EQ(utils::formatTime(3725000), "01:02:05");
}

TEST(TimeText, TimeAgoSteps)
{
    const qint64 now = 1700000000;
    EXPECT_EQ(utils::formatTimeAgo(now - 5, now), QString::fromUtf8("5秒前"));
    EXPECT_EQ(utils::formatTimeAgo(now - 125, now), QString::fromUtf8("2分钟前"));
    EXPECT_EQ(utils::formatTimeAgo(now - 7200, now), QString::fromUtf8("2小时前"));
    EXPECT_EQ(utils::formatTimeAgo(now - 3 * 86400, now), QString::fromUtf8("3天前"));
    EXPECT_EQ(utils::formatTimeAgo(now - 65 * 86400, now), QString::fromUtf8("2个月前"));
    EXPECT_EQ(utils::formatTimeAgo(now - 800 * 86400, now), QString::fromUtf8("2年前"));
    EXPECT_EQ(utils::formatTimeAgo(now + 100, now), QString::fromUtf8("0秒前"));
}

TEST(SizeText, ReadableFilesize)
{
    struct Case {
        unsigned long long bytes;
        bool fraction;
        const char* text;
    } cases[] = {
        {0, false, "0B"},
        {1023, true, "1023B"},
        {1024, true, "1K"},
        {1536, false, "1K"},
        {1536, true, "1.50K"},
        {1100, true, "1.07K"},
        {5ull << 20, true, "5M"},
        {(3ull << 30) + (1ull << 29), true, "3.50G"},
        {1ull << 60, false, "1024P"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils::readableFilesize(c.bytes, c.fraction), c.text) << c.bytes;
}

TEST(Version, ParsesAndChoosesUpgrade)
{
    struct Parse {
        const char* text;
        int major, minor, patch;
        bool beta;
    } parses[] = {
        {"3.4.9", 3, 4, 9, false}, {"3.5.0-beta", 3, 5, 0, true}, {"3.5-0-beta", 0, 0, 0, true},
        {"3.4", 0, 0, 0, false},   {"3.x.1", 3, 0, 1, false},     {"", 0, 0, 0, false},
    };
    for (const Parse& p : parses) {
        const utils::VersionNumber v = utils::GetVersionFromString(p.text);
        EXPECT_EQ(v.major, p.major) << p.text;
        EXPECT_EQ(v.minor, p.minor) << p.text;
        EXPECT_EQ(v.patch, p.patch) << p.text;
        EXPECT_EQ(v.beta, p.beta) << p.text;
    }

    UpgradeInfo server;
    server.version = "3.5.0";
    server.needUpgrade = true;
    server.toastRate = 1;
    UpgradeInfo store;
    store.version = "3.4.9";
    UpgradeInfo r = utils::GetUsefulUpgradeInfo(server, store, "3.4.9");
    EXPECT_FALSE(r.fromAppStore);
    EXPECT_TRUE(r.needUpgrade);
    EXPECT_EQ(r.toastRate, 2);

    server.forceUpgrade = true;
    r = utils::GetUsefulUpgradeInfo(server, store, "3.4.9");
    EXPECT_TRUE(r.forceUpgrade);

    store.version = "3.6.0";
    store.forceUpgrade = true;
    r = utils::GetUsefulUpgradeInfo(server, store, "3.4.9");
    EXPECT_TRUE(r.fromAppStore);
    EXPECT_FALSE(r.forceUpgrade);
    EXPECT_TRUE(r.needUpgrade);

    store.version = "3.4.9";
    server.version = "3.4.9";
    EXPECT_FALSE(utils::GetUsefulUpgradeInfo(server, store, "3.4.9").needUpgrade);
    EXPECT_TRUE(utils::GetUsefulUpgradeInfo(server, store, "3.4.9-beta").needUpgrade);
}

TEST(Version, ParsesServerAndStoreAnswers)
{
    const UpgradeInfo full = utils::ParseUpgradeInfoFromServer(QByteArray(
        R"({"code":0,"data":{"need_upgrade":true,"version":"3.5.0","info":"x","package_download_url":"https://d/p.dmg","force_upgrade":null,"toast_rate":3}})"));
    EXPECT_TRUE(full.needUpgrade);
    EXPECT_EQ(full.version, "3.5.0");
    EXPECT_FALSE(full.forceUpgrade);
    EXPECT_EQ(full.toastRate, 3);

    for (const char* body : {R"({"data":{"need_upgrade":true,"version":"3.5.0","info":"x"}})",
                             R"({"data":{"need_upgrade":true,"version":null,"info":"x","package_download_url":""}})",
                             R"({"data":[]})", "not json", ""}) {
        const UpgradeInfo d = utils::ParseUpgradeInfoFromServer(QByteArray(body));
        EXPECT_FALSE(d.needUpgrade) << body;
        EXPECT_TRUE(d.version.isEmpty()) << body;
        EXPECT_EQ(d.toastRate, 2) << body;
    }

    const UpgradeInfo store = utils::ParseUpgradeInfoFromAppStore(
        QByteArray(R"({"results":[{"version":"3.5.0","releaseNotes":"a\n\nb"},{"version":"3.6.0"}]})"));
    EXPECT_EQ(store.version, "3.6.0");
    EXPECT_EQ(store.info, "<p>a</p><p></p><p>b</p>");
    EXPECT_FALSE(store.needUpgrade);
}

TEST(UpgradeInfoRecord, AssignmentKeepsToastRate)
{
    UpgradeInfo a;
    a.toastRate = 3;
    UpgradeInfo b;
    b.version = "1.0.0";
    b.toastRate = 1;
    a = b;
    EXPECT_EQ(a.version, "1.0.0");
    EXPECT_EQ(a.toastRate, 3);
}

TEST(Curves, BezierSamplingAndSpeedQuantisation)
{
    const QPainterPath path = utils::CalBezierCurve(QPointF(0, 0), QPointF(100, 50));
    EXPECT_EQ(path.pointAtPercent(0), QPointF(0, 0));
    const QPointF p = utils::GetCurveInsertPoint(path, 50.f);
    EXPECT_EQ(p.x(), 50.0);
    EXPECT_NEAR(p.y(), 25.0, 3.0);
    EXPECT_EQ(utils::GetCurveInsertPoint(path, 1000.f), QPointF(0, 0));

    EXPECT_TRUE(utils::LinearQuantForCurveSpeed({QPointF(1, 1)}).isEmpty());
    const QList<QPointF> q = utils::LinearQuantForCurveSpeed({QPointF(10, 1), QPointF(15, 2), QPointF(20, 3)});
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0], QPointF(0, 1));
    EXPECT_DOUBLE_EQ(q[1].x(), 0.5);
    EXPECT_EQ(q[2], QPointF(1, 3));
    // Equal x values: no division by zero.
    const QList<QPointF> flat = utils::LinearQuantForCurveSpeed({QPointF(5, 1), QPointF(5, 2), QPointF(5, 3)});
    EXPECT_EQ(flat[1].x(), 0.0);
}

TEST(LaunchMessages, OnlyShowCloudDraftIsAccepted)
{
    struct Case {
        const char* message;
        bool accepted;
        const char* id;
    } cases[] = {
        {"kivo://showCloudDraft?id=1", true, "1"},
        {"  kivo://showCloudDraft?id=abc-9  ", true, "abc-9"},
        {"kivo://showCloudDraft", true, ""},
        {"kivo://showclouddraft?id=2", true, "2"},
        {"kivo://showCloudDraft?id=../../etc", true, ""},
        {"kivo://showCloudDraftX?id=1", false, ""},
        {"http://evil/kivo://showCloudDraft?id=1", false, ""},
        {"kivo://openFile?path=/etc/passwd", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const kivo::LaunchMessage m = kivo::ParseLaunchMessage(QString::fromLatin1(c.message));
        EXPECT_EQ(m.kind == kivo::LaunchMessage::ShowCloudDraft, c.accepted) << c.message;
        EXPECT_EQ(m.cloudDraftId, c.id) << c.message;
    }
}

TEST(Folders, LiveUnderTheXdgFoldersAndAreCreated)
{
    kivotest::App();
    const QString root = kivotest::TempRoot();
    EXPECT_EQ(PosUtil::GetLocalDataPos(), root + "/data/Kivo");
    EXPECT_EQ(PosUtil::GetConfigPos(), root + "/data/Kivo/config");
    EXPECT_EQ(utils::GetAppDataCachePos(), root + "/cache/Kivo");
    for (const QString& dir : {utils::LocalMaterialDir(), utils::LocalCoverDir(), utils::LocalAudioDataPos()}) {
        EXPECT_TRUE(dir.endsWith('/')) << dir.toStdString();
        EXPECT_TRUE(QDir(dir).exists()) << dir.toStdString();
    }
    EXPECT_EQ(utils::GetLocalCloudDraftDir("abc"), root + "/cache/Kivo/CloudDraft/abc/");
    for (const char* bad : {"", "..", ".", "a/../../x", "a\\b"})
        EXPECT_TRUE(utils::GetLocalCloudDraftDir(bad).isEmpty()) << bad;

    EXPECT_EQ(PathUtil::CreateDirPath(""), 1);
    const std::string nested = (root + "/made/a/b").toStdString();
    EXPECT_EQ(PathUtil::CreateDirPath(nested), 1);
    EXPECT_EQ(PathUtil::CreateDirPath(nested), 0);
    EXPECT_TRUE(QDir(QString::fromStdString(nested)).exists());
}

TEST(Project, VersionBuildAndSdkProvider)
{
    EXPECT_EQ(ProjectInfo::GetProjectVersion(), "3.4.9");
    EXPECT_EQ(utils::GetProjectVersion(), "3.4.9");
    EXPECT_EQ(ProjectInfo::GetProjectBuild(), "18221676");
    int calls = 0;
    ProjectInfo::SetSDKVersionProvider([&calls] {
        ++calls;
        return QStringLiteral("2.4.1.58");
    });
    EXPECT_EQ(ProjectInfo::GetSDKVersion("qmaCore.dll"), "2.4.1.58");
    EXPECT_EQ(ProjectInfo::GetSDKVersion("other"), "2.4.1.58");
    EXPECT_EQ(calls, 1);
    ProjectInfo::SetSDKVersionProvider(nullptr);
}
