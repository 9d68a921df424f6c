// The panel interface, the selection kind, the manager's tabs, needle and
// collapse, and the key-frame strip, against clips of the real engine.
#include "PanelTestSupport.h"

#include <QDir>
#include <QToolButton>

#include "BKeyframeButton.h"
#include "BPanelManager.h"
#include "BPlaceholderPanels.h"
#include "CKvIntSlider.h"
#include "CKvSpinBox.h"
#include "ClipEditMiddle.h"

using namespace panel_test;

namespace {

class FrameworkTest : public PanelFixture {};

// A clip from 1017 ms to 5000 ms on the timeline.
BClip* ClipTo5000(BClip* clip)
{
    clip->UpdateTrimOut(clip->GetTrimIn() + 3983);
    return clip;
}

}  // namespace

TEST_F(FrameworkTest, TimeStampIsClampedIntoTheClipOnTheFrameGrid)
{
    BClip* clip = ClipTo5000(AddClip(1017));
    ASSERT_EQ(1017, clip->GetInPoint());
    ASSERT_EQ(5000, clip->GetOutPoint());
    BPanelInterface panel;
    struct Case {
        qint64 asked, stamp;
        bool inside;
    } cases[] = {{1020, 1033, false}, {1033, 1033, true}, {5000, 5000, true}, {6000, 5000, false}, {10, 1033, false}};
    panel.update(QPointer<BClip>(clip), 0);
    EXPECT_EQ(1, panel.clipType());
    for (const Case& c : cases) {
        panel.update(c.asked);
        EXPECT_EQ(c.stamp, panel.timeStamp()) << c.asked;
        EXPECT_EQ(c.inside, panel.timeStampInClip()) << c.asked;
        EXPECT_EQ(1033, panel.inPoint());
        EXPECT_EQ(5000, panel.outPoint());
    }

    // grid in points: 16 ms -> 0, 17 ms -> 33
    BTrack* second = timeline->InsertTrack(2);
    BPanelInterface early;
    early.update(QPointer<BClip>(AddClip(16, qma::ClipVideo, std::string(), second)), 0);
    EXPECT_EQ(0, early.inPoint());
    BTrack* third = timeline->InsertTrack(3);
    early.update(QPointer<BClip>(AddClip(17, qma::ClipVideo, std::string(), third)), 0);
    EXPECT_EQ(33, early.inPoint());
}

TEST_F(FrameworkTest, DeadClipsAndClearLeaveThePanelAlone)
{
    BClip* video = AddClip(0);
    BPanelInterface panel;
    panel.update(QPointer<BClip>(video), 400);
    panel.update(QPointer<BClip>(), 900);  // null: nothing changes
    EXPECT_EQ(video, panel.clip());
    EXPECT_EQ(400, panel.timeStamp());

    BClip* audio = AddClip(0, qma::ClipAudio);
    panel.setClip(QPointer<BClip>(audio));  // kind and time stay
    EXPECT_EQ(1, panel.clipType());
    EXPECT_EQ(400, panel.timeStamp());

    panel.clear();
    panel.update(700);  // no clip: the time stays 0
    EXPECT_EQ(0, panel.timeStamp());
    EXPECT_FALSE(panel.clip());
    EXPECT_EQ((QPair<bool, QString>(false, QString())), panel.applyAll());
}

TEST_F(FrameworkTest, SelectionKindAndItsName)
{
    BClip* v1 = AddClip(0);
    BClip* v2 = AddClip(10000);
    BTrack* t2 = timeline->InsertTrack(2);
    BClip* a1 = AddClip(0, qma::ClipAudio, std::string(), t2);
    BClip* p1 = AddClip(0, qma::ClipPicture, Media("p.png", "-f lavfi -i color=red:size=64x64 -frames:v 1"),
                        timeline->InsertTrack(3));
    struct Case {
        QList<QPointer<BClip>> clips;
        int kind;
        const char* name;
    } cases[] = {
        {{}, 0, "0"},
        {List({v1}), 4, "4"},
        {List({a1}), 8, "8"},
        {List({p1}), 16, "16"},
        {List({v1, v2}), 5, "视频"},
        {List({v1, a1}), 13, "视频，音频"},
        {List({v1, a1, p1}), 29, "视频，音频，图片"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, ClipEditMiddle::ClipsToClipsType(c.clips)) << c.name;
        EXPECT_EQ(QString::fromUtf8(c.name), ClipEditMiddle::GetClipName(c.kind));
    }
    EXPECT_EQ(QStringLiteral("不支持"), ClipEditMiddle::GetClipName(2));

    // a deleted clip is dropped before the kind is worked out
    ClipEditMiddle middle;
    QList<QPointer<BClip>> seen;
    QObject::connect(&middle, &ClipEditMiddle::sigSelectClips, [&](QList<QPointer<BClip>> l) { seen = l; });
    QList<QPointer<BClip>> withDead = List({v1, v2});
    clips.erase(clips.begin() + 1);  // deletes v2
    middle.OnSelectedClipsChanged(withDead);
    ASSERT_EQ(1, seen.size());
    EXPECT_EQ(v1, seen.first());
}

class ManagerTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        manager.reset(new BPanelManager);
        manager->resize(420, 600);
        manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
    }
    void TearDown() override
    {
        manager.reset();
        PanelFixture::TearDown();
    }
    void Select(const QList<QPointer<BClip>>& list) { emit timeline->sigSelectClipChange(list); }
    std::unique_ptr<BPanelManager> manager;
};

TEST_F(ManagerTest, SelectionShowsTheTabsOfItsKind)
{
    const QStringList videoTabs = {"Frame", "Audio", "Change speed", "Adjust color", "Fragment infor"};
    EXPECT_EQ(QStringList{"Draft info"}, manager->visibleTabs());
    Screenshot(manager.get(), "manager_blank");
    BClip* video = AddClip(0);
    Select(List({video}));
    EXPECT_EQ(videoTabs, manager->visibleTabs());
    EXPECT_EQ(QStringLiteral("Frame"), manager->checkedTab());
    Screenshot(manager.get(), "manager_video");

    BTrack* t2 = timeline->InsertTrack(2);
    BClip* audio = AddClip(0, qma::ClipAudio, std::string(), t2);
    Select(List({audio}));
    EXPECT_EQ((QStringList{"Audio", "Change speed", "Fragment infor"}), manager->visibleTabs());
    BPanelInterface* audioPanel = manager->panel(BPanelManager::AudioPanelType);
    ASSERT_TRUE(audioPanel);

    // the tab last chosen for video clips comes back; panels are made once
    Select(List({video}));
    manager->tabButton(BPanelManager::ColorPanelType)->click();
    Select(List({audio}));
    Select(List({video}));
    EXPECT_EQ(QStringLiteral("Adjust color"), manager->checkedTab());
    Select(List({audio}));
    EXPECT_EQ(audioPanel, manager->panel(BPanelManager::AudioPanelType));
    EXPECT_EQ(audioPanel, manager->currentPanel());

    // a GIF loses its Audio tab; a video in a folder named "my.gifts" keeps it
    QDir(QString::fromStdString(model_test::MediaDir().file(""))).mkpath("my.gifts");
    const std::string gif = Media("a.GIF", "-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 -f gif");
    const std::string inGifts =
        Media("my.gifts/v.mp4", "-f lavfi -i testsrc2=size=160x90:rate=30:duration=2 -c:v libx264 -pix_fmt yuv420p");
    ASSERT_FALSE(gif.empty());
    ASSERT_FALSE(inGifts.empty());
    BClip* gifClip = AddClip(0, qma::ClipVideo, gif, timeline->InsertTrack(3));
    Select(List({gifClip}));
    EXPECT_FALSE(manager->visibleTabs().contains("Audio"));
    BClip* giftsClip = AddClip(0, qma::ClipVideo, inGifts, timeline->InsertTrack(4));
    Select(List({giftsClip}));
    EXPECT_TRUE(manager->visibleTabs().contains("Audio"));

    // several clips of kinds that cannot go together: the warning panel
    BClip* caption = AddClip(0, qma::ClipText, std::string(), timeline->InsertTrack(5));
    Select(List({video, caption}));
    EXPECT_EQ(manager->panel(BPanelManager::WarningPanelType), manager->currentPanel());
    Screenshot(manager.get(), "manager_warning");
    Select({});
    EXPECT_EQ(QStringList{"Draft info"}, manager->visibleTabs());
    EXPECT_FALSE(manager->currentClip());
}

TEST_F(ManagerTest, NeedleIsSnappedAndClampedIntoTheClip)
{
    BClip* clip = ClipTo5000(AddClip(1017));
    timeline->SetCurPos(1016, false);
    Select(List({clip}));
    EXPECT_EQ(1000, manager->timeStamp());
    BPanelInterface* frame = manager->currentPanel();
    ASSERT_TRUE(frame);
    manager->onUpdateTimestamp(1017);
    EXPECT_EQ(1033, manager->timeStamp());
    manager->onUpdateTimestamp(1020);
    EXPECT_EQ(1033, frame->timeStamp());
    manager->onUpdateTimestamp(6000);
    EXPECT_EQ(5000, frame->timeStamp());
    EXPECT_FALSE(frame->timeStampInClip());

    // without a clip the needle reaches no panel
    Select({});
    manager->onUpdateTimestamp(2000);
    EXPECT_EQ(6000, manager->timeStamp());
}

TEST_F(ManagerTest, PlaybackTellsTheCaptionGroupOncePerRun)
{
    BClip* subtitle = AddClip(0, qma::ClipSubtitle);
    Select(List({subtitle}));
    auto* group = qobject_cast<BCaptionGroupPanel*>(manager->panel(BPanelManager::CaptionGroupPanelType));
    ASSERT_TRUE(group);
    manager->onTimelinePlayed(100);
    manager->onTimelinePlayed(200);
    manager->onTimelineStopped();
    manager->onTimelineStopped();
    EXPECT_EQ(1, group->plays());
    EXPECT_EQ(1, group->stops());
}

TEST_F(ManagerTest, SeekAndKeyFrameSignalsStopPlaybackFirst)
{
    QStringList order;
    QObject::connect(manager.get(), &BPanelManager::signalTimelineStop, [&] { order << "stop"; });
    QObject::connect(manager.get(), &BPanelManager::signalTimelineSeek, [&](qint64) { order << "seek"; });
    QObject::connect(manager.get(), &BPanelManager::signalUpdateKeyframe, [&](qint64, bool) { order << "key"; });
    BClip* clip = AddClip(0);
    Select(List({clip}));
    emit manager->currentPanel()->signalTimelineSeek(10);
    emit manager->currentPanel()->signalUpdateKeyframe(10, false);
    EXPECT_EQ((QStringList{"stop", "seek", "stop", "key"}), order);
}

TEST_F(ManagerTest, CollapseThenExpandRestoresTheWidth)
{
    manager->setAnimationDuration(60);
    BClip* clip = AddClip(0);
    Select(List({clip}));
    manager->resize(450, 600);
    QCoreApplication::processEvents();
    const int before = manager->width();
    int steps = 0, ends = 0;
    QObject::connect(manager.get(), &BPanelManager::signalExpandPanel, [&](bool end) { end ? ++ends : ++steps; });
    QTest::mouseClick(manager->collapseButton(), Qt::LeftButton);
    ASSERT_TRUE(kivotest::WaitFor([&] { return manager->verticalWidget()->isVisible(); }, 3000));
    EXPECT_EQ(80, manager->width());
    EXPECT_EQ(0, steps + ends);
    // the strip lists the tabs of the selection
    EXPECT_TRUE(manager->verticalButton(BPanelManager::FramePanelType)->isVisible());
    EXPECT_FALSE(manager->verticalButton(BPanelManager::CaptionPanelType)->isVisible());
    Screenshot(manager.get(), "manager_collapsed");

    // a left click on the strip reopens the checked tab
    QTest::mouseClick(manager.get(), Qt::LeftButton, {}, QPoint(40, 500));
    ASSERT_TRUE(kivotest::WaitFor([&] { return ends == 1; }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(before, manager->width());
    EXPECT_GT(steps, 0);
    EXPECT_EQ(1, ends);
    EXPECT_EQ(QStringLiteral("Frame"), manager->checkedTab());
}

TEST_F(FrameworkTest, KeyFrameButtonKeysOnTheClipGridAndRestoresTheFirstValue)
{
    BClip* clip = AddClip(1000);
    clip->SetMediaParam(0x10043, 70, 0, nullptr, true);
    CKvIntSlider slider;
    BKeyframeContainer keys;
    BKeyframeButton button;
    button.init(0x10043, {&slider}, &keys);
    EXPECT_EQ(&button, keys.button(0x10043));
    // the clip keys its parameters at the timeline's needle
    timeline->SetCurPos(1050, false);
    keys.updateButtonTime(QPointer<BClip>(clip), 1050);
    EXPECT_EQ(66, button.keyframeTime());
    EXPECT_FALSE(button.frameButton()->isChecked());
    EXPECT_TRUE(button.resetButton()->isHidden());

    QStringList ops;
    QObject::connect(&button, &BPanelInterface::signalSaveOperator, [&](QString op) { ops << op; });
    button.frameButton()->click();
    EXPECT_TRUE(clip->IsKeyframe(0x10043, 66));
    EXPECT_TRUE(button.frameButton()->isChecked());
    EXPECT_EQ(QStringList{"Keyframe Changed"}, ops);

    // a second key frame with another value; the stash keeps 70
    clip->SetMediaParam(0x10043, 20, 1500, nullptr, true);
    timeline->SetCurPos(1500, false);
    button.update(1500);
    EXPECT_FALSE(button.frameButton()->isChecked());
    EXPECT_FALSE(button.preButton()->isHidden());
    emit slider.sliderMouseReleased();  // a finished edit with key frames present keys the needle
    EXPECT_TRUE(clip->IsKeyframe(0x10043, 500));

    // stepping back seeks to the previous key frame on the timeline
    qint64 seek = -1;
    QObject::connect(&button, &BPanelInterface::signalTimelineSeek, [&](qint64 t) { seek = t; });
    button.preButton()->click();
    EXPECT_EQ(1066, seek);

    QList<QObject*> reset;
    QObject::connect(&button, &BKeyframeButton::signalResetKeyframe, [&](const QList<QObject*>& w) { reset = w; });
    button.resetButton()->click();
    EXPECT_FALSE(clip->HasKeyframe(0x10043));
    EXPECT_EQ(QList<QObject*>{&slider}, reset);
    button.popInitialValue();
    int value = 0;
    long long at = 1500;
    clip->GetMediaParam(0x10043, &value, &at, nullptr);
    EXPECT_EQ(70, value);
    // a second restore without new key frames does nothing
    clip->SetMediaParam(0x10043, 33, 1500, nullptr, true);
    button.popInitialValue();
    clip->GetMediaParam(0x10043, &value, &at, nullptr);
    EXPECT_EQ(33, value);

    // needle outside the clip: all four hidden
    button.update(200);
    EXPECT_TRUE(button.frameButton()->isHidden());
}

TEST_F(FrameworkTest, ClickingIntoAPositionFieldAddsNoKeyFrame)
{
    BClip* clip = AddClip(0);
    QWidget host;
    auto* x = new CKvSpinBox(&host);
    x->setRange(-3840, 3840);
    auto* other = new CKvSpinBox(&host);
    auto* button = new BKeyframeButton(&host);
    button->init(0x10037, {x});
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    button->update(QPointer<BClip>(clip), 0);
    button->frameButton()->click();
    ASSERT_TRUE(clip->HasKeyframe(0x10037));
    timeline->SetCurPos(500, false);
    button->update(500);

    host.activateWindow();
    (void)QTest::qWaitForWindowActive(&host, 1000);  // focus is checked below
    x->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(x->hasFocus());
    EXPECT_FALSE(clip->IsKeyframe(0x10037, 500));
    other->setFocus();  // leaving the field finishes the edit
    QCoreApplication::processEvents();
    EXPECT_TRUE(clip->IsKeyframe(0x10037, 500));
}
