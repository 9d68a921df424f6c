#include "OldProjectFixture.h"
#include "OldProjectMedia.h"
#include "QmMediaUtil.h"

#include <QProcess>
#include <QRegularExpression>

using namespace oldprojecttest;
using OldProjectMediaTest = OldProjectFixture;

namespace {

bool Ffmpeg(const QStringList& args, QByteArray* log = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", QStringList{"-hide_banner", "-y"} + args);
    if (!p.waitForFinished(60000))
        return false;
    if (log)
        *log = p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(OldProjectMediaTest, StillMatchesFfmpegFrameAndFootageCheckProbes)
{
    qma::QmMediaUtil tool;
    const QString source = media + "/src.mp4";
    // Tagged BT.709: the engine reads untagged video as BT.709 where ffmpeg
    // takes BT.601, so the tag makes both decode the same colours.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=d=5:s=640x360:r=25", "-vf", "scale=out_color_matrix=bt709",
                        "-colorspace", "bt709", "-pix_fmt", "yuv420p", source}));
    ASSERT_TRUE(Ffmpeg({"-ss", "2", "-i", source, "-frames:v", "1", media + "/ref.png"}));

    ASSERT_TRUE(QDir().mkpath(draft + "/upend"));
    const oldproject::StillJob job{source, 2000, draft + "/upend/still.jpg"};
    ASSERT_TRUE(oldproject::MakeStill(tool, job));
    QByteArray log;
    ASSERT_TRUE(Ffmpeg({"-i", job.path, "-i", media + "/ref.png", "-lavfi", "psnr", "-f", "null", "-"}, &log));
    const QRegularExpressionMatch m = QRegularExpression("average:([0-9.]+|inf)").match(QString::fromUtf8(log));
    ASSERT_TRUE(m.hasMatch()) << log.constData();
    EXPECT_TRUE(m.captured(1) == "inf" || m.captured(1).toDouble() > 35.0) << m.captured(1).toStdString();

    // The media bin's rules: a supported suffix whose content is media.
    ASSERT_TRUE(WriteFile(media + "/fake.mp4", "not a movie"));
    ASSERT_TRUE(WriteFile(media + "/fake.png", "not a picture"));
    ASSERT_TRUE(WriteFile(media + "/movie.txt", "x"));
    const struct {
        QString path;
        bool media;
    } cases[] = {{source, true},          {media + "/ref.png", true},   {media + "/fake.mp4", false},
                 {media + "/fake.png", false}, {media + "/movie.txt", false}, {media + "/gone.mp4", false},
                 {media, false}};
    for (const auto& c : cases)
        EXPECT_EQ(oldproject::IsMediaFile(tool, c.path), c.media) << c.path.toStdString();
    // A file the tool cannot decode makes no still.
    EXPECT_FALSE(oldproject::MakeStill(tool, {media + "/fake.mp4", 0, draft + "/upend/none.jpg"}, nullptr, 2000));
    EXPECT_FALSE(QFileInfo::exists(draft + "/upend/none.jpg"));
}

}  // namespace
