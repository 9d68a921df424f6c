#include "KvLocalSettings.h"
#include "PosUtil.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList asideFiles(const QString& name)
{
    return QDir(PosUtil::GetConfigPos()).entryList({name + ".ini.corrupt-*"}, QDir::Files);
}
}  // namespace

TEST(LocalSettings, StoresOneIniFilePerNameInTheConfigFolder)
{
    kivotest::App();
    {
        KvLocalSettings s("TimeLine");
        EXPECT_FALSE(s.contains("settingAdsorbSwitch"));
        EXPECT_TRUE(s.value("settingAdsorbSwitch", true).toBool());
        EXPECT_FALSE(s.value("missing").isValid());
        EXPECT_EQ(s.value("missing").toString(), "");
        s.setValue("settingAdsorbSwitch", false);
        // Written at once, before the store is released.
        EXPECT_TRUE(QFile::exists(PosUtil::GetConfigPos() + "/TimeLine.ini"));
        s.beginGroup("grp");
        s.setValue("k", QString::fromUtf8("中文 value"));
        s.endGroup();
        s.beginWriteArray("list");
        for (int i = 0; i < 3; ++i) {
            s.setArrayIndex(i);
            s.setValue("v", i * 10);
        }
        s.endArray();
    }
    KvLocalSettings r("TimeLine");
    EXPECT_TRUE(r.IsConfigExit());
    EXPECT_FALSE(r.value("settingAdsorbSwitch", true).toBool());
    EXPECT_EQ(r.value("grp/k").toString(), QString::fromUtf8("中文 value"));
    const int n = r.beginReadArray("list");
    ASSERT_EQ(n, 3);
    r.setArrayIndex(2);
    EXPECT_EQ(r.value("v").toInt(), 20);
    r.endArray();
    EXPECT_FALSE(KvLocalSettings("neverWritten").IsConfigExit());
    // A name is only ever a file in the config folder.
    EXPECT_EQ(KvLocalSettings::FilePathOf("../../evil"), PosUtil::GetConfigPos() + "/evil.ini");
}

TEST(LocalSettings, KeyWrittenInOneProcessReadsBackInAnother)
{
    kivotest::App();
    {
        KvLocalSettings s("crossProcess");
        s.setValue("importPath", "/home/user/clips");
    }
    const QString file = PosUtil::GetConfigPos() + "/crossProcess.ini";
    // A separate process with Qt's own INI reader sees the value.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess child;
    env.insert("KIVO_SETTINGS_CHILD_FILE", file);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(KIVO_BUILD_DIR) + "/tests/kivo_base_tests",
                {"--gtest_filter=LocalSettingsChild.DISABLED_ReadsAndWrites", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    KvSettings back(file);
    EXPECT_EQ(back.value("fromChild").toString(), "written by the child");
}

// Runs only inside the child process of the test above.
TEST(LocalSettingsChild, DISABLED_ReadsAndWrites)
{
    const QString file = qEnvironmentVariable("KIVO_SETTINGS_CHILD_FILE");
    ASSERT_FALSE(file.isEmpty());
    KvSettings s(file);
    EXPECT_EQ(s.value("importPath").toString(), "/home/user/clips");
    s.setValue("fromChild", "written by the child");
}

TEST(LocalSettings, DamagedFilesGiveDefaultsAndAreKeptAside)
{
    kivotest::App();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool setAside;
    } cases[] = {
        {"truncatedMidLine", "[General]\nkeep=1\nvalue=\"unterminated", false},
        {"truncatedHeader", "[Gener", true},
        {"binaryGarbage", QByteArray("\x00\x01\x02\xff[General]\nx=1", 14), true},
        {"notUtf8", "[General]\nx=\xff\xfe\n", true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const QString file = KvLocalSettings::FilePathOf(c.name);
        writeFile(file, c.bytes);
        {
            KvLocalSettings s(c.name);
            EXPECT_EQ(s.value("x", 42).toInt(), 42) << c.name;
            EXPECT_EQ(s.value("nothing", "dflt").toString(), "dflt") << c.name;
            s.setValue("after", 7);
        }
        EXPECT_EQ(asideFiles(c.name).size(), c.setAside ? 1 : 0) << c.name;
        EXPECT_EQ(KvLocalSettings(c.name).value("after").toInt(), 7) << c.name;
    }
    // What survives of a file cut mid-line is still read.
    EXPECT_EQ(KvLocalSettings("truncatedMidLine").value("keep").toInt(), 1);
}
