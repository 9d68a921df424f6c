// The timeline view's slots that the clip menu, the mute button and the
// speech-recognition button reach.
#include <QLabel>
#include <QPushButton>

#include "BClip.h"
#include "BDraftManager.h"
#include "CKvReminderWidget.h"
#include "MagnetOffFixture.h"

namespace timeline_test {
namespace {

class TimelineUpkeepTest : public MagnetOffTest {
protected:
    QSignalSpy* Steps()
    {
        steps =
            std::make_unique<QSignalSpy>(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);
        return steps.get();
    }
    QStringList StepNames() const
    {
        QStringList names;
        for (const QList<QVariant>& step : *steps) {
            names << step.at(0).toString();
        }
        return names;
    }
    std::unique_ptr<QSignalSpy> steps;
};

// The texts of the toasts on screen.
QStringList Toasts()
{
    QStringList texts;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* toast = qobject_cast<CKvReminderWidget*>(w); toast && toast->isVisible()) {
            for (QLabel* label : toast->findChildren<QLabel*>()) {
                texts << label->text();
            }
        }
    }
    return texts;
}

TEST_F(TimelineUpkeepTest, ClipMenuFreezeAndMarkReachTheCommands)
{
    BClipWidget* clip = Add(list()->MiddleTrackWidget(), 0, 3000);
    ASSERT_NE(nullptr, clip);
    clip->SetSelected(true);
    timeline->SetCurPos(1000, true);
    Settle(30);
    QSignalSpy operations(widget.get(), &BTimelineWidget::sigClipOperate);
    Steps();

    // The mark lands on the selected clip, at its source time.
    emit list()->sigAddMark();
    EXPECT_EQ(QStringList{"btn_mark"}, StepNames());
    ASSERT_TRUE(clip->GetClip());
    EXPECT_EQ(QSet<long long>{1000}, clip->GetClip()->GetMarkSet());

    // The freeze goes to the rows at the needle, which record it.
    emit list()->sigClipFreeze();
    ASSERT_EQ(1, operations.count());
    const auto paras = operations.at(0).at(0).value<BClipOperateParas>();
    EXPECT_EQ(4, paras.operation);
    EXPECT_EQ(1000, paras.position);
    EXPECT_EQ((QStringList{"btn_mark", "btn_freez"}), StepNames());
}

TEST_F(TimelineUpkeepTest, MuteClickIsOneUndoStepWithTheNewState)
{
    Steps();
    widget->muteButton()->click();
    EXPECT_TRUE(widget->Config()->mainTrackMute());
    EXPECT_EQ(QStringList{"mute/unmute"}, StepNames());
    widget->muteButton()->click();
    EXPECT_FALSE(widget->Config()->mainTrackMute());
    EXPECT_EQ((QStringList{"mute/unmute", "mute/unmute"}), StepNames());
}

TEST_F(TimelineUpkeepTest, SpeechRecognitionSaysItIsNotAvailable)
{
    auto* button = widget->findChild<QPushButton*>(QStringLiteral("btn_CaptionIdentify"));
    ASSERT_NE(nullptr, button);
    BTrackWidget* audio = list()->InsertTrack(list()->MiddleTrackWidget()->Index() + 1, BTrackAudio);
    ASSERT_NE(nullptr, audio);
    BClipWidget* sound = audio->AddClipWidget(Asset(Sound(), qma::ClipAudio), 0);
    ASSERT_NE(nullptr, sound);

    // Nothing to listen to: nothing is asked.
    widget->on_btn_CaptionIdentify_clicked();
    EXPECT_TRUE(Toasts().isEmpty()) << Toasts().join('|').toStdString();

    sound->SetSelected(true);
    Settle(30);
    widget->on_btn_CaptionIdentify_clicked();
    EXPECT_TRUE(Toasts().join('|').contains("not available")) << Toasts().join('|').toStdString();
}

}  // namespace
}  // namespace timeline_test
