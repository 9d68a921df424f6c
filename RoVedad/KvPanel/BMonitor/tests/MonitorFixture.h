// The monitor on the real engine: a shown monitor panel on the main timeline,
// media made with ffmpeg, and the main timeline emptied after each test.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QtTest/QtTest>

#include "BPlayerPanel.h"
#include "BPlayerPanelFullScreenWidget.h"
#include "BPlayerPanelControlWidget.h"
#include "BPlayerPanelPreviewWidget.h"
#include "BPlayerTimeLabel.h"
#include "testsupport/KvEngineTestSupport.h"

namespace monitor_test {

class MonitorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kivotest::EnsureEngine());
        timeline = BEngineManager::Inst()->MainTimeline();
        ASSERT_TRUE(timeline);
        ASSERT_TRUE(BEngineManager::Inst()->SetCurTimeline(timeline));
    }
    void TearDown() override
    {
        delete panel;
        panel = nullptr;
        if (timeline) {
            timeline->Stop(false);
            qDeleteAll(timeline->Tracks());
            timeline->SetCurPos(0, false);
            timeline->GetDuration();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A monitor panel of 800 x 560, shown.
    void ShowPanel()
    {
        panel = new BPlayerPanel();
        panel->resize(800, 560);
        panel->move(40, 40);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        body = panel->PreviewWidget();
        bar = body->ControlBar();
    }

    static QString Video(const QString& size, int seconds)
    {
        return kivotest::TestVideo(QStringLiteral("v%1-%2.mp4").arg(size).arg(seconds), size, seconds);
    }

    // A still picture of the size (PNG), made once.
    static QString Picture(const QString& size)
    {
        const QString path = kivotest::MediaFolder() + QStringLiteral("/p%1.png").arg(size);
        if (!QFile::exists(path)) {
            kivotest::Ffmpeg(
                {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1").arg(size), "-frames:v", "1", path});
        }
        return path;
    }

    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    // A clip the model knows as three-series. The engine has no image item
    // class yet, so its item is a video item wrapped as kind 7.
    QPointer<BClip> ThreeSeriesClip()
    {
        BTrack* track = timeline->InsertTrack(timeline->trackCount() + 1);
        const QString path = Video(QStringLiteral("640x360"), 2);
        void* item = track->qma::QmTrack::InsertClip(path.toUtf8().constData(), "overlay", qma::ClipVideo, 0);
        if (!item)
            return nullptr;
        BAssetInfo asset;
        asset.type = qma::ClipThreeSeries;
        asset.srcPath = path;
        return track->CreateClip(item, QStringLiteral("overlay"), qma::ClipThreeSeries, asset, true, true);
    }

    // Answers the next modal dialog (accept or reject) once it runs; sets
    // *asked when there was one.
    static void AnswerNextDialog(bool accept, bool* asked = nullptr)
    {
        QTimer::singleShot(0, [accept, asked] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (asked)
                *asked = true;
            accept ? dialog->accept() : dialog->reject();
        });
    }

    QPointer<BTimeline> timeline;
    BPlayerPanel* panel = nullptr;
    BPlayerPanelPreviewWidget* body = nullptr;
    BPlayerPanelControlWidget* bar = nullptr;
};

}  // namespace monitor_test
