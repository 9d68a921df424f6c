// The window's connections between the property panels and the timeline
// view, and from the timeline view to the media bin: synthesized speech under
// its captions, a caption deleted from its panel, the end of a reverse run,
// rotation and alignment, and recordings and layout clips imported into the
// bin.
#include "MainWindowFixture.h"

#include "BCaptionClip.h"
#include "BClip.h"
#include "BPanelManager.h"
#include "BTimeline.h"
#include "BTtsControl.h"
#include "CKvBrowserPanel.h"
#include "CKvPageAsset.h"
#include "KvMainTitleCenterWidget.h"
#include "clipwidget/BClipWidget.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace mwtest;

bool Waits(const std::function<bool()>& pred) { return kivotest::WaitFor(pred, 10000); }

// A 1 s tone of its own, so speech files can differ.
QString Tone(const QString& name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFile::exists(path))
        EXPECT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                               "sine=frequency=440:duration=1", path}),
                  0);
    return path;
}

QList<BClipWidget*> ClipsOf(BTimelineWidget* view, const QString& path)
{
    QList<BClipWidget*> out;
    for (const QPointer<BClipWidget>& w : view->trackList()->GetAllClipWidgetList())
        if (w && w->GetClip() && w->AssetInfo().srcPath == QFileInfo(path).absoluteFilePath())
            out.append(w);
    return out;
}

// A subtitle clip with text. The engine has no caption items yet, so the
// caption lives outside the tracks, at time 0.
std::unique_ptr<BCaptionClip> Caption(const QString& text)
{
    auto caption = std::make_unique<BCaptionClip>(nullptr, qma::ClipSubtitle, "caption", nullptr);
    caption->SetText(text);
    return caption;
}

// A video clip widget on the main track at inMs.
QPointer<BClip> AddVideo(BTimelineWidget* view, long long inMs)
{
    const double zoom = BEngineManager::Inst()->CurTimeline()->GetCurPixPerMsecond();
    BClipWidget* w = view->trackList()->MiddleTrackWidget()->AddClipWidget(MediaAsset(MediaFile("v2.mp4"), 1),
                                                                            inMs * zoom);
    return w ? w->GetClip() : QPointer<BClip>();
}

using Pairs = std::vector<std::pair<BClip*, QString>>;
using Shots = std::vector<std::tuple<qint64, QString, QString>>;

TEST(TimelinePanelRows, SpeechLandsUnderItsCaptionAndPanelsDeleteClips)
{
    EnsureApp();
    Editor editor(QString(), "speech rows");
    BTimelineWidget* view = editor->timeline();
    BPanelManager* panels = editor->properties();
    const auto first = Caption("first line");
    const auto second = Caption("second line");
    const QPointer<BClip> video = AddVideo(view, 0);
    ASSERT_TRUE(video);
    QSignalSpy steps(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);

    // Speech for both captions; a pair naming a video clip is skipped.
    emit panels->signalVoiceClipApply(Pairs{{first.get(), Tone("a.wav")}, {second.get(), Tone("b.wav")},
                                            {video, Tone("c.wav")}},
                                      Shots{}, false, "voiceA", false);
    ASSERT_EQ(1, ClipsOf(view, Tone("a.wav")).size());
    BClipWidget* speech = ClipsOf(view, Tone("a.wav")).first();
    EXPECT_EQ(first->GetInPoint(), speech->GetClip()->GetInPoint());
    EXPECT_EQ(BTrackAudio, view->trackList()->GetTrackWByIndex(speech->GetTrackIndex())->Type());
    EXPECT_GT(speech->GetTrackIndex(), view->trackList()->MiddleTrackWidget()->Index());
    EXPECT_EQ(6, speech->GetClip()->AssetInfo().audioType);
    EXPECT_EQ("voiceA", speech->GetClip()->AssetInfo().realMaterialId);
    EXPECT_EQ("first line", speech->GetClip()->AssetInfo().displayName);
    EXPECT_FALSE(speech->GetSelected());
    EXPECT_EQ(1, ClipsOf(view, Tone("b.wav")).size());
    EXPECT_TRUE(ClipsOf(view, Tone("c.wav")).isEmpty());
    ASSERT_EQ(1, steps.count());
    EXPECT_EQ("Add TTS ClipWidget", steps.at(0).at(0).toString());

    // A cloned voice replaces the first caption's speech; a file deleted
    // before the answer arrived places nothing, and the step is still taken.
    emit panels->signalVoiceClipApply(Pairs{{first.get(), Tone("d.wav")}, {second.get(), "/nonexistent/speech.wav"}},
                                      Shots{}, true, "voiceB", true);
    EXPECT_TRUE(ClipsOf(view, Tone("a.wav")).isEmpty());
    ASSERT_EQ(1, ClipsOf(view, Tone("d.wav")).size());
    EXPECT_EQ(7, ClipsOf(view, Tone("d.wav")).first()->GetClip()->AssetInfo().audioType);
    EXPECT_EQ(1, ClipsOf(view, Tone("b.wav")).size());
    EXPECT_EQ(2, steps.count());
    // Without replacement the earlier speech stays beside the new one.
    emit panels->signalVoiceClipApply(Pairs{{second.get(), Tone("e.wav")}}, Shots{}, false, "voiceA", false);
    EXPECT_EQ(1, ClipsOf(view, Tone("b.wav")).size());
    EXPECT_EQ(1, ClipsOf(view, Tone("e.wav")).size());
    // Text-to-video shots alone still take the step.
    emit panels->signalVoiceClipApply(Pairs{}, Shots{{0, Tone("f.wav"), "shot"}}, false, "voiceA", true);
    EXPECT_EQ(4, steps.count());

    // A clip deleted from its panel loses its widget; the others stay.
    BClip* speechClip = ClipsOf(view, Tone("e.wav")).first()->GetClip();
    emit panels->signalCaptionDelete(QPointer<BClip>(speechClip));
    EXPECT_TRUE(ClipsOf(view, Tone("e.wav")).isEmpty());
    EXPECT_TRUE(video);
    EXPECT_EQ(1, ClipsOf(view, Tone("b.wav")).size());
    // A clip already gone changes nothing.
    emit panels->signalCaptionDelete(QPointer<BClip>());
    EXPECT_TRUE(video);
}

TEST(TimelinePanelRows, ReverseRunsEndWithTheirMessage)
{
    EnsureApp();
    Editor editor(QString(), "reverse rows");
    Events events;
    BTimelineWidget* view = editor->timeline();
    BPanelManager* panels = editor->properties();
    const QPointer<BClip> clip = AddVideo(view, 0);
    ASSERT_TRUE(clip);
    view->SetClipSelect(clip, true, true);
    ASSERT_EQ(clip, view->GetSelectClip());

    emit panels->signalVideoUpended(false);
    EXPECT_EQ("Failed to run backward!", toastText(editor.window));

    // Asked from the toolbar: "from" 1, and the mark is used up.
    QSignalSpy asked(view, &BTimelineWidget::sigUpendVideo);
    auto* upend = view->findChild<QPushButton*>("btn_upend");
    ASSERT_TRUE(Waits([&] { return upend->isEnabled(); }));
    upend->click();
    ASSERT_EQ(1, asked.count());
    EXPECT_TRUE(asked.at(0).at(0).toBool());
    EXPECT_TRUE(view->draftFeatureFlags().value("upend_from").toBool());
    ASSERT_TRUE(clip->Upend(true, false));
    ASSERT_TRUE(Waits([&] { return clip->IsUpended(); }));
    emit panels->signalVideoUpended(true);
    EXPECT_EQ("Successful run backward!", toastText(editor.window));
    EXPECT_FALSE(view->draftFeatureFlags().contains("upend_from"));
    // Asked from the speed panel: "from" 2.
    emit panels->signalVideoUpended(true);
    ASSERT_TRUE(Waits([&] { return events.named("editor.editor.track.reverse.click").size() == 2; }));
    const auto reports = events.named("editor.editor.track.reverse.click");
    EXPECT_EQ("1", Field(reports[0], "from"));
    EXPECT_EQ("2", Field(reports[1], "from"));

    ASSERT_TRUE(clip->Upend(false, false));
    ASSERT_TRUE(Waits([&] { return !clip->IsUpended(); }));
    emit panels->signalVideoUpended(true);
    EXPECT_EQ("cancel running backward!", toastText(editor.window));
}

TEST(TimelinePanelRows, RotationMarksTheDraftAndAlignmentBringsTheClipIntoView)
{
    EnsureApp();
    Editor editor(QString(), "rotate rows");
    BTimelineWidget* view = editor->timeline();
    BPanelManager* panels = editor->properties();

    // The panels' rotation marks the draft when it is not a whole turn.
    const std::vector<std::pair<int, bool>> angles{{90, true}, {360, false}, {-450, true}, {-720, false}, {0, false}};
    for (const auto& [angle, rotated] : angles) {
        emit panels->signalRotateChanged(angle);
        EXPECT_EQ(rotated, view->draftFeatureFlags().value("rotate").toBool()) << angle;
    }

    // A rotation from the timeline view reaches the monitor's title.
    emit view->sigRotateChanged(30);
    EXPECT_TRUE(Waits([&] { return editor->titleCenter()->titleLabel()->text().contains("30"); }))
        << editor->titleCenter()->titleLabel()->text().toStdString();

    // Alignment: the needle goes to the clip's start and the view scrolls
    // there.
    BTimeline* timeline = BEngineManager::Inst()->CurTimeline();
    view->magnetSwitch()->setChecked(false);
    const QPointer<BClip> clip = AddVideo(view, 60000);
    ASSERT_TRUE(clip);
    ASSERT_EQ(60000, clip->GetInPoint());
    const double zoom = 0.1;
    timeline->SetCurPixPerMSecond(zoom);
    view->setScrollContentsSize(int(80 + 200000 * zoom), view->scrollContents()->height());
    QScrollBar* h = view->scrollArea()->horizontalScrollBar();
    h->setValue(0);
    emit panels->signalAlignClip(clip);
    EXPECT_NEAR(60000, timeline->GetCurPos(), 34);
    EXPECT_EQ(int(zoom * 60000), h->value());
    // A clip that is gone changes nothing.
    h->setValue(0);
    emit panels->signalAlignClip(QPointer<BClip>());
    EXPECT_EQ(0, h->value());
}

TEST(TimelinePanelRows, RecordingsAndLayoutClipsAreImportedIntoTheBin)
{
    EnsureApp();
    Editor editor(QString(), "import rows");
    BTimelineWidget* view = editor->timeline();
    CKvPageAsset* bin = editor->browser()->pageAsset();
    ASSERT_NE(bin, nullptr);
    const auto holds = [bin](const QString& name) {
        for (const AssetItemInfo& item : bin->assetList())
            if (QFileInfo(item.srcPath).fileName() == name)
                return true;
        return false;
    };

    emit view->sigRecordAudioFinished(Tone("voice-over.wav"), true, true);
    emit view->sigRecordVideoFinished(MediaFile("v2.mp4"), true, false);
    ASSERT_TRUE(Waits([&] { return bin->importsIdle() && holds("voice-over.wav") && holds("v2.mp4"); }));

    // The layouts' clips arrive through the track list; a text-to-video file
    // the bin already holds is not imported twice.
    BAssetInfo story = MediaAsset(Tone("story.wav"), 2);
    emit view->trackList()->sigImportClipFromStoryline(story);
    BAssetInfo shot = MediaAsset(Tone("shot.wav"), 2);
    emit view->trackList()->sigImportClipFromTtv(shot);
    ASSERT_TRUE(Waits([&] { return bin->importsIdle() && holds("story.wav") && holds("shot.wav"); }));
    const int count = bin->assetList().size();
    emit view->trackList()->sigImportClipFromTtv(shot);
    ASSERT_TRUE(Waits([&] { return bin->importsIdle(); }));
    QTest::qWait(50);
    EXPECT_EQ(count, bin->assetList().size());
}

}  // namespace
