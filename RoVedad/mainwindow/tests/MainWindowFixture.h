// Shared set-up of the main window tests: one application with the editor's
// OpenGL format, the real engine registered for each window, fixture drafts
// written into the draft root, and the analytics events each test records.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSurfaceFormat>
#include <QtTest/QtTest>

#include <memory>
#include <mutex>

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeLineRuler.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "CKvMainEditWindow.h"
#include "CKvReminderWidget.h"
#include "CanvasWorker.h"
#include "SensorsDataManager.h"
#include "testsupport/KvTestApp.h"

namespace mwtest {

inline void EnsureApp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    kivotest::App();
    qma::CCanvasWorker::SetBindTimeoutMs(20000);
}

inline QString Artifact(const QString& name)
{
    return kivotest::ArtifactDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The analytics events recorded while it lives.
struct Events {
    std::mutex mutex;
    std::vector<SensorsEvent> events;
    Events()
    {
        SensorsDataManager::GetInstance()->SetEventSink([this](const SensorsEvent& e) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(e);
        });
    }
    ~Events() { SensorsDataManager::GetInstance()->SetEventSink(nullptr); }
    std::vector<SensorsEvent> named(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<SensorsEvent> result;
        for (const SensorsEvent& e : events)
            if (e.eventId == id)
                result.push_back(e);
        return result;
    }
};

inline QString Field(const SensorsEvent& e, const std::string& key)
{
    for (const auto& f : e.fields)
        if (f.first == key)
            return QString::fromStdString(f.second);
    return QString();
}

// The text of the newest visible toast over the window, or empty.
inline QString toastText(QWidget* window)
{
    for (CKvReminderWidget* toast : window->findChildren<CKvReminderWidget*>()) {
        if (!toast->isVisible())
            continue;
        QStringList texts;
        for (QLabel* label : toast->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(' ');
    }
    return QString();
}

// A draft folder with one snapshot of the given content; returns its uid.
inline QString MakeDraft(const QJsonObject& snapshot, const QByteArray& rawText = QByteArray())
{
    const QString uid = BDraftManager::newDraftId();
    const QString folder = BDraftManager::draftFolderPath() + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/10-00-00-0--{") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
               QStringLiteral("}.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rawText.isNull() ? QJsonDocument(snapshot).toJson() : rawText);
    return uid;
}

inline QString DraftFolder(const QString& uid) { return BDraftManager::draftFolderPath() + QLatin1Char('/') + uid; }

inline QStringList Snapshots(const QString& uid)
{
    QStringList names;
    for (const QString& name : QDir(DraftFolder(uid)).entryList(QDir::Files, QDir::Name))
        if (BDraftManager::isSnapshotFileName(name))
            names << name;
    return names;
}

inline QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The newest snapshot of the draft (snapshot names start with the time).
inline QJsonObject NewestSnapshot(const QString& uid, const QStringList& except)
{
    QJsonObject newest;
    for (const QString& name : Snapshots(uid))
        if (!except.contains(name))
            newest = ReadJson(DraftFolder(uid) + QLatin1Char('/') + name);
    return newest;
}

// The engine registered and a main window on a draft, shown maximised.
struct Editor {
    QPointer<CKvMainEditWindow> window;
    // waitForRead: until the draft manager has read the draft (or found it
    // damaged), as a user would see it.
    Editor(const QString& uid, const QString& name, bool show = true, bool waitForRead = true)
    {
        EnsureApp();
        EXPECT_TRUE(BEngineManager::Register()) << BEngineManager::m_lastError;
        window = new CKvMainEditWindow(nullptr);
        QSignalSpy opened(window->timeline()->JsonHelper(), &BTimelineWidgetJsonHelper::sigDraftOpened);
        window->initEditWindowByDraft(uid, name, QStringLiteral("flow"));
        if (waitForRead && !uid.isEmpty()) {
            BDraftManager* drafts = BEngineManager::Inst()->getDraftManager();
            EXPECT_TRUE(kivotest::WaitFor([&] { return !opened.isEmpty() || drafts->isDamaged(uid); }, 10000));
        }
        if (show) {
            window->showMaximized();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, 2000);
        }
    }
    ~Editor()
    {
        delete window.data();
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CKvMainEditWindow* operator->() const { return window; }
};

// Media made once with the ffmpeg program in a folder that lives as long
// as the tests: 2 s of test picture ("v2.mp4") and 2 s of tone ("s2.wav").
inline QString MediaFile(const QString& name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (QFile::exists(path))
        return path;
    const QStringList input =
        name.endsWith(QLatin1String(".wav"))
            ? QStringList{"-f", "lavfi", "-i", "sine=frequency=330:duration=2"}
            : QStringList{"-f",       "lavfi",   "-i",      "testsrc2=size=320x180:rate=30:duration=2",
                          "-c:v",     "libx264", "-preset", "ultrafast",
                          "-pix_fmt", "yuv420p"};
    EXPECT_EQ(QProcess::execute("ffmpeg", QStringList{"-v", "error", "-y"} + input + QStringList{path}), 0);
    return path;
}

inline BAssetInfo MediaAsset(const QString& path, int kind)
{
    BAssetInfo asset;
    asset.type = kind;
    asset.srcPath = path;
    asset.displayName = QFileInfo(path).completeBaseName();
    asset.itemName = QFileInfo(path).fileName();
    asset.duration = 2000;
    if (kind == 1) {
        asset.width = 320;
        asset.height = 180;
    }
    return asset;
}

// A draft snapshot as the timeline writes it: the video on the main track
// and the tone on a row of its own (two tracks, two clips), two ruler marks
// and the magnet switch off. Made once by a timeline view on the real
// engine.
inline QJsonObject TimelineSnapshot()
{
    static QJsonObject snapshot;
    if (!snapshot.isEmpty())
        return snapshot;
    EnsureApp();
    EXPECT_TRUE(BEngineManager::Register()) << BEngineManager::m_lastError;
    {
        BTimelineWidget view;
        BTrackListWidget* list = view.trackList();
        EXPECT_NE(list->MiddleTrackWidget()->AddClipWidget(MediaAsset(MediaFile("v2.mp4"), 1), 0), nullptr);
        BTrackWidget* sound = list->InsertTrack(1, BTrackAudio);
        EXPECT_NE(sound ? sound->AddClipWidget(MediaAsset(MediaFile("s2.wav"), 2), 0) : nullptr, nullptr);
        view.ruler()->AddMark(1000);
        view.ruler()->AddMark(2500);
        view.magnetSwitch()->setChecked(false);
        snapshot = view.JsonHelper()->toJson();
    }
    BEngineManager::UnRegister();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return snapshot;
}

}  // namespace mwtest
