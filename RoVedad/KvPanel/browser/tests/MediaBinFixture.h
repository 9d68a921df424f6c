// Set-up of the media bin tests: the test application and the real engine,
// media made with the ffmpeg program in a folder outside the system's
// temporary folder (files there are copied into the drafts folder), an
// analytics sink, and a closer for the modal boxes the page opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <unistd.h>

#include "CKvPageAsset.h"
#include "SensorsDataManager.h"
#include "testsupport/KvEngineTestSupport.h"

namespace mediabin_test {

// The folder the media lives in: beside, not inside, the temporary folder
// the page sees (TMPDIR points at "<root>/tmp").
inline QString MediaDir()
{
    static const QString dir = [] {
        kivotest::App();
        const QString root = kivotest::TempRoot();
        QDir().mkpath(root + "/tmp");
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
        QDir().mkpath(root + "/media");
        QDir().mkpath(qEnvironmentVariable("HOME"));  // the trash needs a home
        return root + "/media";
    }();
    return dir;
}

inline bool Ffmpeg(const QStringList& args) { return kivotest::Ffmpeg(args); }

// Makes the named test file once; returns its path.
inline QString Media(const QString& name)
{
    const QString path = MediaDir() + "/" + name;
    if (QFile::exists(path))
        return path;
    const QStringList video = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
    const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:duration=2"};
    const QStringList h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    bool ok = true;
    if (name == "ok.mp4")
        ok = Ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=2"} + tone + h264 +
                    QStringList{"-c:a", "aac", "-shortest", path});
    else if (name == "UPPER.MP4")
        ok = Ffmpeg(video + h264 + QStringList{"-f", "mp4", path});
    else if (name == "tone.wav" || name == "tone2.wav")
        ok = Ffmpeg(tone + QStringList{"-c:a", "pcm_s16le", path});
    else if (name == "pic.png")
        ok = Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360", "-frames:v", "1", path});
    else if (name == "vorb.mkv")
        ok = Ffmpeg(video + tone + h264 + QStringList{"-c:a", "libvorbis", "-shortest", path});
    else if (name == "short.mp4")
        ok = Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=0.5", "-c:v", "libx264", "-preset",
                     "ultrafast", "-pix_fmt", "yuv420p", path});
    else if (name == "junk.mp4")
        ok = QProcess::execute("sh", {"-c", QString("head -c 65536 /dev/urandom > '%1'").arg(path)}) == 0;
    else if (name == "empty.mp4")
        ok = QFile(path).open(QIODevice::WriteOnly);
    return ok ? path : QString();
}

// A copy of a test file under a new name in folder (made when missing).
inline QString CopyOf(const QString& name, const QString& folder, const QString& newName)
{
    QDir().mkpath(folder);
    const QString path = folder + "/" + newName;
    QFile::remove(path);
    return QFile::copy(Media(name), path) ? path : QString();
}

// Records analytics events.
struct Events {
    struct Event {
        std::string id;
        SensorsDataManager::Pairs fields;
        std::string field(const std::string& key) const
        {
            for (const auto& p : fields)
                if (p.first == key)
                    return p.second;
            return "<none>";
        }
    };
    std::shared_ptr<std::vector<Event>> events = std::make_shared<std::vector<Event>>();
    Events()
    {
        auto list = events;
        SensorsDataManager::GetInstance()->SetEventSink([list](const SensorsEvent& e) {
            list->push_back({e.eventId, e.fields});
        });
    }
    ~Events() { SensorsDataManager::GetInstance()->SetEventSink({}); }
    std::vector<Event> named(const std::string& id) const
    {
        std::vector<Event> out;
        for (const auto& e : *events)
            if (e.id == id)
                out.push_back(e);
        return out;
    }
};

// Closes every modal dialog as it opens, accepting it, and keeps the texts
// of its labels.
struct ModalCloser {
    QTimer timer;
    QList<QStringList> seen;
    ModalCloser()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->inherits("QFileDialog"))
                return;
            QStringList texts;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
            seen.append(texts);
            dialog->done(1);
        });
        timer.start();
    }
    bool anyContains(const QString& text) const
    {
        for (const QStringList& s : seen)
            for (const QString& t : s)
                if (t.contains(text))
                    return true;
        return false;
    }
};

inline QList<CKvIconItem*> Tiles(CKvPageAsset* page)
{
    QList<CKvIconItem*> tiles;
    for (int i = 1; i < page->listWidget()->count(); ++i)
        if (CKvIconItem* t = page->listWidget()->tileAt(i))
            tiles.append(t);
    return tiles;
}

inline bool WaitIdle(CKvPageAsset* page, int ms = 20000)
{
    return kivotest::WaitFor([page] { return page->importsIdle(); }, ms);
}

inline void ImportFiles(CKvPageAsset* page, const QStringList& paths)
{
    QMetaObject::invokeMethod(page, "importFiles", Q_ARG(QStringList, paths));
}

// Paths this process holds open, read from /proc/self/fd.
inline QStringList OpenPaths()
{
    QStringList paths;
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof(target) - 1);
        if (n > 0)
            paths.append(QFile::decodeName(QByteArray(target, int(n))));
    }
    return paths;
}

// A page in a shown window, on the real engine.
struct PageFixture : ::testing::Test {
    std::unique_ptr<QWidget> window;
    CKvPageAsset* page = nullptr;
    void SetUp() override
    {
        MediaDir();
        ASSERT_TRUE(kivotest::EnsureEngine());
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        build();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Makes the page inside the window.
    virtual void build()
    {
        page = new CKvPageAsset(window.get());
        page->resize(900, 700);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Snapshot(const QString& name) { window->grab().save(kivotest::ArtifactDir("mediabin") + "/" + name + ".png"); }
};

}  // namespace mediabin_test
