#pragma once
// A draft folder with its media, materials and resources in a temporary
// folder, and services that fake the material source, the footage check and
// the still maker.

#include "OldProjectReader.h"
#include "OldProjectWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace oldprojecttest {

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OldProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        root = QDir(m_temp.path()).canonicalPath();
        media = root + "/media";
        draft = root + "/draft";
        materials = root + "/Material/";
        resources = root + "/res-root";
        for (const QString& f : {media + "/a.mp4", media + "/b.mp3", media + "/p.png", draft + "/a.mp4",
                                 draft + "/b.mp3", media + "/fonts/f/font.ttf", materials + "5/params.json",
                                 media + "/mat/12/font.ttf", media + "/mat/31.zip", media + "/mat/31/sticker.json",
                                 media + "/mat/101/filter.json", media + "/mat/102/effect.json",
                                 resources + "/res/subtt/huazi/default/config.json",
                                 resources + "/res/subtt/huazi/speech/config.json",
                                 resources + "/res/material/AddFocus/config.json"})
            ASSERT_TRUE(WriteFile(f, "x"));
        const QString mat = media + "/mat/";
        table["12"] = {mat + "12/font.ttf", mat + "12", "https://m/12", "Font12", "Font 12", mat + "12/cover.png",
                       mat + "12/font.ttf", 0};
        table["31"] = {mat + "31.zip", QString(), "https://m/31", "Heart31", "Heart", mat + "31/cover.png", QString(), 0};
        table["101"] = {mat + "101/filter.json", QString(), "https://m/101", "Film", "Film look", mat + "101/c.png",
                        QString(), 0};
        table["102"] = {mat + "102/effect.json", QString(), "https://m/102", "Shake", "Shake", mat + "102/c.png",
                        QString(), 0};
    }

    oldproject::Services services()
    {
        oldproject::Services s;
        s.fetchMaterial = [this](const QString& id, int category) {
            requests << QString("%1/%2").arg(id).arg(category);
            return table.value(id, oldproject::Material{});
        };
        s.isMediaFile = [this](const QString& path) { return !notMedia.contains(path); };
        s.makeStill = [](const oldproject::StillJob& job) { return WriteFile(job.path, "jpeg"); };
        s.progress = [this](int percent) { progress << percent; };
        s.cancel = &cancel;
        s.materialDir = materials;
        s.cacheDir = root + "/cache";
        s.resourceDir = resources;
        return s;
    }

    // The fixture file with its media folder filled in.
    QByteArray fixture(const QString& name) const
    {
        QByteArray xml = ReadFile(QString(OLDPROJECT_FIXTURES "/") + name);
        return xml.replace("@MEDIA@", media.toUtf8());
    }

    oldproject::Conversion read(const QByteArray& xml) { return oldproject::ReadOldProject(xml, draft, services()); }

    // Puts `xml` into the draft folder as "old.xml" and converts it there.
    int convert(const QByteArray& xml)
    {
        EXPECT_TRUE(WriteFile(draft + "/old.xml", xml));
        return oldproject::ConvertOldProject(draft, "old.xml", services());
    }

    // The draft as text with the temporary folders replaced and ids blanked.
    QJsonObject normalised(const QJsonObject& draftObject) const
    {
        QByteArray text = QJsonDocument(blankIds(draftObject).toObject()).toJson(QJsonDocument::Compact);
        text.replace(media.toUtf8(), "@MEDIA@").replace(draft.toUtf8(), "@DRAFT@").replace(root.toUtf8(), "@ROOT@");
        // Still names hash the source path, which is a temporary folder here.
        QString out = QString::fromUtf8(text);
        out.replace(QRegularExpression("/upend/[0-9a-f]{40}\\.jpg"), "/upend/@STILL@.jpg");
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    static QJsonValue blankIds(const QJsonValue& value)
    {
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue& v : value.toArray())
                out.append(blankIds(v));
            return out;
        }
        if (!value.isObject())
            return value;
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = it.key() == "m_id" ? QJsonValue(0) : blankIds(it.value());
        return out;
    }

    QString root, media, draft, materials, resources;
    std::atomic<bool> cancel{false};
    QMap<QString, oldproject::Material> table;
    QStringList notMedia;
    QStringList requests;
    QList<int> progress;

private:
    QTemporaryDir m_temp;
};

}  // namespace oldprojecttest
