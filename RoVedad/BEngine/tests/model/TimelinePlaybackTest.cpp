// Playback and preview-range rules of the timeline against the real engine.
#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

#include "BClip.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "ModelEngineFixture.h"

namespace {

// Lets a test place a preview clip the way an asset preview does.
class PreviewTimeline : public BTimeline {
public:
    ~PreviewTimeline() override = default;
    // The range plays the project's own picture; the cursor rules look only
    // at the preview clip's presence and the range.
    void StartPreview(long long at, long long length)
    {
        m_posBeforePreview = static_cast<long long>(GetCurPos());
        m_previewClip = new qma::QmPreviewClip(model_test::Clip().c_str(), "preview", qma::ClipVideo, at, this);
        m_previewStart = at;
        m_previewEnd = at + length;
    }
};

class TimelinePlaybackTest : public model_test::TimelineFixture<PreviewTimeline> {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The engine's play clock starts once frames are drawn, which needs a
        // preview size.
        ASSERT_TRUE(timeline->SetPreviewSize(16.f / 9.f, 180));
        void* item = track->qma::QmTrack::InsertClip(model_test::Clip().c_str(), "clip", qma::ClipVideo, 0);
        ASSERT_NE(nullptr, item);
        clip.reset(new BClip(item, qma::ClipVideo, "clip", track));
    }
    void TearDown() override
    {
        timeline->Stop(false);
        clip.reset();
        TimelineFixture::TearDown();
    }
    std::unique_ptr<BClip> clip;
};

TEST_F(TimelinePlaybackTest, PlayToTheEndReportsEndOfFile)
{
    bool eof = false;
    std::vector<long long> played;
    QObject scope;
    QObject::connect(timeline.get(), &BTimeline::sigPlayEOF, &scope, [&] { eof = true; });
    QObject::connect(timeline.get(), &BTimeline::sigCurPlayPos, &scope, [&](long long p) { played.push_back(p); });
    timeline->Play(9700, -1);
    EXPECT_TRUE(model_test::Pump([&] { return eof; }, 5000));
    ASSERT_FALSE(played.empty());
    EXPECT_GE(played.front(), 9700);
    EXPECT_EQ(10000, timeline->GetDuration());
}

TEST_F(TimelinePlaybackTest, StopWhilePlayingReportsTwiceThenEdit)
{
    QStringList log;
    QObject scope;  // ends the connections with the test body
    QObject::connect(timeline.get(), &BTimeline::sigPlayStoped, &scope, [&] { log << "stopped"; });
    QObject::connect(timeline.get(), &BTimeline::sigStateChanged, &scope,
                     [&](qma::QmTimelineState s) { log << "state:" + QString::number(int(s)); });
    timeline->Play(1000, -1);
    log.clear();
    timeline->Stop(false);
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ((QStringList{"stopped", "stopped", "state:" + QString::number(int(qma::Edit))}), log.mid(0, 3));
    const double pos = timeline->GetCurPos();
    EXPECT_NEAR(pos, std::floor(pos * 0.03 + 0.5) / 0.03, 1e-6);  // on the frame grid

    log.clear();
    timeline->Stop(true);  // paused or not, one report of its own
    EXPECT_EQ(QStringList{"stopped"}, log);
}

TEST_F(TimelinePlaybackTest, CursorStaysInsideARunningPreview)
{
    timeline->StartPreview(6000, 2000);
    EXPECT_TRUE(timeline->IsPreviewing());
    EXPECT_EQ(0, timeline->GetTimelineCurPos());  // the position before the preview
    std::vector<long long> cursor;
    std::vector<long long> inPreview;
    QObject scope;
    QObject::connect(timeline.get(), &BTimeline::sigCurPos, &scope, [&](long long p) { cursor.push_back(p); });
    QObject::connect(timeline.get(), &BTimeline::sigPreviewPlayPos, &scope,
                     [&](long long p) { inPreview.push_back(p); });

    timeline->SetCurPos(5000, true);  // more than 1 ms outside the range
    EXPECT_TRUE(cursor.empty());
    timeline->SetCurPos(6500, true);
    EXPECT_EQ((std::vector<long long>{6500}), cursor);
    EXPECT_EQ((std::vector<long long>{500}), inPreview);

    cursor.clear();
    inPreview.clear();
    timeline->PreviewSeek(1000);
    EXPECT_EQ((std::vector<long long>{7000}), cursor);
    EXPECT_EQ((std::vector<long long>{1000}), inPreview);
    timeline->PreviewSeek(2002);  // past the end
    EXPECT_EQ(1u, cursor.size());

    // The trim seek moves the cursor but never reports a preview position.
    cursor.clear();
    inPreview.clear();
    timeline->PreviewTrimSeek(-2);
    EXPECT_TRUE(cursor.empty());
    timeline->PreviewTrimSeek(-1);
    EXPECT_EQ((std::vector<long long>{6000}), cursor);
    EXPECT_TRUE(inPreview.empty());
}

TEST_F(TimelinePlaybackTest, PreviewRangePlaysBackToItsStart)
{
    timeline->StartPreview(6000, 500);
    bool previewEof = false;
    bool repaint = false;
    QObject scope;
    QObject::connect(timeline.get(), &BTimeline::sigPreviewEOF, &scope, [&] { previewEof = true; });
    QObject::connect(timeline.get(), &BTimeline::sigRepaint, &scope, [&] { repaint = true; });
    timeline->PreviewPlay(300);
    ASSERT_TRUE(model_test::Pump([&] { return previewEof; }, 5000));
    EXPECT_EQ(6000, static_cast<long long>(timeline->GetCurPos()));
    EXPECT_FALSE(repaint);
    EXPECT_TRUE(model_test::Pump([&] { return repaint; }, 1000));

    // At or past the end it restarts from the start, moving the cursor there.
    timeline->SetCurPos(6400, true);
    timeline->PreviewPlay(600);
    EXPECT_EQ(6000, static_cast<long long>(timeline->GetCurPos()));
    EXPECT_EQ(qma::Previewing, timeline->CurState());
}

}  // namespace
