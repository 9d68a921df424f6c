// Shared set-up of the panel tests: one QApplication (created before the
// engine's helpers would make a GUI-only one), the registered engine manager
// with its current timeline and one track, clips of ffmpeg-made media, and
// screenshots under build/test-artifacts/panels.
#pragma once

#include <gtest/gtest.h>

#include <QSurfaceFormat>
#include <QtTest/QtTest>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BClip.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "testsupport/KvTestApp.h"

namespace panel_test {

inline void EnsureApp()
{
    if (!QCoreApplication::instance()) {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        QSurfaceFormat::setDefaultFormat(format);
    }
    kivotest::App();
}
}  // namespace panel_test

#include "ModelEngineFixture.h"

namespace panel_test {

using model_test::Pump;

inline bool Ffmpeg(const std::string& args) { return bridge_test::Ffmpeg(args); }

// A media file made once per binary in the shared temporary folder.
inline std::string Media(const std::string& name, const std::string& ffmpegArgs)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(name);
    if (it != made.end()) {
        return it->second;
    }
    const std::string path = model_test::MediaDir().file(name);
    if (!Ffmpeg(ffmpegArgs + " '" + path + "'")) {
        return std::string();
    }
    made[name] = path;
    return path;
}

// PSNR of two byte buffers of one size (99 when equal).
inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return -1;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

// One frame decoded by ffmpeg as packed BGR of the given size, after the
// filter chain.
inline std::vector<uint8_t> FfmpegFrame(const std::string& file, const std::string& filters, int w, int h)
{
    const std::string out = model_test::MediaDir().file("ref.bgr");
    std::remove(out.c_str());
    if (!Ffmpeg("-i '" + file + "' -vf '" + filters + ",scale=" + std::to_string(w) + ":" + std::to_string(h) +
                ":in_color_matrix=bt709' -frames:v 1 -pix_fmt bgr24 -f rawvideo '" + out + "'")) {
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A grabbed timeline picture as packed BGR.
inline std::vector<uint8_t> Packed(const QImage& image)
{
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    std::vector<uint8_t> out;
    for (int y = 0; y < bgr.height(); ++y) {
        out.insert(out.end(), bgr.constScanLine(y), bgr.constScanLine(y) + bgr.width() * 3);
    }
    return out;
}

inline void Screenshot(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    const QPixmap pm = w->grab();
    ASSERT_FALSE(pm.isNull());
    EXPECT_TRUE(pm.save(kivotest::ArtifactDir(QStringLiteral("panels")) + "/" + name + ".png"));
}

// The engine manager registered, its current timeline with track 1, and
// clips put on it; everything released at the end of the test.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        qma::CCanvasWorker::SetBindTimeoutMs(20000);
        ASSERT_FALSE(model_test::Clip().empty());
        ASSERT_TRUE(BEngineManager::Register());
        timeline = BEngineManager::Inst()->CurTimeline();
        ASSERT_TRUE(timeline);
        track = timeline->InsertTrack(1);
        ASSERT_TRUE(track && track->IsValid());
    }
    void TearDown() override
    {
        clips.clear();
        BEngineManager::UnRegister();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A clip of the file (the 10 s test clip when none is given) at time.
    BClip* AddClip(long long at = 0, qma::QmClipType kind = qma::ClipVideo, const std::string& file = std::string(),
                   BTrack* on = nullptr)
    {
        const std::string path = file.empty() ? model_test::Clip() : file;
        clips.emplace_back(new BClip(path.c_str(), kind, at, "clip", on ? on : track));
        return clips.back().get();
    }
    // Exports the timeline and waits for the end of the export.
    bool Export(const std::string& path, int width = 320, int height = 180)
    {
        bool done = false;
        auto connection = QObject::connect(timeline, &BTimeline::sigMakeDone, [&] { done = true; });
        qma::QmMakeConfig config;
        config.width = width;
        config.height = height;
        BEngineManager::Inst()->MakeTimeline(QString::fromStdString(path), config, timeline);
        const bool ended = Pump([&] { return done; }, 120000);
        QObject::disconnect(connection);
        return ended && timeline->LastExportRes() == qma::MakeSucceeded;
    }
    QList<QPointer<BClip>> List(std::initializer_list<BClip*> list)
    {
        QList<QPointer<BClip>> out;
        for (BClip* c : list) {
            out << QPointer<BClip>(c);
        }
        return out;
    }

    QPointer<BTimeline> timeline;
    BTrack* track = nullptr;
    std::vector<std::unique_ptr<BClip>> clips;
};

}  // namespace panel_test
