// The widget-free probe and the rules it shares with the page.
#include <sys/stat.h>

#include "BMediaSingleton.h"
#include "MediaBinFixture.h"

using namespace mediabin_test;

namespace {
AssetItemInfo Record(int kind, qint64 duration, int w, int h)
{
    AssetItemInfo a;
    a.itemType = AssetItemType(kind);
    a.duration = duration;
    a.width = w;
    a.height = h;
    return a;
}
}  // namespace

TEST(ProbeRules, SameMaterialRule)
{
    MediaDir();  // records hold pixmaps: the application comes first
    struct Case {
        AssetItemInfo a, b;
        bool same;
    };
    const Case cases[] = {
        {Record(4, 10000, 1920, 1080), Record(4, 10999, 1920, 1080), true},
        {Record(4, 10000, 1920, 1080), Record(4, 11000, 1920, 1080), false},
        {Record(4, 10000, 1920, 1080), Record(4, 10000, 1280, 720), false},
        {Record(6, 5000, 640, 360), Record(6, 1, 640, 360), true},
        {Record(5, 10000, 0, 0), Record(5, 10001, 0, 0), false},
        {Record(5, 10000, 0, 0), Record(5, 10000, 0, 0), true},
        {Record(4, 10000, 0, 0), Record(5, 10000, 0, 0), false},
        {Record(1, 10000, 0, 0), Record(1, 10000, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KvIsSameMaterial(c.a, c.b), c.same) << c.a.itemType << " " << c.a.duration << " " << c.b.duration;
}

TEST(ProbeRules, FileTypeRanksAndNames)
{
    const QList<QPair<QString, int>> ranks = {{"a.mp4", 0},  {"A.MOV", 1},  {"x.rm", 10},   {"p.jpg", 11},
                                              {"p.png", 13}, {"s.mp3", 14}, {"s.flac", 21}, {"x.txt", 0}};
    for (const auto& r : ranks)
        EXPECT_EQ(KvFileTypeRank(r.first), r.second) << r.first.toStdString();
    EXPECT_EQ(KvNameOfFileName("a.b.mp4"), "a.b");
    EXPECT_EQ(KvNameOfFileName("noext"), "");
    EXPECT_EQ(KvDurationText(3723000), "01:02:03");
}

TEST(ProbeRules, ProbeKindsAndRefusals)
{
    MediaDir();
    ASSERT_TRUE(kivotest::EnsureEngine());
    if (!BMediaSingleton::instance())
        BMediaSingleton::setInstance(new BMediaSingleton(qApp));
    const QString dir = MediaDir() + "/probe";
    const QString fifo = dir + "/pipe.mp4";
    QDir().mkpath(dir);
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString audioOnly = dir + "/audio-only.mp4";
    QFile::remove(audioOnly);
    ASSERT_TRUE(Ffmpeg({"-i", Media("ok.mp4"), "-vn", "-c", "copy", audioOnly}));
    struct Case {
        QString path;
        int kind;
    };
    const Case cases[] = {
        {Media("ok.mp4"), 4},
        {Media("UPPER.MP4"), 4},
        {Media("tone.wav"), 5},
        {Media("pic.png"), 6},
        {audioOnly, 5},
        {Media("vorb.mkv"), 1},
        {Media("junk.mp4"), 1},
        {Media("empty.mp4"), 1},
        {Media("short.mp4"), 3},
        {dir + "/missing.mp4", 1},
        {fifo, 1},
        {dir, 1},
        {CopyOf("ok.mp4", dir, "ok.rmvb"), 1},
        {CopyOf("tone.wav", dir, "t.txt"), 1},
    };
    Events events;
    for (const Case& c : cases) {
        const KvProbeResult r = KvProbeMediaFile(c.path, false, QString());
        EXPECT_EQ(int(r.info.itemType), c.kind) << c.path.toStdString();
    }
    const KvProbeResult pic = KvProbeMediaFile(Media("pic.png"), false, "user_action");
    EXPECT_EQ(pic.info.duration, 5000);
    EXPECT_EQ(pic.cover.height(), 75);
    ASSERT_GE(events.events->size(), 2u);
    EXPECT_EQ(events.events->at(events.events->size() - 2).id, "kivo.pc.media.import.event");
    EXPECT_EQ(events.events->back().id, "editor.editor.local-material.success.show");
    const KvProbeResult missing = KvProbeMediaFile(dir + "/missing.mp4", false, QString());
    EXPECT_TRUE(missing.info.srcPath.isEmpty());
    EXPECT_EQ(events.events->back().field("ext_name"), "null");
    const KvProbeResult junk = KvProbeMediaFile(Media("junk.mp4"), false, QString());
    EXPECT_EQ(events.events->back().field("errortype"), "Unsupported codec");
    const KvProbeResult rec = KvProbeMediaFile(Media("ok.mp4"), true, "record");
    EXPECT_EQ(rec.info.videoType, videoSpecificTypeRecord);
}
