// The colour picker on the real engine: it samples the clip's plain picture
// (no colour adjustments, opacity, key or mask), puts every setting back,
// shows the other tracks again, and refuses a playhead outside the clip.
#include "QmParams.h"
#include "MonitorFixture.h"

#include "BPlayerPanelMattingStraw.h"
#include "BTrack.h"

namespace {

// A media parameter's id by its name in the parameter table.
#define P(name) qma::ParamId(qma::MediaParam::name)

using monitor_test::MonitorFixture;
using Straw = BPlayerPanelMattingStraw;

// The clip's settings the picker touches: the 15 listed parameters and the
// mask, read at the seek position.
struct Settings {
    std::vector<long long> ints;
    std::vector<float> floats;
    long long colour = 0;
    int maskType = 0, maskFeather = 0, maskRotation = 0;
    float maskCentre[2] = {0, 0}, maskScale[2] = {0, 0};

    static Settings Read(BClip* clip, long long seek)
    {
        Settings s;
        for (int id :
             {P(ColorTemp), P(ColorHue), P(ColorBright), P(ColorContrast), P(ColorHighlight), P(ColorSaturation),
              P(ColorSharpness), P(ColorShadow), P(ColorVignette), P(Opacity), P(ChromaOn)}) {
            int v = -12345;
            long long t = seek;
            clip->GetMediaParam(id, &v, &t, nullptr);
            s.ints.push_back(v);
        }
        clip->GetMediaParam(P(ChromaColor), nullptr, &s.colour, nullptr);
        for (int id : {P(ChromaTolerance), P(ChromaSoftness), P(ChromaRadius)}) {
            float f = -1;
            clip->GetMediaParam(id, nullptr, nullptr, &f);
            s.floats.push_back(f);
        }
        long long t = seek;
        clip->GetMediaParam(P(MaskType), &s.maskType, nullptr, nullptr);
        clip->GetMediaParam(P(MaskFeather), &s.maskFeather, &t, nullptr);
        int selector = 100;
        clip->GetMediaParam(P(Position), &selector, &t, s.maskCentre);
        selector = 100;
        clip->GetMediaParam(P(Scale), &selector, &t, s.maskScale);
        selector = 100;
        clip->GetMediaParam(P(Rotation), &s.maskRotation, &t, &selector);
        return s;
    }
    bool operator==(const Settings& o) const
    {
        return ints == o.ints && floats == o.floats && colour == o.colour && maskType == o.maskType &&
               maskFeather == o.maskFeather && maskRotation == o.maskRotation && maskCentre[0] == o.maskCentre[0] &&
               maskCentre[1] == o.maskCentre[1] && maskScale[0] == o.maskScale[0] && maskScale[1] == o.maskScale[1];
    }
};

class MattingStrawTest : public MonitorFixture {
protected:
    // A green clip on track 1 over a longer testsrc2 clip.
    void Build()
    {
        ShowPanel();
        const QString green = kivotest::MediaFolder() + QStringLiteral("/green709.mp4");
        if (!QFile::exists(green)) {
            // Converted and tagged BT.709, the matrix the engine reads it with.
            ASSERT_TRUE(kivotest::Ffmpeg({"-f", "lavfi", "-i", "color=c=0x00FF00:size=640x360:rate=30:duration=2",
                                          "-vf", "scale=out_color_matrix=bt709", "-colorspace", "bt709",
                                          "-color_primaries", "bt709", "-color_trc", "bt709", "-c:v", "libx264",
                                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", green}));
        }
        under = kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 4), qma::ClipVideo);
        clip = kivotest::PlaceClip(timeline, green, qma::ClipVideo);
        ASSERT_TRUE(under && clip);
        timeline->SetCurPos(1000, true);
        const long long seek = timeline->GetCurSeekPos();
        // Opacity 50, keying green, a brighter picture and a circle mask.
        ASSERT_EQ(0, clip->SetMediaParam(P(Opacity), 50, seek, nullptr));
        ASSERT_EQ(0, clip->SetMediaParam(P(ChromaOn), 1, 0, nullptr));
        ASSERT_TRUE(clip->SetPropMattingColor(0x00FF00));
        ASSERT_TRUE(clip->SetPropMattingTolerance(0.4f));
        clip->SetMediaParam(P(ColorBright), 40, seek, nullptr);
        clip->SetMediaParam(P(MaskType), 4, 0, nullptr);
        clip->SetMediaParam(P(MaskFeather), 30, 0, nullptr);
        body->SetCurrentClip({clip});
        straw = body->Eyedropper();
        ASSERT_EQ(clip, straw->CurrentClip());
    }
    QPointer<BClip> under, clip;
    Straw* straw = nullptr;
};

TEST_F(MattingStrawTest, SamplesThePlainPictureAndPutsEverythingBack)
{
    Build();
    const long long seek = timeline->GetCurSeekPos();
    const Settings before = Settings::Read(clip, seek);
    ASSERT_EQ(50, before.ints[9]);
    ASSERT_EQ(1, before.ints[10]);

    QSignalSpy colours(panel, &BPlayerPanel::SignalMattingStrawColorChanged);
    QWidget requester;
    panel->OnMattingStrawStatusChanged(true, &requester);
    ASSERT_TRUE(straw->IsOn());
    ASSERT_TRUE(straw->isVisible());
    ASSERT_FALSE(straw->Frame().isNull());
    EXPECT_TRUE(straw->RestoreMismatches().isEmpty());
    // While open only the clip's track shows.
    for (BTrack* track : timeline->Tracks())
        EXPECT_EQ(track == clip->Track() ? 0 : 3, track->GetVideoBlockRule());

    const QPoint centre = straw->ClipPolygon().boundingRect().center().toPoint();
    QMouseEvent move(QEvent::MouseMove, centre, straw->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(straw, &move);
    ASSERT_EQ(1, colours.count());
    const QColor c = colours[0][1].value<QColor>();
    EXPECT_NEAR(0, c.red(), 2);
    EXPECT_NEAR(255, c.green(), 2);
    EXPECT_NEAR(0, c.blue(), 2);

    // Outside the picture the clip's key colour comes back.
    QMouseEvent out(QEvent::MouseMove, QPoint(1, 1), straw->mapToGlobal(QPoint(1, 1)), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(straw, &out);
    ASSERT_EQ(2, colours.count());
    EXPECT_EQ(QPoint(0, 0), colours[1][0].toPoint());
    EXPECT_EQ(QColor(0, 255, 0), colours[1][1].value<QColor>());

    panel->OnMattingStrawStatusChanged(false, &requester);
    EXPECT_FALSE(straw->IsOn());
    EXPECT_FALSE(straw->isVisible());
    EXPECT_TRUE(Settings::Read(clip, seek) == before);
    for (BTrack* track : timeline->Tracks())
        EXPECT_EQ(0, track->GetVideoBlockRule());
    EXPECT_TRUE(clip->GetKeyframeManager() == nullptr || !clip->HasKeyframe(P(Opacity)));
}

// The still is drawn right after the queued neutralising writes: every
// opening, also at a playhead just moved, must see them made.
TEST_F(MattingStrawTest, EveryOpeningSamplesThePlainPicture)
{
    Build();
    QWidget requester;
    for (long long at : {1000, 1000, 1200, 1400, 1400, 1600}) {
        timeline->SetCurPos(at, true);
        const long long seek = timeline->GetCurSeekPos();
        const Settings before = Settings::Read(clip, seek);
        panel->OnMattingStrawStatusChanged(true, &requester);
        ASSERT_TRUE(straw->IsOn()) << at;
        const QImage frame = straw->Frame();
        ASSERT_FALSE(frame.isNull()) << at;
        const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_NEAR(0, c.red(), 2) << at;
        EXPECT_NEAR(255, c.green(), 2) << at;
        EXPECT_NEAR(0, c.blue(), 2) << at;
        panel->OnMattingStrawStatusChanged(false, &requester);
        EXPECT_TRUE(Settings::Read(clip, seek) == before) << at;
    }
}

TEST_F(MattingStrawTest, PlayheadOutsideTheClipIsRefused)
{
    Build();
    QSignalSpy invalid(panel, &BPlayerPanel::SignalMattingStrawInvalid);
    struct Case {
        long long at;
        int reasons;
    };
    const long long out = clip->GetOutPoint();
    for (const Case& c : {Case{out + 500, 1}, Case{clip->GetInPoint(), 0}}) {
        invalid.clear();
        timeline->SetCurPos(c.at, true);
        QWidget requester;
        panel->OnMattingStrawStatusChanged(true, &requester);
        ASSERT_EQ(c.reasons, invalid.count()) << c.at;
        if (c.reasons)
            EXPECT_EQ(Straw::InvalidOutOfClip, invalid[0][0].toInt());
        panel->OnMattingStrawStatusChanged(false, &requester);
    }
    // A key press outside the picker and the panel ends picking with reason 0.
    QWidget requester;
    panel->OnMattingStrawStatusChanged(true, &requester);
    invalid.clear();
    panel->OnShorcutToCloseMattingStraw();
    ASSERT_EQ(1, invalid.count());
    EXPECT_EQ(Straw::InvalidKeyPress, invalid[0][0].toInt());
}

}  // namespace
