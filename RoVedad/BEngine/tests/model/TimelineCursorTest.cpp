// The timeline model against the real engine: the cursor on the frame grid,
// duration reports and frame grabs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"
#include "timelineObject/QmClip.h"

namespace {

class TimelineTest : public model_test::TimelineFixture<> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(1, timeline->property("trackCount").toInt());
        clip = new qma::QmClip(model_test::Clip().c_str(), "clip", qma::ClipVideo, 0, track);
        ASSERT_TRUE(clip->IsValid());
    }
    void TearDown() override
    {
        delete clip;
        TimelineFixture::TearDown();
    }
    qma::QmClip* clip = nullptr;
};

TEST_F(TimelineTest, CursorMovesOnTheFrameGridAndSmallMovesAreSilent)
{
    std::vector<long long> positions;
    QObject::connect(timeline.get(), &BTimeline::sigCurPos, [&](long long pos) { positions.push_back(pos); });

    timeline->SetCurPos(16, true);  // snaps onto frame 0, where the cursor is
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ(0, timeline->GetCurPos());

    timeline->SetCurPos(50, true);
    EXPECT_NEAR(200.0 / 3.0, timeline->GetCurPos(), 1e-9);
    EXPECT_EQ(66, timeline->GetCurSeekPos());
    ASSERT_EQ(std::vector<long long>{66}, positions);

    positions.clear();
    timeline->SetCurPos(66.9, false);  // less than 1 ms away
    EXPECT_TRUE(positions.empty());

    timeline->SetCurPos(-40, false);  // raised to 0
    EXPECT_EQ(0, timeline->GetCurPos());
    EXPECT_EQ(std::vector<long long>{0}, positions);
}

TEST_F(TimelineTest, DurationIsReportedOnlyWhenItChanges)
{
    std::vector<long long> reports;
    QObject::connect(timeline.get(), &BTimeline::sigTimelineDurationChanged,
                     [&](long long d) { reports.push_back(d); });
    const long long duration = timeline->GetDuration();
    EXPECT_NEAR(10000, duration, 50);
    timeline->UpdateTimelineWidth();
    ASSERT_EQ(std::vector<long long>{duration}, reports);
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

TEST_F(TimelineTest, FrameGrabMatchesFfmpegAtPreviewSize)
{
    timeline->SetPreviewSize(16.f / 9.f, 360);
    // 5000 ms on the clip's 30 fps grid is the start of frame 150 (frame 151
    // starts at 5033.3 ms).
    const std::string refPath = model_test::MediaDir().file("grab150.bgr");
    ASSERT_TRUE(bridge_test::Ffmpeg("-i '" + model_test::Clip() +
                                    "' -vf 'select=eq(n\\,150),scale=in_color_matrix=bt709' -frames:v 1 -pix_fmt bgr24 "
                                    "-f rawvideo '" +
                                    refPath + "'"));
    std::ifstream in(refPath, std::ios::binary);
    const std::vector<uint8_t> ref((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(640u * 360u * 3u, ref.size());
    double best = 0;
    for (int attempt = 0; attempt < 10 && best <= 35; ++attempt) {
        QImage image;
        if (!timeline->GetImage(5000, 0, 0, image)) {
            continue;
        }
        ASSERT_EQ(QImage::Format_BGR888, image.format());
        ASSERT_EQ(QSize(640, 360), image.size());
        std::vector<uint8_t> packed;
        for (int y = 0; y < image.height(); ++y) {
            packed.insert(packed.end(), image.constScanLine(y), image.constScanLine(y) + 640 * 3);
        }
        best = std::max(best, Psnr(packed.data(), ref.data(), ref.size()));
    }
    EXPECT_GT(best, 35.0);

    // Scaled grabs keep the aspect ratio inside the box.
    QImage small;
    ASSERT_TRUE(timeline->GetImage(5000, 320, 320, small));
    EXPECT_EQ(QSize(320, 180), small.size());
}

// Asked for without waiting, the frame comes on the receiver's thread,
// never from inside the call; every request is answered once, and one whose
// receiver is gone is dropped.
TEST_F(TimelineTest, RequestedFrameArrivesLaterOnTheReceiversThread)
{
    timeline->SetPreviewSize(16.f / 9.f, 360);
    struct Answer {
        int calls = 0;
        QImage image;
        bool onMainThread = false;
    };
    auto request = [&](QObject* receiver, Answer* answer) {
        timeline->RequestImage(5000, 320, 320, receiver, [answer](const QImage& image) {
            ++answer->calls;
            answer->image = image;
            answer->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    };
    QObject receiver;
    Answer first, second, dropped;
    auto* gone = new QObject;
    request(gone, &dropped);
    delete gone;
    request(&receiver, &first);
    request(&receiver, &second);
    EXPECT_EQ(0, first.calls + second.calls) << "answered from inside the call";
    ASSERT_TRUE(model_test::Pump([&] { return first.calls > 0 && second.calls > 0; }, 10000));
    model_test::Pump([] { return false; }, 200);
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(1, second.calls);
    EXPECT_EQ(0, dropped.calls);
    EXPECT_TRUE(second.onMainThread);
    // A frame the engine has not ready yet is answered with a null image.
    Answer made = second;
    for (int attempt = 0; attempt < 10 && made.image.isNull(); ++attempt) {
        made = Answer();
        request(&receiver, &made);
        ASSERT_TRUE(model_test::Pump([&] { return made.calls > 0; }, 10000));
    }
    EXPECT_EQ(QSize(320, 180), made.image.size());
}

// A posted preview size returns at once and is in effect for the next
// request; a size set later, with waiting, replaces one not yet made.
TEST_F(TimelineTest, PostedPreviewSizeComesBeforeALaterRequest)
{
    timeline->SetPreviewSize(16.f / 9.f, 360);
    auto frameSize = [&] {
        QObject receiver;
        QImage made;
        for (int attempt = 0; attempt < 10 && made.isNull(); ++attempt) {
            int calls = 0;
            timeline->RequestImage(5000, 0, 0, &receiver, [&](const QImage& image) {
                ++calls;
                made = image;
            });
            if (!model_test::Pump([&] { return calls > 0; }, 10000))
                return QSize();
        }
        return made.size();
    };
    ASSERT_TRUE(timeline->PostPreviewSize(16.f / 9.f, 180));
    EXPECT_EQ(QSize(320, 180), frameSize());
    float ratio = 0;
    int height = 0;
    timeline->GetPreviewSize(ratio, height);
    EXPECT_EQ(180, height);

    ASSERT_TRUE(timeline->PostPreviewSize(16.f / 9.f, 270));
    ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 360));
    EXPECT_EQ(QSize(640, 360), frameSize());
    model_test::Pump([] { return false; }, 100);
    EXPECT_EQ(QSize(640, 360), frameSize());
}

}  // namespace
