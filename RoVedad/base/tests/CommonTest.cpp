#include "CSingleton.h"
#include "JsonHelper.h"
#include "KvDevTools.h"
#include "KvRecords.h"
#include "KvWidgetUtils.h"
#include "LayoutConstraint.h"
#include "PCSystemInfo.h"
#include "PerformanceInsights.h"
#include "ProxyStyle.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>

TEST(Records, AssetItemDefaultsEqualityAndRealId)
{
    kivotest::App();  // a QPixmap member needs the GUI application
    const AssetItemInfo d;
    EXPECT_EQ(d.itemType, assetItemTypeDefault);
    EXPECT_EQ(d.categoryItemType, 1);
    EXPECT_EQ(d.duration, 0);
    EXPECT_EQ(d.shotIndex, -1);
    EXPECT_EQ(d.frameRateDen, 1);
    EXPECT_EQ(d.videoType, videoSpecificTypeNone);
    EXPECT_EQ(d.audioType, audioSpecificTypeNone);
    EXPECT_TRUE(d.subAssets.isEmpty());

    // Members outside the comparison do not make records differ.
    AssetItemInfo a = d;
    a.coverPixmap = QPixmap(2, 2);
    a.coverPath = "x.jpg";
    a.shotIndex = 3;
    a.frameRateDen = 1001;
    a.videoType = videoSpecificTypeLocal;
    a.recentlyUsedTime = QDateTime::currentDateTime();
    EXPECT_EQ(a, d);
    AssetItemInfo b = d;
    b.importTime = QDateTime::fromSecsSinceEpoch(5);
    EXPECT_NE(b, d);
    b = d;
    b.audioType = audioSpecificTypeRecord;
    EXPECT_NE(b, d);

    struct Case {
        const char* id;
        const char* materialId;
        const char* templateId;
        const char* real;
    } cases[] = {{"12", "34", "56", "12"}, {"0", "34", "56", "34"}, {"", "0", "56", "56"}, {"0", "", "", ""}};
    for (const Case& c : cases) {
        AssetItemInfo r;
        r.id = c.id;
        r.materialId = c.materialId;
        r.coverTemplateId = c.templateId;
        EXPECT_EQ(r.realMaterialId(), c.real) << c.id << "/" << c.materialId;
    }

    RegisterKvRecordMetaTypes();
    AssetItemInfo sent;
    sent.itemName = "clip.mp4";
    const QVariant v = QVariant::fromValue(sent);
    EXPECT_EQ(v.value<AssetItemInfo>().itemName, "clip.mp4");
    EXPECT_NE(QMetaType::type("AssetItemInfo"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("TtvDetail"), QMetaType::UnknownType);
    EXPECT_EQ(TtvDetail().aspectRatio, 6);
    EXPECT_EQ(ShotCaption().fontSize, 44);
    EXPECT_EQ(SKvEffectInfo().duration, -1);
}

TEST(Geometry, AdaptingPaddingAndMediaKinds)
{
    struct Fit {
        QSize box, shape, adapted, padded;
    } fits[] = {
        {{1920, 1080}, {1080, 1920}, {607, 1080}, {1920, 3413}},
        {{300, 300}, {16, 9}, {300, 168}, {533, 300}},
        {{100, 50}, {100, 50}, {100, 50}, {100, 50}},
    };
    for (const Fit& f : fits) {
        EXPECT_EQ(AdaptingSize(f.box, f.shape), f.adapted);
        EXPECT_EQ(PaddingSize(f.box, f.shape), f.padded);
    }
    EXPECT_EQ(AdaptingSize({100, 100}, {0, 10}), QSize(0, 0));

    struct Kind {
        const char* path;
        int kind, gifVideo;
    } kinds[] = {{"/a/b.MP4", 1, 1}, {"x.webm", 1, 1},  {"s.M4A", 2, 2}, {"p.jpeg", 3, 3},
                 {"anim.gif", 3, 1}, {"doc.txt", 0, 0}, {"noext", 0, 0}, {"dir.mp4/file", 0, 0}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(JudgeMediaType(k.path), k.kind) << k.path;
        EXPECT_EQ(JudgeMediaTypeGifIsVideo(k.path), k.gifVideo) << k.path;
    }
    EXPECT_TRUE(GetMediaTypeSuffix(7).isEmpty());
    EXPECT_TRUE(GetTtvGuideUrl().endsWith("/kivo_app/ttv_guide.mp4"));
}

TEST(Objects, IsParentWalksTheChain)
{
    QObject root, child, grandchild, other;
    child.setParent(&root);
    grandchild.setParent(&child);
    EXPECT_TRUE(IsParent(&grandchild, &child));
    EXPECT_TRUE(IsParent(&grandchild, &root));
    EXPECT_FALSE(IsParent(&root, &grandchild));
    EXPECT_FALSE(IsParent(&grandchild, &grandchild));
    EXPECT_FALSE(IsParent(nullptr, &root));
    EXPECT_FALSE(IsParent(&grandchild, &other));
    EXPECT_TRUE(IsParent(&grandchild, nullptr));
}

class Props : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString readOnly READ readOnly CONSTANT)
public:
    int count = 3;
    QString title = "t";
    QString readOnly() const { return "fixed"; }
};

TEST(Json, FilesAndProperties)
{
    kivotest::App();
    const QString dir = kivotest::TempRoot();
    EXPECT_FALSE(JsonHelper::saveJsonStrFile(QByteArray(), dir + "/empty.json"));
    EXPECT_FALSE(QFile::exists(dir + "/empty.json"));
    ASSERT_TRUE(JsonHelper::saveJsonStrFile("{\"a\":1}", dir + "/sub/ok.json"));
    JsonHelper ok(dir + "/sub/ok.json");
    EXPECT_EQ(ok.rootObject().value("a").toInt(), 1);
    ASSERT_TRUE(JsonHelper::saveJsonStrFile("{\"a\":", dir + "/broken.json"));
    for (const QString& bad : {dir + "/broken.json", dir + "/missing.json"}) {
        JsonHelper h(bad);
        EXPECT_TRUE(h.rootDocument().isNull());
        EXPECT_TRUE(h.rootObject().isEmpty());
    }

    EXPECT_EQ(JsonHelper::jsonValue2String(QJsonValue(5)), "5");
    EXPECT_EQ(JsonHelper::jsonValue2String(QJsonValue("txt")), "txt");
    EXPECT_TRUE(JsonHelper::jsonValue2String(QJsonObject{{"k", 1}}).contains("\"k\": 1"));

    QJsonObject target{{"list", 1}, {"keep", true}};
    JsonHelper::insertJsonListToJson({QJsonObject{{"i", 0}}, QJsonObject{{"i", 1}}}, "list", target);
    EXPECT_EQ(target.value("list").toArray().size(), 2);
    EXPECT_EQ(target.value("list").toArray().at(1).toObject().value("i").toInt(), 1);
    EXPECT_TRUE(target.value("keep").toBool());

    Props p;
    p.setObjectName("named");
    const QJsonObject j = JsonHelper::object2Json(&p);
    EXPECT_EQ(j.value("count").toInt(), 3);
    EXPECT_EQ(j.value("readOnly").toString(), "fixed");
    EXPECT_FALSE(j.contains("objectName"));
    EXPECT_EQ(JsonHelper::object2Json(&p, true).value("objectName").toString(), "named");
    QJsonObject merged{{"other", 1}, {"count", 99}};
    JsonHelper::object2Json(&p, merged, JsonHelper::ExcludeObjectName);
    EXPECT_EQ(merged.value("count").toInt(), 3);
    EXPECT_EQ(merged.value("other").toInt(), 1);

    JsonHelper::setProByJson(QJsonObject{{"count", 7}, {"title", QJsonValue::Null}, {"readOnly", "x"}, {"nope", 1}},
                             &p);
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.title, "t");
    JsonHelper::setProByJson(QJsonObject{{"count", 8}}, nullptr);
}

struct Counted {
    int n = 0;
};

TEST(Singleton, CreatorRunsOnce)
{
    int runs = 0;
    Counted* a = CSingleton<Counted>::GetInstance([&] {
        ++runs;
        return new Counted();
    });
    Counted* b = CSingleton<Counted>::GetInstance([&] {
        ++runs;
        return new Counted();
    });
    EXPECT_EQ(a, b);
    EXPECT_EQ(runs, 1);
    struct Fresh {};
    EXPECT_THROW(CSingleton<Fresh>::GetInstance(std::function<Fresh*()>()), std::bad_function_call);
}

TEST(DevTools, ToggleAndTimingLog)
{
    kivotest::App();
    auto* tools = DevelopTools::Instance();
    QSignalSpy toggled(tools, &DevelopTools::Toggled);
    tools->SetIsOpen(false);
    QFile::remove(LogTimer::LogFile());
    {
        LogTimer quiet("quiet");
    }
    EXPECT_FALSE(QFile::exists(LogTimer::LogFile()));
    tools->SetIsOpen(true);
    tools->SetIsOpen(true);
    {
        LogTimer t("loadDraft");
        t.addOutPutString("step one");
        t.stopTimer();
        t.stopTimer();
    }
    tools->SetIsOpen(false);
    EXPECT_EQ(toggled.count(), 2);
    QFile f(LogTimer::LogFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("loadDraft")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" ms step one"));

    QWidget host;
    PerformanceInsights overlay(&host);
    EXPECT_EQ(overlay.parentWidget(), &host);
    overlay.AddFrame();
    overlay.AddFrame();
    EXPECT_EQ(overlay.Fps(), 2);
}

TEST(Style, ProxyStyleZeroesLayoutsAndMasksRoundCorners)
{
    kivotest::App();
    QWidget w;
    w.setStyle(new ProxyStyle());
    auto* layout = new QHBoxLayout(&w);
    layout->addWidget(new QLabel("a"));
    layout->addWidget(new QLabel("b"));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));

    w.resize(100, 60);
    SetRoundedRectangleWidget(&w, 10);
    const QRegion mask = w.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(mask.contains(QPoint(50, 30)));
    EXPECT_TRUE(mask.contains(QPoint(0, 30)));

    QPixmap red(40, 40);
    red.fill(Qt::red);
    const QImage rounded = TransferToRoundedRectangle(red, 12).toImage();
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(rounded.pixelColor(20, 20), QColor(Qt::red));

    const QString qss = kivotest::TempRoot() + "/w.qss";
    QFile f(qss);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("QLabel { color: red; }\0trailing", 31));
    f.close();
    QLabel label;
    SetStyleSheetFile(&label, qss);
    EXPECT_EQ(label.styleSheet(), "QLabel { color: red; }");
    SetStyleSheetFile(&label, kivotest::TempRoot() + "/none.qss");
    EXPECT_EQ(label.styleSheet(), "QLabel { color: red; }");
}

TEST(SystemInfo, LinuxFactsAreFilled)
{
    kivotest::App();
    PCSystemInfo info;
    EXPECT_FALSE(info.GetCpuName().empty());
    EXPECT_GT(info.GetTotalRamGB(), 0.1);
    EXPECT_GT(info.GetSystemDiskTotalSizeGB(), 0.0);
    EXPECT_FALSE(info.GetOsVersion().empty());
    EXPECT_FALSE(info.GetKuvid().empty());
    EXPECT_FALSE(system_information::GetSystemVersion().empty());
    const auto gpus = system_information::GetGpuInformation();
    ASSERT_FALSE(gpus.empty());  // the test display has a GL renderer
    EXPECT_FALSE(gpus.front().name.empty());
    EXPECT_FALSE(MacSystemInfo::IsMoreThanMinVersionTitlebar());
}

#include "CommonTest.moc"
