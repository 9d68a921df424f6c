#include "CKvHttpGetEffectManager.h"
#include "testsupport/KvTestApp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Answers "/pkg" with a fixed body and everything else with 404.
class FileServer : public QObject {
public:
    FileServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray req = s->readAll();
                    const bool ok = req.startsWith("GET /pkg");
                    const QByteArray body = ok ? QByteArray("PACKAGE-BYTES") : QByteArray("missing");
                    s->write((ok ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                             QByteArray("Connection: close\r\nContent-Length: ") + QByteArray::number(body.size()) +
                             "\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    QTcpServer server;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(EffectDownloads, WritesFilesAndSignalsByKey)
{
    kivotest::App();
    FileServer server;
    auto* m = CKvHttpGetEffectManager::getInstance();
    const QString dir = kivotest::TempRoot() + "/downloads";
    QSignalSpy bag(m, &CKvHttpGetEffectManager::signalloadAssetBagFinish);
    QSignalSpy cover(m, &CKvHttpGetEffectManager::signalLoadAssetFinish);
    QSignalSpy font(m, &CKvHttpGetEffectManager::signalLoadFontFinish);

    SKvEffectInfo effect;
    effect.id = "101";
    effect.previewVideoUrl = server.url("/pkg");  // used when downloadUrl is empty
    effect.bagLocalPath = dir + "/101/bag.zip";
    QFile::remove(effect.bagLocalPath);
    EXPECT_TRUE(m->downLoadAssetBag(effect));

    AssetItemInfo music;
    music.materialId = "55";
    music.musicSid = "9001";
    music.coverUrl = server.url("/pkg");
    music.coverLocalPath = dir + "/cover.jpg";
    EXPECT_TRUE(m->downLoadAssetCover(music, true));

    SKvEffectInfo missing;
    missing.id = "102";
    missing.fontUrl = server.url("/nothing");
    missing.fontLocalPath = dir + "/102.ttf";
    EXPECT_TRUE(m->downLoadFontBag(missing));

    SKvEffectInfo noUrl;
    noUrl.id = "103";
    EXPECT_FALSE(m->downLoadAssetBag(noUrl));
    EXPECT_FALSE(m->downLoadFontBag(noUrl));
    EXPECT_FALSE(m->downLoadSubAssetBag(AssetItemInfo()));

    ASSERT_TRUE(kivotest::WaitFor([&] { return bag.count() == 1 && cover.count() == 1 && font.count() == 1; }));
    EXPECT_EQ(bag.at(0).at(0).toString(), "101");
    EXPECT_TRUE(bag.at(0).at(1).toBool());
    EXPECT_EQ(readAll(effect.bagLocalPath), "PACKAGE-BYTES");
    EXPECT_EQ(cover.at(0).at(0).toString(), "9001");
    EXPECT_TRUE(cover.at(0).at(1).toBool());
    EXPECT_EQ(font.at(0).at(0).toString(), "102");
    EXPECT_FALSE(font.at(0).at(1).toBool());
    EXPECT_FALSE(QFile::exists(missing.fontLocalPath));

    // A target that cannot be written reports false and leaves no partial file.
    SKvEffectInfo blocked;
    blocked.id = "104";
    blocked.downloadUrl = server.url("/pkg");
    blocked.bagLocalPath = "/proc/kivo-cannot-write/bag.zip";
    EXPECT_TRUE(m->downLoadAssetBag(blocked));
    ASSERT_TRUE(kivotest::WaitFor([&] { return bag.count() == 2; }));
    EXPECT_EQ(bag.at(1).at(0).toString(), "104");
    EXPECT_FALSE(bag.at(1).at(1).toBool());
}
