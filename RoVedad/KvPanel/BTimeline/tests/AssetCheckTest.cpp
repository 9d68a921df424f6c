// The asset check against the file and the media information cache.
#include "TimelineFixture.h"

#include <QFile>
#include <QThread>

#include "clipwidget/BMediaSingleton.h"

using namespace timeline_test;

TEST_F(TimelineTest, ValidateAssetFollowsTheFile)
{
    const QString gone = MediaDir() + "gone.mp4";
    struct Case {
        const char* name;
        int type;
        QString src;
        QString origin;
        int originType;
        int width, height;
        int expectType;
        int expectWidth;
    } cases[] = {
        {"same size", 1, Video(), "", 0, 640, 360, 1, 640},
        {"size never read", 1, Video(), "", 0, -1, -1, 1, 640},
        {"size zero", 1, Video(), "", 0, 0, 0, 1, 640},
        {"replaced by another size", 1, Video(), "", 0, 1920, 1080, 13, 1920},
        {"file gone", 1, gone, "", 0, 640, 360, 13, 640},
        {"missing, file back", 13, "x.png", Video(), 1, 640, 360, 1, 640},
        {"missing, file back, size never read", 13, "x.png", Video(), 1, -1, -1, 1, 640},
        {"missing, file back with another size", 13, "x.png", Video(), 1, 1280, 720, 13, 1280},
        {"missing audio, file back", 13, "x.png", Video(), 2, 99, 99, 2, 99},
        {"missing, still gone", 13, "x.png", gone, 1, 640, 360, 13, 640},
    };
    BTrackWidget* track = list()->MiddleTrackWidget();
    for (const Case& c : cases) {
        BAssetInfo asset;
        asset.type = c.type;
        asset.srcPath = c.src;
        asset.originSrcFile = c.origin;
        asset.originClipType = c.originType;
        asset.width = c.width;
        asset.height = c.height;
        track->ValidateAsset(asset, 4321);
        EXPECT_EQ(c.expectType, asset.type) << c.name;
        EXPECT_EQ(c.expectWidth, asset.width) << c.name;
        if (c.expectType == 13 && c.type != 13) {
            EXPECT_EQ(c.src, asset.originSrcFile) << c.name;
            EXPECT_EQ(4321, asset.originDuration) << c.name;
            EXPECT_TRUE(asset.srcPath.endsWith("/default_missingImage.png")) << c.name;
        }
        if (c.type == 1 && c.expectType == 1) {
            // The probe's duration (the file's streams, about 10 s).
            EXPECT_NEAR(10000, asset.duration, 100) << c.name;
        }
    }

    // During an undo an existing file is not looked at.
    widget->Config()->setUndoing(true);
    BAssetInfo asset;
    asset.type = 1;
    asset.srcPath = Video();
    asset.width = 1920;
    asset.height = 1080;
    asset.duration = 5;
    track->ValidateAsset(asset, 0);
    EXPECT_EQ(1, asset.type);
    EXPECT_EQ(5, asset.duration);
    widget->Config()->setUndoing(false);
}

TEST_F(TimelineTest, MediaCacheKeysExactPathSizeAndTime)
{
    BMediaSingleton cache;
    const QString upper = MediaDir() + "A.mp4";
    const QString lower = MediaDir() + "a.mp4";
    QFile::remove(upper);
    QFile::remove(lower);
    ASSERT_TRUE(QFile::copy(Video(), upper));
    ASSERT_TRUE(QFile::copy(Video(), lower));
    EXPECT_NE(BMediaSingleton::KeyOf(upper), BMediaSingleton::KeyOf(lower));

    qma::QmMediaInfo info;
    ASSERT_TRUE(cache.GetMediaInfo(upper, info));
    ASSERT_TRUE(cache.GetMediaInfo(lower, info));
    EXPECT_EQ(2, cache.ProbeCount());
    ASSERT_TRUE(cache.GetMediaInfo(upper, info));
    EXPECT_EQ(2, cache.ProbeCount());
    EXPECT_EQ(640, info.nWidth);

    // Rewritten in place: a new version, probed again.
    QThread::msleep(5);
    QFile file(upper);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("x");
    file.close();
    ASSERT_TRUE(cache.GetMediaInfo(upper, info));
    EXPECT_EQ(3, cache.ProbeCount());

    // A failure is answered false and not kept.
    const QString junk = MediaDir() + "junk.mp4";
    QFile bad(junk);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not media");
    bad.close();
    EXPECT_FALSE(cache.GetMediaInfo(junk, info));
    EXPECT_FALSE(cache.GetMediaInfo(junk, info));
    EXPECT_EQ(5, cache.ProbeCount());
    EXPECT_FALSE(cache.GetMediaInfo(MediaDir() + "nothing.mp4", info));
    EXPECT_EQ(5, cache.ProbeCount());
}
