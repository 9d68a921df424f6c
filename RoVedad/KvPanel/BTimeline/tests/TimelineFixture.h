// Set-up of the timeline tests: the editor's test application with an
// OpenGL 3.3 core default format, the real engine registered, media made
// once with the ffmpeg program, and a timeline widget on the current
// timeline at 0.1 px per ms.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSurfaceFormat>

#include <memory>

#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTrackListWidget.h"
#include "CanvasWorker.h"
#include "KvTestApp.h"
#include "NotifyManager.h"
#include "TestUtil.h"
#include "clipwidget/BClipWidget.h"

namespace timeline_test {

inline void EnsureApp()
{
    static bool done = [] {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(format);
        kivotest::App();
        qma::CCanvasWorker::SetBindTimeoutMs(20000);
        return true;
    }();
    (void)done;
}

// Runs engine notices and Qt events until pred holds or ms pass.
template <class Pred>
bool Pump(Pred pred, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        qma::CNotifyManager::checkEvent();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pred()) {
            return true;
        }
    }
    return pred();
}

inline void Settle(int ms = 150)
{
    Pump([] { return false; }, ms);
}

inline QString MediaDir()
{
    static bridge_test::TempDir dir;
    return QString::fromStdString(dir.file(""));
}

// 10 s of 640x360 test picture at 30 fps with a tone ("v10.mp4").
inline QString Video(const QString& name = QStringLiteral("v10.mp4"))
{
    const QString path = MediaDir() + name;
    if (!QFile::exists(path)) {
        bridge_test::Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=30:duration=10 -f lavfi "
                            "-i sine=frequency=440:duration=10 -c:v libx264 -preset ultrafast "
                            "-pix_fmt yuv420p -c:a aac -shortest '" +
                            path.toStdString() + "'");
    }
    return path;
}

// 3 s of tone ("s3.wav").
inline QString Sound()
{
    const QString path = MediaDir() + QStringLiteral("s3.wav");
    if (!QFile::exists(path)) {
        bridge_test::Ffmpeg("-f lavfi -i sine=frequency=330:duration=3 '" + path.toStdString() + "'");
    }
    return path;
}

inline BAssetInfo Asset(const QString& path, int kind)
{
    BAssetInfo asset;
    asset.type = kind;
    asset.srcPath = path;
    asset.displayName = QFileInfo(path).completeBaseName();
    asset.itemName = QFileInfo(path).fileName();
    asset.duration = kind == 2 ? 3000 : 10000;
    if (kind == 1) {
        asset.width = 640;
        asset.height = 360;
    }
    return asset;
}

// The snapshot with "modifyTime" blanked, as sorted compact text.
inline QByteArray Canonical(const QJsonObject& snapshot) { return BTimelineWidgetJsonHelper::BlankedText(snapshot); }

// The paths at which two JSON values differ (at most a few), for messages.
inline void DiffJson(const QJsonValue& a, const QJsonValue& b, const QString& path, QStringList& out)
{
    if (out.size() >= 8 || a == b) {
        return;
    }
    if (a.isObject() && b.isObject()) {
        QStringList keys = a.toObject().keys() + b.toObject().keys();
        keys.removeDuplicates();
        for (const QString& k : keys) {
            DiffJson(a.toObject().value(k), b.toObject().value(k), path + "/" + k, out);
        }
        return;
    }
    if (a.isArray() && b.isArray() && a.toArray().size() == b.toArray().size()) {
        for (int i = 0; i < a.toArray().size(); ++i) {
            DiffJson(a.toArray().at(i), b.toArray().at(i), path + "/" + QString::number(i), out);
        }
        return;
    }
    out << path + ": " + QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact)) +
               " != " + QString::fromUtf8(QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact));
}

// Equal snapshots ("modifyTime" blanked); the message names where they differ.
inline ::testing::AssertionResult SameSnapshot(const QJsonObject& a, const QJsonObject& b)
{
    if (Canonical(a) == Canonical(b)) {
        return ::testing::AssertionSuccess();
    }
    QJsonObject x = a, y = b;
    x.insert("modifyTime", QString());
    y.insert("modifyTime", QString());
    QStringList diff;
    DiffJson(x, y, QString(), diff);
    return ::testing::AssertionFailure() << diff.join("\n").toStdString();
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_FALSE(Video().isEmpty());
        ASSERT_TRUE(BEngineManager::Register());
        timeline = BEngineManager::Inst()->CurTimeline();
        ASSERT_TRUE(timeline);
        timeline->SetCurPixPerMSecond(0.1);
        widget = std::make_unique<BTimelineWidget>();
        widget->resize(1600, 600);
        widget->Init();
        widget->show();
    }
    // Keeps the zoom at 0.1 px per ms: the widget otherwise fits the view to
    // the content whenever the timeline's length changes.
    void HoldZoom()
    {
        QObject::disconnect(timeline, &BTimeline::sigTimelineDurationChanged, widget.get(), nullptr);
        if (auto* slider = widget->findChild<QAbstractSlider*>(QStringLiteral("rulerSlider"))) {
            slider->blockSignals(true);
        }
        timeline->SetCurPixPerMSecond(0.1);
    }
    void TearDown() override
    {
        widget.reset();
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BTrackListWidget* list() const { return widget->trackList(); }
    BTimelineWidgetJsonHelper* helper() const { return widget->JsonHelper(); }
    BTrackWidget* row(int i) const { return list()->GetTrackWByIndex(i); }

    QPointer<BTimeline> timeline;
    std::unique_ptr<BTimelineWidget> widget;
};

}  // namespace timeline_test
