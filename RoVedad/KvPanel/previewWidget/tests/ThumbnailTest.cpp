// Thumbnails of the trim strip against ffmpeg's frames: plain and offset
// files, the last frames of a file, and the seconds a strip asks for.
#include <gtest/gtest.h>

#include "BPreviewThumbListWidget.h"
#include "testsupport/KvEngineTestSupport.h"

namespace {

// A copy of src whose timestamps start at 3600 s.
QString OffsetCopy(const QString& src, const QString& extension)
{
    const QString path = kivotest::MediaFolder() + QStringLiteral("/offset.") + extension;
    if (!QFile::exists(path))
        kivotest::Ffmpeg({"-i", src, "-c", "copy", "-output_ts_offset", "3600", path});
    return path;
}

TEST(ThumbnailTest, FrameAtFiveSecondsMatchesFfmpegAlsoWhenTimestampsStartLate)
{
    kivotest::App();
    const QString src = kivotest::TestVideo(QStringLiteral("t10.mp4"), QStringLiteral("640x360"), 10);
    ASSERT_FALSE(src.isEmpty());
    const QImage reference = kivotest::FfmpegFrame(src, 5, QSize(320, 180));
    ASSERT_FALSE(reference.isNull());
    for (const QString& path : {src, OffsetCopy(src, "ts"), OffsetCopy(src, "mov")}) {
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QImage thumb;
        BPreviewThumbItemWidget::getFrameAtTime(path, 5, 320, 180, thumb);
        ASSERT_FALSE(thumb.isNull()) << path.toStdString();
        EXPECT_EQ(QImage::Format_RGB888, thumb.format());
        EXPECT_GT(kivotest::Psnr(thumb, reference), 35.0) << path.toStdString();
    }
}

// The last frames sit in the decoder when the file ends; they are drained.
TEST(ThumbnailTest, LastFramesOfTheFileAreNotEmpty)
{
    kivotest::App();
    const QString path = kivotest::MediaFolder() + QStringLiteral("/short.mp4");
    ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-frames:v", "153", "-c:v",
                                  "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path}));
    QImage thumb;
    BPreviewThumbItemWidget::getFrameAtTime(path, 5, 160, 90, thumb);  // frames 150-152
    ASSERT_FALSE(thumb.isNull());
    EXPECT_GT(kivotest::Psnr(thumb, kivotest::FfmpegFrame(path, 5, QSize(160, 90))), 35.0);

    QImage untouched(4, 4, QImage::Format_RGB888);
    BPreviewThumbItemWidget::getFrameAtTime(path, 6, 160, 90, untouched);  // past the end
    EXPECT_EQ(QSize(4, 4), untouched.size());
    BPreviewThumbItemWidget::getFrameAtTime(kivotest::MediaFolder() + "/missing.mp4", 0, 160, 90, untouched);
    EXPECT_EQ(QSize(4, 4), untouched.size());
}

TEST(ThumbnailTest, EightThumbnailsOfTenSecondsAskForWholeSeconds)
{
    const int64_t expected[] = {0, 1, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], BPreviewThumbItemWidget::thumbSecond(i, 8, 10000000)) << i;
}

}  // namespace
