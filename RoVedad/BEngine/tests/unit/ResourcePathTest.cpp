#include "BookMarkHelper.h"
#include "DraftTestEnv.h"
#include "resources_path.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ResourcePathTest, FirstCandidateHoldingTheFileWins)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString shareDir = appDir + "/../share/kivo";
    ASSERT_TRUE(QDir().mkpath(shareDir));
    const QString name = QString("/probe-%1.png").arg(::getpid());

    // Only the shared data folder holds it: that folder, not normalised.
    touch(shareDir + name);
    kivo::ResourceUtil::CheckResourcesExistsIn(name);
    EXPECT_EQ(kivo::ResourceUtil::GetResourceDir(), shareDir);

    // The application folder wins when it holds the file too.
    touch(appDir + name);
    kivo::ResourceUtil::CheckResourcesExistsIn(name);
    EXPECT_EQ(kivo::ResourceUtil::GetResourceDir(), appDir);

    // Nowhere: the folder found before stays.
    QFile::remove(appDir + name);
    QFile::remove(shareDir + name);
    kivo::ResourceUtil::CheckResourcesExistsIn(name);
    EXPECT_EQ(kivo::ResourceUtil::GetResourceDir(), appDir);
}

TEST(BookMarkHelperTest, NoSandboxMeansNothingToDo)
{
    setenv("APP_SANDBOX_CONTAINER_ID", "x", 1);
    EXPECT_FALSE(IsKIVOUnderSandbox());
    unsetenv("APP_SANDBOX_CONTAINER_ID");
    BookMarkHelper* helper = BookMarkHelper::shared();
    EXPECT_EQ(helper, BookMarkHelper::shared());
    helper->RegisterBookmark(drafttest::homeDir());
    EXPECT_EQ(helper->URLBookmarkObsolate(drafttest::homeDir()), -1);
    EXPECT_TRUE(helper->GetURLLastKnownPath(drafttest::homeDir()).isEmpty());
}

}  // namespace
