// The banner carousel and the two banner strips, against the loopback
// platform server, with a recording link opener.
#include "BExportBannerWidget.h"
#include "KvPlatformServer.h"
#include "KvWidgetUtils.h"
#include "ScrollPic.h"
#include "ScrollWidget.h"
#include "SensorsDataManager.h"
#include "UserProfile.h"
#include "testsupport/KvTestApp.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Solid pictures made by ffmpeg, and one whose header claims 20000 × 20000.
void makePictures(const QString& dir)
{
    for (const char* colour : {"red", "green", "blue"}) {
        const QString file = dir + "/" + colour + ".png";
        if (!QFile::exists(file)) {
            ASSERT_TRUE(run("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                       QString("color=c=%1:s=309x497").arg(colour), "-frames:v", "1", "-y", file}));
        }
    }
    // A 1-bit grey PNG: small on disk, huge when decoded.
    const char* script = R"(import sys, zlib, struct
w = h = 20000
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
c = zlib.compressobj(9); row = b'\0' * (1 + (w + 7) // 8); parts = [c.compress(row) for _ in range(h)]
data = b''.join(parts) + c.flush()
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 1, 0, 0, 0, 0))
    + chunk(b'IDAT', data) + chunk(b'IEND', b''))
)";
    const QString huge = dir + "/huge.png";
    if (!QFile::exists(huge)) {
        QProcess p;
        p.setStandardOutputFile(huge);
        p.start("python3", {"-c", script});
        ASSERT_TRUE(p.waitForFinished(120000));
    }
    QFile big(dir + "/big.png");
    if (!big.exists() && big.open(QIODevice::WriteOnly)) {
        QFile red(dir + "/red.png");
        red.open(QIODevice::ReadOnly);
        big.write(red.readAll());
        big.write(QByteArray(11 * 1024 * 1024, 'z'));
    }
}

QColor centre(QWidget& w, int width, int height)
{
    const QImage image = w.grab(QRect(0, 0, width, height)).toImage();
    return image.pixelColor(width / 2, height / 2);
}

bool near(const QColor& c, int r, int g, int b)
{
    return std::abs(c.red() - r) <= 2 && std::abs(c.green() - g) <= 2 && std::abs(c.blue() - b) <= 2;
}

// The recorded events of one id, as JSON objects.
QList<QJsonObject> events(const QString& id)
{
    SensorsDataManager::GetInstance()->Flush();
    QFile f(SensorsDataManager::GetInstance()->EventFile());
    QList<QJsonObject> found;
    if (!f.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event_id").toString() == id)
            found << o;
    }
    return found;
}

QString field(const QJsonObject& event, const char* key)
{
    return event.value("extended_fields").toObject().value(key).toString();
}

class BannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kivotest::App();
        KvPlatformServer::Instance();
    }
    void SetUp() override
    {
        server = &KvPlatformServer::Instance();
        ASSERT_TRUE(server->IsRunning());
        server->Reset();
        makePictures(server->FilesDir());
        opened.clear();
        kivo::SetExternalUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        kivo::SetExternalUrlOpener({});
        server->Reset();
    }

    KvPlatformServer* server = nullptr;
    QList<QUrl> opened;
};

}  // namespace

TEST_F(BannerTest, StartPageBannerShowsRotatesReportsAndOpensOnlyWebLinks)
{
    UserProfile::GetProfile()->SetLogin(5, "velt_jct=tokQ7; SESSDATA=sesQ7");
    QCoreApplication::processEvents();

    ScrollWidget widget;
    ScrollPic* pic = widget.Carousel();
    pic->SetSwitchPeriod(60 * 60 * 1000);  // ticks are driven by hand below
    widget.show();
    ASSERT_TRUE(kivotest::WaitFor([pic] { return pic->GetIsImageDataLoadingOver(); }, 20000));
    EXPECT_TRUE(pic->IsRotating());
    EXPECT_TRUE(near(centre(widget, 309, 497), 255, 0, 0)) << centre(widget, 309, 497).name().toStdString();
    EXPECT_TRUE(events("editor.homepage.banner.0.show").isEmpty());

    pic->SlotOnTimerOut();
    // The slide takes kSlideMs; a busy machine may need longer to paint it.
    QColor second;
    EXPECT_TRUE(kivotest::WaitFor(
        [&] {
            second = centre(widget, 309, 497);
            return near(second, 0, 128, 0);
        },
        ScrollPic::kSlideMs + 5000))
        << second.name().toStdString();
    const auto shown = events("editor.homepage.banner.0.show");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(field(shown.first(), "banner_id"), "12");
    widget.grab().save(kivotest::ArtifactDir("banner") + "/start_page_banner.png");

    // Banner 1 links to a file: nothing opens, the click is still recorded.
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_TRUE(opened.isEmpty());
    auto clicks = events("editor.homepage.banner.0.click");
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(field(clicks.last(), "banner_id"), "12");

    // Back to banner 0 through its dot, then a click opens its web link.
    pic->SlotOnImageSwitchBtnClicked(0);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(150, 200));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("https://www.example.com/a"));
    EXPECT_EQ(field(events("editor.homepage.banner.0.click").last(), "banner_id"), "11");

    widget.hide();
    EXPECT_FALSE(pic->IsRotating());
    widget.show();
    EXPECT_TRUE(pic->IsRotating());

    // Neither the banner request nor the pictures carried the login cookies.
    for (const char* path : {"/x/kivo/banner", "/files/red.png", "/files/green.png", "/files/blue.png"}) {
        const QJsonArray seen = server->Log(path);
        ASSERT_FALSE(seen.isEmpty()) << path;
        for (const QJsonValue& e : seen)
            EXPECT_FALSE(e.toObject().value("headers").toObject().contains("cookie")) << path;
    }
    EXPECT_EQ(server->Log("/x/kivo/banner").first().toObject().value("query").toObject().value("type").toArray().at(0),
              "0");
    UserProfile::GetProfile()->Logout();
}

TEST_F(BannerTest, ExportBannerAsksForTheExportPageBanners)
{
    BExportBannerWidget banner;
    banner.show();
    ASSERT_TRUE(kivotest::WaitFor([&] { return !server->Log("/x/kivo/banner").isEmpty(); }, 20000));
    const QJsonObject seen = server->Log("/x/kivo/banner").first().toObject();
    EXPECT_EQ(seen.value("query").toObject().value("type").toArray().at(0).toString(), "1");
    ASSERT_TRUE(kivotest::WaitFor([&] { return banner.Carousel()->GetIsImageDataLoadingOver(); }, 20000));
    banner.grab().save(kivotest::ArtifactDir("banner") + "/export_banner.png");
    QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("https://www.example.com/a"));
    EXPECT_EQ(field(events("editor.publish.banner.0.click").last(), "banner_id"), "11");
}

TEST_F(BannerTest, PicturesTooLargeKeepTheDefaultPicture)
{
    const QColor fallback = [] {
        QWidget host;
        ScrollPic pic(&host, QSize(309, 497));
        pic.setDefaultImage(":/res/images/lose_Internet.png");
        host.resize(618, 497);
        host.show();
        QTest::qWait(50);
        return centre(host, 309, 497);
    }();
    for (const char* file : {"huge.png", "big.png"}) {
        SCOPED_TRACE(file);
        server->Reset();
        const QString body =
            QString(R"({"code":0,"data":[{"title":"t","image":"%1/files/%2","uri":"https://a","id":3}]})")
                .arg(server->Root("localhost"), file);
        server->Set("/x/kivo/banner", {{"body", body}});
        ScrollWidget widget;
        widget.show();
        ASSERT_TRUE(kivotest::WaitFor([&] { return widget.Carousel()->IsStarted(); }, 20000));
        EXPECT_FALSE(server->Log(QString("/files/") + file).isEmpty());
        EXPECT_EQ(widget.Carousel()->CurrentIndex(), -1);
        EXPECT_FALSE(widget.Carousel()->IsRotating());
        EXPECT_EQ(centre(widget, 309, 497), fallback);
        QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(150, 200));
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last().host(), QUrl(kivo::banner::HomePage()).host());
    }
}
