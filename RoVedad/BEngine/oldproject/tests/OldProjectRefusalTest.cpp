#include "OldProjectFixture.h"

#include <QElapsedTimer>

#include <sys/stat.h>
#include <sys/types.h>

using namespace oldprojecttest;

namespace {

// A project with one video track whose clip list is `videos` and footages `footages`.
QByteArray Project(const QByteArray& videos, const QByteArray& extra = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n<SVProject>" + extra + "<timeline resWidth=\"1920\" resHeight=\"1080\">"
           "<videoTracks><videoTrack uiIndex=\"1\"><videos>" + videos + "</videos></videoTrack></videoTracks>"
           "</timeline></SVProject>\n";
}

QByteArray Clip(const QByteArray& attributes)
{
    return "<video volume=\"1\" inPoint=\"0\" outPoint=\"1000000\" " + attributes + "/>";
}

// Resident memory of this process in bytes.
qint64 Rss()
{
    const QList<QByteArray> fields = ReadFile("/proc/self/statm").split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

struct Refusal {
    const char* name;
    QByteArray xml;  // "@MEDIA@" is the media folder, "@DRAFT@" the draft folder
    int code;
};

class OldProjectRefusalTest : public OldProjectFixture, public ::testing::WithParamInterface<Refusal> {};

// Every refusal leaves the XML as it was and writes nothing: no draft file,
// no marker, no still, and nothing outside the draft folder.
TEST_P(OldProjectRefusalTest, RefusesAndWritesNothing)
{
    notMedia << media + "/p.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(media + "/fifo.mp4").constData(), 0600), 0);
    QByteArray xml = GetParam().xml;
    xml.replace("@MEDIA@", media.toUtf8()).replace("@DRAFT@", draft.toUtf8());
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList draftBefore = QDir(draft).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QElapsedTimer timer;
    const qint64 rss = Rss();
    timer.start();
    EXPECT_EQ(convert(xml), GetParam().code);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_LT(Rss() - rss, 50 << 20);
    EXPECT_EQ(ReadFile(draft + "/old.xml"), xml);
    EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
    EXPECT_FALSE(QFileInfo::exists(draft + "/upend"));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(QDir(draft).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), draftBefore + QStringList{"old.xml"});
    EXPECT_FALSE(oldproject::ErrorText(GetParam().code).isEmpty());
}

QByteArray Laughs()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE SVProject [<!ENTITY a \"lol\">";
    for (char c = 'b'; c <= 'j'; ++c)
        xml += QByteArray("<!ENTITY ") + c + " \"" + QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";") + "\">";
    return xml + "]>\n<SVProject><timeline>&j;</timeline></SVProject>";
}

QByteArray Deep(int depth)
{
    return "<SVProject><timeline>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) +
           "</timeline></SVProject>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OldProjectRefusalTest,
    ::testing::Values(
        Refusal{"Transition",
                "<SVProject><timeline><videoTracks><videoTrack uiIndex=\"1\"><transitions><transition/></transitions>"
                "</videoTrack></videoTracks></timeline></SVProject>",
                -22},
        Refusal{"SpeedCurve", Project(Clip("oriPath=\"@MEDIA@/a.mp4\" curvesSpeedString=\"(0,1)(0.2,0.5)(0.8,0.5)(1,1)\"")),
                -20},
        Refusal{"MissingMedia", Project(Clip("oriPath=\"@MEDIA@/gone.mp4\"")), -14},
        Refusal{"AudioWithoutPath",
                "<SVProject><timeline><audioTracks><audioTrack><audios><audio/></audios></audioTrack></audioTracks>"
                "</timeline></SVProject>",
                -14},
        Refusal{"FootageNotMedia", Project(Clip("oriPath=\"@MEDIA@/a.mp4\""), "<footages><footage name=\"@MEDIA@/p.png\"/></footages>"), -19},
        Refusal{"FootageMissing", Project(QByteArray(), "<footages><footage name=\"@MEDIA@/gone.png\"/></footages>"), -19},
        Refusal{"ParentPath", Project(Clip("oriPath=\"../../../media/nothing/a.mp4\"")), -14},
        Refusal{"Device", Project(Clip("oriPath=\"/dev/zero\"")), -14},
        Refusal{"Fifo", Project(Clip("oriPath=\"@MEDIA@/fifo.mp4\"")), -14},
        Refusal{"FolderAsMedia", Project(Clip("oriPath=\"@MEDIA@\"")), -14},
        Refusal{"AdjustmentIdEscapes",
                "<SVProject><timeline><timelineVideoFxs><timelineVideoFx uiIndex=\"1\" type=\"builtin\" "
                "materialLibraryId=\"../../x\"/></timelineVideoFxs></timeline></SVProject>",
                -19},
        Refusal{"FilterIdBeyond32Bits",
                "<SVProject><timeline><timelineVideoFxs><timelineVideoFx uiIndex=\"1\" uiType=\"1\" "
                "materialLibraryId=\"4294967297\"/></timelineVideoFxs></timeline></SVProject>",
                -19},
        Refusal{"FilterWithoutId",
                "<SVProject><timeline><timelineVideoFxs><timelineVideoFx uiIndex=\"1\" uiType=\"1\"/>"
                "</timelineVideoFxs></timeline></SVProject>",
                -19},
        Refusal{"CaptionIdEscapes",
                "<SVProject><timeline><videoTracks><videoTrack uiIndex=\"1\"><trackCaptions><caption "
                "materialLibraryId=\"../x\" fontFilePath=\"@MEDIA@/fonts/f/font.ttf\"/></trackCaptions></videoTrack>"
                "</videoTracks></timeline></SVProject>",
                -19},
        Refusal{"MaterialNotAnswered",
                "<SVProject><timeline><videoTracks><videoTrack uiIndex=\"1\"><trackStickers><sticker "
                "materialLibraryId=\"404\"/></trackStickers></videoTrack></videoTracks></timeline></SVProject>",
                -11},
        Refusal{"Truncated", Project(Clip("oriPath=\"@MEDIA@/a.mp4\"")).left(120), -2},
        Refusal{"MalformedAfterTimeline", Project(Clip("oriPath=\"@MEDIA@/a.mp4\"")) + "<trailing>", -2},
        Refusal{"WrongRoot", "<Project><timeline/></Project>", -2},
        Refusal{"NoTimeline", "<SVProject><footages/></SVProject>", -2},
        Refusal{"Empty", "", -2},
        Refusal{"DeepNesting", Deep(100000), -2},
        Refusal{"BillionLaughs", Laughs(), -2},
        Refusal{"SystemEntity",
                "<?xml version=\"1.0\"?><!DOCTYPE SVProject [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                "<SVProject><timeline>&x;</timeline></SVProject>",
                -2},
        Refusal{"UndeclaredEntity", "<SVProject><timeline>&x;</timeline></SVProject>", -2}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });


}  // namespace

namespace {

using OldProjectFileTest = oldprojecttest::OldProjectFixture;

TEST_F(OldProjectFileTest, OversizedOrLinkedProjectIsNotRead)
{
    const QByteArray good = fixture("masks.xml");
    ASSERT_TRUE(WriteFile(root + "/outside.xml", good));
    ASSERT_TRUE(QFile::link(root + "/outside.xml", draft + "/linked.xml"));
    EXPECT_EQ(oldproject::ConvertOldProject(draft, "linked.xml", services()), -2);

    QFile big(draft + "/big.xml");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.write(good.left(good.size() - 20)));
    ASSERT_TRUE(big.resize(65 << 20));  // sparse: 65 MiB without the disk
    big.close();
    EXPECT_EQ(oldproject::ConvertOldProject(draft, "big.xml", services()), -2);
    EXPECT_EQ(oldproject::ConvertOldProject(draft, "absent.xml", services()), -2);
    EXPECT_FALSE(QFileInfo::exists(draft + "/project.json"));
    EXPECT_FALSE(QFileInfo::exists(draft + "/TransformOldDraft.ini"));
}

}  // namespace
