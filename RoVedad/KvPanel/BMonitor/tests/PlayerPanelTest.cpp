// The monitor panel on the real engine: its relays, the material-preview
// title, the property panels' page switches, full screen with the analytics
// events, and the control bar with its aspect-ratio menu.
#include "MonitorFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "BAspectRatioWidget.h"
#include "BPlayerPanelAssetPreviewWidget.h"
#include "SensorsDataManager.h"

namespace {

using monitor_test::MonitorFixture;
using PA = CQmPreviewWidget;

class PlayerPanelTest : public MonitorFixture {};

TEST_F(PlayerPanelTest, RelaysSplitTheCropAndForwardTimelineNotices)
{
    ShowPanel();
    QSignalSpy tailor(panel, &BPlayerPanel::SignalClipTailorChanged);
    emit body->SignalGraphicsTailorChanged(15.f, 4.f, 1.f, 2.f);
    ASSERT_EQ(4, tailor.count());
    const QList<std::pair<int, float>> expected = {{BTailorLeft, 15.f}, {BTailorRight, 4.f}, {BTailorTop, 1.f},
                                                  {BTailorBottom, 2.f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].first, tailor[i][0].value<BTailorType>()) << i;
        EXPECT_FLOAT_EQ(expected[i].second, tailor[i][1].toFloat()) << i;
    }

    // The timeline's position reaches the bar's label (frames at 30 fps).
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 2), qma::ClipVideo));
    timeline->SetCurPos(1500, true);
    EXPECT_EQ(QStringLiteral("00:00:01:15"), bar->CurrentTimeLabel()->timeText());

    // A preview size without a ratio or a height changes nothing.
    body->SetPreviewAspectRatio(1.7777778f, 0);
    panel->OnPreviewRatioChangedByTimeline(0.f, 720);
    panel->OnPreviewRatioChangedByTimeline(1.5f, 0);
    EXPECT_FLOAT_EQ(1.7777778f, body->CurrentRatio());
    panel->OnPreviewRatioChangedByTimeline(0.5625f, 1280);
    EXPECT_FLOAT_EQ(0.5625f, body->CurrentRatio());
}

TEST_F(PlayerPanelTest, MaterialPreviewTitles)
{
    ShowPanel();
    struct Case {
        int type;
        const char* name;
        const char* source;
        QString title;
    };
    const QString previewing = BPlayerPanel::tr("Previewing") + QStringLiteral(" : ");
    for (const Case& c : {Case{11, "", "", previewing + BPlayerPanel::tr("Sticker")},
                          Case{17, "", "", previewing + BPlayerPanel::tr("Transition")},
                          Case{4, "beach.mp4", "", previewing + QStringLiteral("beach.mp4")},
                          Case{11, "name", "studio", BPlayerPanel::tr("Material source") + QStringLiteral(" : studio")},
                          Case{15, "", "", QString()}}) {
        AssetItemInfo info;
        info.itemType = static_cast<AssetItemType>(c.type);
        info.displayName = QString::fromUtf8(c.name);
        info.authorName = QString::fromUtf8(c.source);
        QSignalSpy title(panel, &BPlayerPanel::SignalTitleChanged);
        emit timeline->sigPreviewState(true, &info, 0, 4000, nullptr, 0, 4000);
        ASSERT_EQ(1, title.count()) << c.type;
        EXPECT_EQ(c.title, title[0][0].toString()) << c.type << c.name;
        EXPECT_FALSE(title[0][1].toBool());
        EXPECT_TRUE(panel->IsPreviewing());
    }
    QSignalSpy title(panel, &BPlayerPanel::SignalTitleChanged);
    emit timeline->sigPreviewState(false, nullptr, 0, 0, nullptr, 0, 0);
    ASSERT_EQ(1, title.count());
    EXPECT_TRUE(title[0][0].toString().isEmpty());
    EXPECT_FALSE(panel->IsPreviewing());

    // The trim shortcuts act only during a preview.
    QSignalSpy trims(panel, &BPlayerPanel::SignalPreviewTrimChanged);
    panel->OnSetCurrentTimeForPreviewTrimIn();
    EXPECT_EQ(0, trims.count());
}

TEST_F(PlayerPanelTest, EditPanelPageSwitchesAndRotationTitle)
{
    ShowPanel();
    QSignalSpy title(panel, &BPlayerPanel::SignalTitleChanged);
    panel->OnClipPropertyChangedByEditPanel(Rotate, 45);
    ASSERT_EQ(1, title.count());
    EXPECT_EQ(BPlayerPanel::tr("Rotate：%1°").arg(45), title[0][0].toString());
    EXPECT_TRUE(title[0][1].toBool());

    panel->OnClipPropertyChangedByEditPanel(EditFrameType, 1, 4);
    EXPECT_EQ(1, panel->CurrentItemType());
    panel->OnClipPropertyChangedByEditPanel(EditFrameType, 0, 0);
    EXPECT_EQ(0, panel->CurrentItemType());
    for (BPropertyChangedType type : {TimelineStop, Scale, Position, CaptionVertex, Tailor, MaskInfo}) {
        panel->OnClipPropertyChangedByEditPanel(type, 1, 1);
        EXPECT_EQ(0, panel->CurrentItemType()) << type;
    }
    EXPECT_EQ(1, title.count());
}

class FullScreenEvents : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        previousFile = SensorsDataManager::GetInstance()->EventFile();
        SensorsDataManager::GetInstance()->SetEventFile(dir.filePath(QStringLiteral("events.jsonl")));
    }
    void TearDown() override
    {
        SensorsDataManager::GetInstance()->SetEventFile(previousFile);
        PlayerPanelTest::TearDown();
    }
    // The "is_open" values of the full-screen events in the file, in order.
    QStringList OpenValues()
    {
        SensorsDataManager::GetInstance()->Flush();
        QFile file(dir.filePath(QStringLiteral("events.jsonl")));
        QStringList values;
        if (!file.open(QIODevice::ReadOnly))
            return values;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value("event_id").toString() == QLatin1String("editor.editor.preview.full-screen-preview.click"))
                values << event.value("extended_fields").toObject().value("is_open").toString();
        }
        return values;
    }
    QTemporaryDir dir;
    QString previousFile;
};

TEST_F(FullScreenEvents, PlayingPausesOpensOnTopAndResumes)
{
    ShowPanel();
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("640x360"), 4), qma::ClipVideo));
    Click(bar->PlayButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->IsPlaying() && body->CurrentTime() > 0; }, 5000));

    panel->OnShowFullScreen();
    BPlayerPanelFullScreenWidget* full = panel->FullScreenWidget();
    ASSERT_NE(nullptr, full);
    EXPECT_TRUE(panel->IsFullScreen());
    EXPECT_TRUE(full->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(full->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    EXPECT_EQ(full->screen()->geometry().size(), full->size());
    // Playback runs on from where it was.
    const int64_t at = body->CurrentTime();
    EXPECT_TRUE(QTest::qWaitFor([&] { return body->IsPlaying() && body->CurrentTime() > at; }, 3000));

    // A second request replaces the window.
    panel->OnShowFullScreen();
    EXPECT_NE(nullptr, panel->FullScreenWidget());
    panel->OnShowNormalScreen();
    EXPECT_FALSE(panel->IsFullScreen());
    EXPECT_EQ(nullptr, panel->FullScreenWidget());
    EXPECT_EQ(QStringList({"1", "1", "0"}), OpenValues());
}

TEST_F(FullScreenEvents, LocalAudioPreviewIgnoresBoth)
{
    ShowPanel();
    AssetItemInfo audio;
    audio.itemType = assetItemTypeLocalAudio;
    emit timeline->sigPreviewState(true, &audio, 0, 3000, nullptr, 0, 3000);
    ASSERT_TRUE(panel->IsAudioPreviewing());
    EXPECT_FALSE(bar->FullScreenButton()->isEnabled());
    panel->OnShowFullScreen();
    panel->OnShowNormalScreen();
    EXPECT_EQ(nullptr, panel->FullScreenWidget());
    EXPECT_TRUE(OpenValues().isEmpty());
    emit timeline->sigPreviewState(false, nullptr, 0, 0, nullptr, 0, 0);
}

// ---------------------------------------------------------------- control bar

TEST_F(PlayerPanelTest, PortraitWithThreeSeriesAsksAndAcceptingRecordsTheBodysStep)
{
    ShowPanel();
    ASSERT_TRUE(kivotest::PlaceClip(timeline, Video(QStringLiteral("1920x1080"), 1), qma::ClipVideo));
    ASSERT_TRUE(ThreeSeriesClip());
    QSignalSpy undo(BEngineManager::Inst()->getDraftManager(), &BDraftManager::sigSaveOperator);
    QSignalSpy chosen(bar, &BPlayerPanelControlWidget::SignalAspectRatioMenuSelected);
    BAspectRatioMenu* menu = bar->AspectMenu();

    // Refused: nothing changes.
    bool asked = false;
    AnswerNextDialog(false, &asked);
    menu->Rows()[2]->trigger();  // 9x16 (portrait)
    EXPECT_TRUE(asked);
    EXPECT_EQ(0, chosen.count());
    EXPECT_EQ(0, undo.count());
    EXPECT_EQ(AspectRatio16v9, menu->CheckedValue());
    EXPECT_EQ(1, timeline->GetClipsByType(qma::ClipThreeSeries).size());

    // Accepted: 9:16 goes out as the preview's type 4, with one undo step.
    asked = false;
    AnswerNextDialog(true, &asked);
    menu->Rows()[2]->trigger();
    EXPECT_TRUE(asked);
    ASSERT_EQ(1, chosen.count());
    EXPECT_EQ(PA::PreferredAspectRatio9v16, chosen[0][0].toInt());
    EXPECT_EQ(AspectRatio9v16, menu->CheckedValue());
    EXPECT_EQ(QStringLiteral("9:16"), bar->AspectButton()->text());
    EXPECT_EQ(1, undo.count());

    // Landscape and original never ask.
    for (int row : {0, 3, 4}) {
        asked = false;
        AnswerNextDialog(true, &asked);
        menu->Rows()[row]->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(asked) << row;
    }
}

TEST_F(PlayerPanelTest, BarFollowsRatiosPreviewStateAndHover)
{
    ShowPanel();
    struct Case {
        double ratio;
        bool origin;
        PA::EPreferredAspectRatio type;
        int checked;
    };
    bar->SetAspectRatioType(PA::PreferredAspectRatio4v3);
    for (const Case& c : {Case{1.78, false, PA::PreferredAspectRatio16v9, AspectRatio16v9},
                          Case{0.5625, false, PA::PreferredAspectRatio9v16, AspectRatio9v16},
                          Case{1.7, false, PA::PreferredAspectRatioNone, AspectRatioOriginal},
                          Case{0.75, true, PA::PreferredAspectRatioOrigin, AspectRatioOriginal}}) {
        const QString before = bar->AspectButton()->text();
        bar->UpdateAspcetRatio(c.ratio, c.origin);
        EXPECT_EQ(c.type, bar->AspectType()) << c.ratio;
        EXPECT_EQ(c.checked, bar->AspectMenu()->CheckedValue()) << c.ratio;
        if (c.type == PA::PreferredAspectRatioNone)
            EXPECT_EQ(before, bar->AspectButton()->text());
    }
    EXPECT_EQ(BPlayerPanelControlWidget::tr("original"), bar->AspectButton()->text());

    bar->ChangePreviewState(true);
    EXPECT_TRUE(bar->PlayButtonShowsPlaying());
    EXPECT_TRUE(BPlayerPanelControlWidget::IconOf(bar->PlayButton()).endsWith("btn_pause_default.svg"));
    EXPECT_EQ(1, bar->PageStack()->currentIndex());
    bar->ChangePreviewState(false);
    EXPECT_EQ(0, bar->PageStack()->currentIndex());

    // Hovering a disabled full-screen button keeps its disabled picture.
    bar->UpdateFullScreenBtnStyle(true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar->FullScreenButton(), &enter);
    EXPECT_TRUE(BPlayerPanelControlWidget::IconOf(bar->FullScreenButton()).endsWith("btn_fullScreen_disable.svg"));
    bar->UpdateFullScreenBtnStyle(false);
    QApplication::sendEvent(bar->FullScreenButton(), &enter);
    EXPECT_TRUE(BPlayerPanelControlWidget::IconOf(bar->FullScreenButton()).endsWith("btn_fullScreen_hover.svg"));
    panel->grab().save(kivotest::ArtifactDir("monitor") + "/player_panel.png");
}

}  // namespace
