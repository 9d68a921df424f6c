// Recording a finished export as a work: the works index entry, the works
// folder and its files, a re-export to the same file, a damaged index and
// ids that must not become paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BDraftManager.h"
#include "ExportWorks.h"
#include "WorksIndexFile.h"

namespace {

QJsonObject readObject(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonArray entries(const QString& root) { return readObject(worksindex::IndexPath(root)).value("worksInfos").toArray(); }

SReleaseTexportParams job(const QString& path)
{
    SReleaseTexportParams params;
    params.exportPath = path;
    params.workName = QFileInfo(path).fileName();
    params.duration = 10000;
    params.resolution = "720P";
    params.encode = "HEVC";
    params.format = "mov";
    params.frameRate = "25fps";
    params.bitRate = "middle";
    params.firstFrame = QImage(1920, 1080, QImage::Format_RGB32);
    params.firstFrame.fill(Qt::black);
    // A white column at x = 96 marks the left edge of the centred crop.
    for (int y = 0; y < 1080; ++y)
        params.firstFrame.setPixel(96, y, qRgb(255, 255, 255));
    return params;
}

class ExportWorksTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path() + "/drafts"; }
};

}  // namespace

TEST_F(ExportWorksTest, FirstExportWritesEntryAndWorksFolder)
{
    const QList<ThreeTrip> overlays{{3000, 1, 0.25f, 0.5f}};
    const auto work = exportworks::RecordWork(root(), "DRAFT", job("/v/t1.mov"), QJsonObject{{"a", 1}}, overlays);
    ASSERT_TRUE(work.indexed);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(work.id).hasMatch());
    EXPECT_EQ(work.folder, root() + "/works/" + work.id);

    const QJsonArray list = entries(root());
    ASSERT_EQ(list.size(), 1);
    const QJsonObject entry = list.at(0).toObject();
    EXPECT_EQ(entry.value("id").toString(), work.id);
    EXPECT_EQ(entry.value("draftId").toString(), "DRAFT");
    EXPECT_EQ(entry.value("status").toInt(), 0);
    EXPECT_EQ(entry.value("name").toString(), "t1.mov");
    EXPECT_EQ(entry.value("filePath").toString(), "/v/t1.mov");
    EXPECT_EQ(entry.value("duration").toDouble(), 10000000.0);
    EXPECT_NEAR(entry.value("imageRatio").toDouble(), 1920.0 / 1080.0, 1e-5);

    const QImage cover(work.folder + "/cover.jpg");
    ASSERT_EQ(cover.size(), QSize(1728, 1080));
    EXPECT_GT(qGray(cover.pixel(0, 540)), 200);
    EXPECT_EQ(readObject(work.folder + "/submissionPenetrationBuriedPointData.data"), (QJsonObject{{"a", 1}}));
    QFile trips(work.folder + "/threeTripsData.data");
    ASSERT_TRUE(trips.open(QIODevice::ReadOnly));
    const QJsonObject trip = QJsonDocument::fromJson(trips.readAll()).array().at(0).toObject();
    EXPECT_EQ(trip.value("progress").toInt(), 3000);
    EXPECT_EQ(trip.value("type").toInt(), 5);
    EXPECT_EQ(QJsonDocument::fromJson(trip.value("data").toString().toUtf8()).object().value("posX").toDouble(), 0.25);

    const QJsonObject info = readObject(work.folder + "/export_info.json");
    EXPECT_EQ(info.keys().size(), 8);
    SReleaseTexportParams back;
    ASSERT_TRUE(exportworks::ReadExportInfo(work.folder, back));
    EXPECT_EQ(back.format, "mov");
    EXPECT_EQ(back.encode, "HEVC");
    EXPECT_EQ(back.duration, 10000);
}

TEST_F(ExportWorksTest, ReExportReplacesTheEntryInPlaceAndRemovesTheOldFolder)
{
    const auto first = exportworks::RecordWork(root(), "D", job("/v/t1.mov"), {}, {});
    const auto other = exportworks::RecordWork(root(), "D", job("/v/t2.mov"), {}, {});
    ASSERT_EQ(entries(root()).at(1).toObject().value("id").toString(), first.id);
    const auto again = exportworks::RecordWork(root(), "D", job("/v/t1.mov"), {}, {});
    const QJsonArray list = entries(root());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).toObject().value("id").toString(), other.id);
    EXPECT_EQ(list.at(1).toObject().value("id").toString(), again.id);
    EXPECT_NE(again.id, first.id);
    EXPECT_FALSE(QFileInfo::exists(first.folder));
    EXPECT_TRUE(QFileInfo::exists(again.folder + "/cover.jpg"));
}

TEST_F(ExportWorksTest, DamagedIndexKeepsReadableEntriesAndIsSetAside)
{
    QDir().mkpath(root());
    const QString a = BDraftManager::newDraftId(), b = BDraftManager::newDraftId(), c = BDraftManager::newDraftId();
    const QByteArray whole =
        QJsonDocument(QJsonObject{{"worksInfos", QJsonArray{QJsonObject{{"id", a}, {"filePath", "/v/a.mp4"}},
                                                            QJsonObject{{"id", b}, {"filePath", "/v/b.mp4"}},
                                                            QJsonObject{{"id", c}, {"filePath", "/v/c.mp4"}}}},
                                  {"extra", "kept"}})
            .toJson();
    // Valid: the extra top-level key stays.
    QFile file(worksindex::IndexPath(root()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole);
    file.close();
    exportworks::RecordWork(root(), "D", job("/v/new.mp4"), {}, {});
    EXPECT_EQ(readObject(worksindex::IndexPath(root())).value("extra").toString(), "kept");
    EXPECT_EQ(entries(root()).size(), 4);

    // Truncated inside the third entry: the first two survive, the file is kept aside.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(whole.indexOf(c.toUtf8()) + 5));
    file.close();
    exportworks::RecordWork(root(), "D", job("/v/new2.mp4"), {}, {});
    const QJsonArray list = entries(root());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).toObject().value("id").toString(), a);
    EXPECT_EQ(list.at(2).toObject().value("id").toString(), b);
    EXPECT_EQ(QDir(root()).entryList({"worksInfo.json.damaged-*"}, QDir::Files).size(), 1);
}

TEST_F(ExportWorksTest, IdsThatAreNotUuidsDeleteNothing)
{
    QDir().mkpath(root() + "/works");
    QDir().mkpath(dir.path() + "/x");
    QFile keep(dir.path() + "/x/keep");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // An entry whose id climbs out of the works root, re-exported over.
    QFile index(worksindex::IndexPath(root()));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(QJsonDocument(QJsonObject{{"worksInfos", QJsonArray{QJsonObject{{"id", "../../x"},
                                                                                {"filePath", "/v/t1.mov"}}}}})
                    .toJson());
    index.close();
    const auto work = exportworks::RecordWork(root(), "D", job("/v/t1.mov"), {}, {});
    EXPECT_TRUE(work.indexed);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/x/keep"));
    EXPECT_TRUE(QFileInfo::exists(root() + "/works"));
    for (const QString& bad : {QString("../../x"), QString(".."), QString(""), QString("/tmp")})
        EXPECT_FALSE(exportworks::DeleteWorkFolder(root(), bad)) << bad.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/x/keep"));
    EXPECT_TRUE(exportworks::DeleteWorkFolder(root(), work.id));
    EXPECT_FALSE(QFileInfo::exists(work.folder));
    EXPECT_TRUE(QFileInfo::exists(root() + "/works"));
}

TEST(ExportWorksCrop, CentredSixteenTenRegion)
{
    EXPECT_EQ(exportworks::CoverCrop({1920, 1080}), QRect(96, 0, 1728, 1080));
    EXPECT_EQ(exportworks::CoverCrop({1080, 1920}), QRect(0, 622, 1080, 675));
    EXPECT_EQ(exportworks::CoverCrop({1600, 1000}), QRect(0, 0, 1600, 1000));
}

TEST(ExportInfoFile, MissingOrDamagedLeavesTheJobAsItWas)
{
    QTemporaryDir dir;
    SReleaseTexportParams params;
    params.frameRate = "30fps";
    EXPECT_FALSE(exportworks::ReadExportInfo(QString(), params));
    EXPECT_FALSE(exportworks::ReadExportInfo(dir.path(), params));
    QFile file(dir.path() + "/export_info.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1, 2");
    file.close();
    EXPECT_FALSE(exportworks::ReadExportInfo(dir.path(), params));
    EXPECT_EQ(params.frameRate, "30fps");
    EXPECT_FALSE(exportworks::SaveExportInfo(QString(), params));
}
