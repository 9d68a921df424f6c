#include "BPreviewPlayerWidget.h"

#include <QAction>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "BClip.h"
#include "BEngineManager.h"
#include "BPreviewManager.h"
#include "BPreviewResources.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CQmPreviewWidget.h"
#include "KivoLog.h"
#include "KvShortCutManager.h"
#include "KvUtils.h"
#include "KvWidgetUtils.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"
#include "ToBAssetInfo.h"

namespace {

// Length of a still image on the strip, ms.
constexpr int64_t kStillMs = 5000;

const char* const kStyleSheet =
    "#playerPreviewWidget {background: transparent;}#infoWidget {min-height: 24px;max-height: 24px;background: "
    "transparent;}#playBtn {min-width: 16px;max-width: 16px;background: transparent;}#rotateBtn {min-width: "
    "16px;max-width: 16px;background: transparent;}#speedBtn {min-width: 8px;max-width: 8px;background: "
    "transparent;}#speedIconLabel {min-width: 20px;max-width: 20px;background: "
    "url(:/res/icons/variable_speed.svg);}#curTimeLabel {min-width: 72px;max-width: 72px;font-weight: "
    "400;font-size: 12px;color: #FF6490;text-align: left;opacity : 0.0;}#totalTimeLabel {min-width: "
    "75px;max-width: 75px;font-weight: 400;font-size: 12px;color: #FFFFFF;text-align: left;opacity : "
    "0.0;}#multipleLabel {min-width: 31px;max-width: 31px;font-weight: 400;font-size: 12px;color: "
    "#9FA1B2;text-align: left;}#speedLabel {min-width: 26px;max-width: 26px;font-size: 12px;color: "
    "#FF6490;text-align: center;background: transparent;}#timelineWidget{min-height: 50px;max-height: "
    "50px;}#explainLabel {min-width: 300px;max-width: 300px;min-height: 16px;max-height: 16px;font-weight: "
    "400;font-size: 12px;color: #5C5E70;text-align: left;}#label_line {background: #9FA1B2;}";

void AddEvent(const char* event, const SensorsDataManager::Pairs& pairs)
{
    SensorsDataManager::GetInstance()->AddEvent(event, pairs, false);
}

}  // namespace

BPreviewPlayerWidget::BPreviewPlayerWidget(BPreviewBizType type, QWidget* parent) : QWidget(parent), mBizType(type)
{
    KLOG_SCOPE();
    kivo::InitPreviewResources();
    int playerHeight = 356;
    if (type == previewBizTypeShot) {
        mWidth = 420;
        mPreviewHeight = 200;
        playerHeight = 298;
    }
    setObjectName(QStringLiteral("playerPreviewWidget"));
    setFixedWidth(mWidth);
    setFixedHeight(playerHeight);
    auto* style = new ProxyStyle();
    style->setParent(this);
    setStyle(style);
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    if (BEngineManager* manager = BEngineManager::Inst()) {
        mTimeline = manager->NewTimeline();
        manager->SetCurTimeline(mTimeline);
    }
    if (!mTimeline) {
        return;  // an empty player: nothing loads, nothing plays
    }
    connect(mTimeline.data(), &BTimeline::sigCurPlayPos, this, &BPreviewPlayerWidget::NotifyPlaybackTimelinePosition);
    connect(mTimeline.data(), &BTimeline::sigPlayStoped, this, &BPreviewPlayerWidget::NotifyPlaybackStopped);
    connect(mTimeline.data(), &BTimeline::sigPlayEOF, this, &BPreviewPlayerWidget::NotifyPlaybackEOF);
    InitUi();
    InitShortcut();
}

BPreviewPlayerWidget::~BPreviewPlayerWidget()
{
    KLOG_SCOPE();
    qDebug() << "~BPreviewPlayerWidget"
             << "mPlayerPreviewWidget ~BPreviewPlayerWidget start)";
    QPointer<BTimeline> timeline = mTimeline;
    if (timeline) {
        timeline->Stop(false);
        mTimeline.clear();
    }
    delete mPreviewClip.data();
    delete mPreviewTrack.data();
    qDebug() << "~BPreviewPlayerWidget"
             << "mPlayerPreviewWidget 还原Timeline SetCurTimeline(MainTimeline)";
    if (BEngineManager* manager = BEngineManager::Inst()) {
        manager->SetCurTimeline(manager->MainTimeline());
        // The temporary timeline (its engine, canvas thread and GL context)
        // goes with the player once it is no longer current.
        if (timeline) {
            if (mPlayerPreviewWidget) {
                mPlayerPreviewWidget->SetTimeline(nullptr);
            }
            manager->DeleteTimeline(timeline);
        }
    }
    qDebug() << "~BPreviewPlayerWidget"
             << "mPlayerPreviewWidget ~BPreviewPlayerWidget end)";
}

void BPreviewPlayerWidget::InitUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("playerPreviewWidget"));
    container->setFixedWidth(mWidth);
    outer->addWidget(container);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mPlayerPreviewWidget = new CQmPreviewWidget(container);
    mPlayerPreviewWidget->SetTimeline(mTimeline);
    mPlayerPreviewWidget->setFixedSize(mWidth, mPreviewHeight);
    mPlayerPreviewWidget->SetPreviewSize(static_cast<float>(mWidth) / static_cast<float>(mPreviewHeight),
                                         mPreviewHeight);
    mPlayerPreviewWidget->SetFillMode(CQmPreviewWidget::FillModePreserveAspectFit);
    SetRoundedRectangleWidget(mPlayerPreviewWidget, 8);

    mPreviewTrack = mTimeline->InsertTrack(mTimeline->trackCount());

    auto* info = new QWidget(container);
    info->setObjectName(QStringLiteral("infoWidget"));
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(0);
    auto* timeGroup = new QHBoxLayout();
    mCurTimeLabel = new QLabel(QStringLiteral("00:00:00"), info);
    mCurTimeLabel->setObjectName(QStringLiteral("curTimeLabel"));
    auto* divider = new QLabel(info);
    divider->setObjectName(QStringLiteral("label_line"));
    divider->setFixedSize(1, 10);
    mTotalTimeLabel = new QLabel(QStringLiteral("00:00:00"), info);
    mTotalTimeLabel->setObjectName(QStringLiteral("totalTimeLabel"));
    mTotalTimeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    timeGroup->addWidget(mCurTimeLabel);
    timeGroup->addSpacing(8);
    timeGroup->addWidget(divider);
    timeGroup->addSpacing(8);
    timeGroup->addWidget(mTotalTimeLabel);
    timeGroup->addStretch();
    infoLayout->addLayout(timeGroup, 1);
    mPlayBtn = new QPushButton(info);
    mPlayBtn->setObjectName(QStringLiteral("playBtn"));
    SetPlayingLook(false);
    connect(mPlayBtn, &QPushButton::clicked, this, &BPreviewPlayerWidget::OnPlayButtonClicked);
    infoLayout->addWidget(mPlayBtn);

    mSpeedStack = new QStackedWidget(info);
    mSpeedMenu = new QMenu(this);
    for (const char* factor : {"1x", "2x", "3x"}) {
        QAction* action = mSpeedMenu->addAction(tr(factor));
        action->setData(QString::fromLatin1(factor));
        connect(action, &QAction::triggered, this, &BPreviewPlayerWidget::onSpeedActionClicked);
    }
    mSpeedPage1 = new QWidget(mSpeedStack);
    auto* page1 = new QHBoxLayout(mSpeedPage1);
    page1->setContentsMargins(0, 0, 0, 0);
    auto* speedIcon = new QLabel(mSpeedPage1);
    speedIcon->setObjectName(QStringLiteral("speedIconLabel"));
    mSpeedBtn = new QPushButton(mSpeedPage1);
    mSpeedBtn->setObjectName(QStringLiteral("speedBtn"));
    mSpeedBtn->setIcon(QIcon(QStringLiteral(":/res/icons/speed_control_arrow.svg")));
    mSpeedBtn->setIconSize(QSize(8, 8));
    page1->addWidget(speedIcon);
    page1->addWidget(mSpeedBtn);
    mSpeedPage2 = new QWidget(mSpeedStack);
    auto* page2 = new QHBoxLayout(mSpeedPage2);
    page2->setContentsMargins(0, 0, 0, 0);
    auto* multiple = new QLabel(tr("multiple:"), mSpeedPage2);
    multiple->setObjectName(QStringLiteral("multipleLabel"));
    mSpeedLabel = new QPushButton(QStringLiteral("1x"), mSpeedPage2);
    mSpeedLabel->setObjectName(QStringLiteral("speedLabel"));
    page2->addWidget(multiple);
    page2->addSpacing(4);
    page2->addWidget(mSpeedLabel);
    for (QPushButton* button : {mSpeedBtn, mSpeedLabel}) {
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this,
                [this, button] { mSpeedMenu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    }
    mSpeedStack->addWidget(mSpeedPage1);
    mSpeedStack->addWidget(mSpeedPage2);
    mSpeedStack->setCurrentWidget(mSpeedPage1);
    mTimeline->ChangeSpeed(1.0);
    auto* speedGroup = new QHBoxLayout();
    speedGroup->addStretch();
    if (mBizType == previewBizTypeMaterial) {
        speedGroup->addWidget(mSpeedStack);
    } else {
        mSpeedStack->hide();
    }
    infoLayout->addLayout(speedGroup, 1);

    auto* explain =
        new QLabel(tr("The clips in the player below can be directly dragged into the storyline splitter"), container);
    explain->setObjectName(QStringLiteral("explainLabel"));
    mTimelineWidget = new QWidget(container);
    mTimelineWidget->setObjectName(QStringLiteral("timelineWidget"));
    mTimelineWidget->setFixedSize(mWidth, 50);

    layout->addWidget(mPlayerPreviewWidget);
    layout->addSpacing(8);
    layout->addWidget(info);
    layout->addSpacing(16);
    if (mBizType == previewBizTypeMaterial) {
        layout->addWidget(explain);
        layout->addSpacing(12);
    } else {
        explain->hide();
    }
    layout->addWidget(mTimelineWidget);
}

void BPreviewPlayerWidget::InitShortcut()
{
    for (QShortcut* shortcut : KvShortCutManager::Instance()->CreateShortcuts(KvShortCutManager::PlayAndPause, this,
                                                                              Qt::ApplicationShortcut)) {
        connect(shortcut, &QShortcut::activated, this, &BPreviewPlayerWidget::OnPlayBtn);
    }
}

const char* BPreviewPlayerWidget::OpenFrom(bool playEvent) const
{
    switch (mBizType) {
    case previewBizTypeMaterial: return "1";
    case previewBizTypeShot: return "2";
    case previewBizTypeReplace: return playEvent ? "3" : "2";
    }
    return "1";
}

AssetItemInfo BPreviewPlayerWidget::GetItemInfo(const QString& path, AssetItemType type)
{
    AssetItemInfo info;
    if (path.isEmpty()) {
        return info;
    }
    info.itemType = type;
    info.srcPath = path;
    const QString name = QFileInfo(path).fileName();
    info.itemName = name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    info.displayName = dot >= 0 ? name.left(dot) : QString();
    qma::QmMediaInfo media;
    if (BEngineManager* manager = BEngineManager::Inst()) {
        if (manager->GetMediaInfo(path, media)) {
            info.duration = media.llDuration;
        }
    }
    // An animated GIF plays for its own length, whatever the case of its
    // extension; any other still lasts 5 s or the locked span.
    if (type == assetItemTypeLocalImage && !path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        info.duration = mDurationLock ? (mTrimOut - mTrimIn) / 1000 : kStillMs;
    }
    return info;
}

bool BPreviewPlayerWidget::LoadPreviewTimeLine()
{
    if (mSrcPath.isEmpty() || !mTimeline || !mPreviewTrack) {
        return false;
    }
    delete mPreviewClip.data();
    mPlayerPreviewWidget->SetPreviewSize(static_cast<float>(mWidth) / static_cast<float>(mPreviewHeight),
                                         mPreviewHeight);
    const AssetItemInfo info = GetItemInfo(mSrcPath, mAssetItemType);
    BAssetInfo asset;
    ToBAssetInfo(&info, asset);
    mDuration = info.duration * 1000;
    if (mTrimOut == -1) {
        mTrimOut = mDuration;
    }
    mClipSelectedDuration = mTrimOut - mTrimIn;
    qDebug() << "LoadPreviewTimeLine"
             << "mTrimIn" << mTrimIn << "mTrimOut" << mTrimOut << "mDuration" << mDuration << "mSrcPath" << mSrcPath;
    QPointer<BClip> clip = mPreviewTrack->InsertClip(asset, 0);
    if (clip) {
        mPreviewClip = clip;
    }
    return !mPreviewClip.isNull();
}

void BPreviewPlayerWidget::setDataInit()
{
    if (!mTimeline) {
        return;
    }
    mTimeline->Stop(false);
    mCurrentPos = mTrimIn;
    mTimeline->Seek(mTrimIn / 1000);
    mIsPlaying = false;
    SetPlayingLook(false);
    mCurTimeLabel->setText(utils::FormatUsToString(mTrimIn));
    mTotalTimeLabel->setText(utils::FormatUsToString(mDuration));

    if (!mClipWidget) {
        mTrackWidget = new BPreviewTrackWidget(mTimelineWidget);
        mClipWidget = new KvPreviewClipWidget();
        mTrackWidget->addClipWidget(mClipWidget, false);
        mClipWidget->show();
        mTrackWidget->setFixedHeight(50);
        mTrackWidget->setFixedWidth(mWidth);
        mTrackWidget->show();
        mNeedle = new BPreviewNeedleWidget(mClipWidget);
        connect(mClipWidget, &KvPreviewClipWidget::sigSelectRangeChanged, this,
                &BPreviewPlayerWidget::OnSelectRangeChanged);
        connect(mClipWidget, &KvPreviewClipWidget::sigImgThumbnailChanged, this,
                &BPreviewPlayerWidget::OnImgThumbnailChanged);
        connect(mNeedle, &BPreviewNeedleWidget::sigNeedlePositionChanged, this,
                &BPreviewPlayerWidget::OnNeedlePositionChanged);
        connect(mNeedle, &BPreviewNeedleWidget::sigPlayStateRecover, this, &BPreviewPlayerWidget::OnNeedleReleased,
                Qt::QueuedConnection);
    }
    mNeedle->hide();
    mClipWidget->setFixedSize(mWidth, 50);
    mClipWidget->mWidgetWidth = mWidth;
    mClipWidget->mAssetItemType = mAssetItemType;
    mClipWidget->mFilePath = mCoverPath.isEmpty() ? mSrcPath : mCoverPath;
    mClipWidget->mDuration = mDuration;
    mClipWidget->mTrimIn = mTrimIn;
    mClipWidget->mTrimOut = mTrimOut;
    mClipWidget->mDurationLock = mDurationLock;
    BPreviewHandWidget* hand = mClipWidget->handWidget();
    hand->setMaterialSource(mMaterialSource);
    hand->setAssetItemType(mAssetItemType);
    hand->setDuration(mDuration);
    hand->setDisplayName(mDisplayName);
    qDebug() << "setDataInit"
             << "mTrimIn" << mTrimIn << "mTrimOut" << mTrimOut << "mDuration" << mDuration << "mClipSelectedDuration"
             << mClipSelectedDuration;
    QImage frame;
    if (mTimeline->GetImage(0, 1280, 720, frame)) {
        hand->setCurThumbnail(frame);
    }
    mClipWidget->setInit();
    AddEvent("editor.story.preview.0.show", {{"open_from", mBizType == previewBizTypeMaterial ? "1" : "2"}});
}

void BPreviewPlayerWidget::SetTimeLineStop()
{
    if (mTimeline) {
        mTimeline->Stop(false);
    }
}

// ---------------------------------------------------------------- playback

void BPreviewPlayerWidget::SetPlayingLook(bool playing)
{
    mPlayBtn->setIcon(
        QIcon(playing ? QStringLiteral(":/res/icons/story_pause.svg") : QStringLiteral(":/res/icons/stroy_play.svg")));
    mPlayBtn->setProperty("playing", playing);
}

void BPreviewPlayerWidget::OnPlayButtonClicked()
{
    AddEvent("editor.story.preview.play.click",
             {{"action_type", mIsPlaying ? "2" : "1"}, {"open_from", OpenFrom(true)}});
    if (mBizType == previewBizTypeShot && !mIsPlaying) {
        SensorsDataManager::GetInstance()->AddEvent("editor.story.editor.detail-play.click", false);
    }
    OnPlayBtn();
}

void BPreviewPlayerWidget::PlayFromCurrent()
{
    if (mCurrentPos >= mTrimOut) {
        mCurrentPos = mTrimIn;
    }
    mTimeline->Play(mCurrentPos / 1000, -1);
}

void BPreviewPlayerWidget::OnPlayBtn()
{
    if (mDuration <= 0 || !mTimeline) {
        return;
    }
    if (mIsPlaying) {
        mIsPlaying = false;
        mTimeline->Stop(false);
        if (mNeedle) {
            mNeedle->hide();
        }
        SetPlayingLook(false);
        return;
    }
    mIsPlaying = true;
    PlayFromCurrent();
    SetPlayingLook(true);
}

void BPreviewPlayerWidget::onSpeedActionClicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!mTimeline || !action) {
        return;
    }
    mSpeedStack->setCurrentWidget(mSpeedPage2);
    const QString data = action->data().toString();
    double factor = 1.0;
    if (data == QLatin1String("2x")) {
        factor = 2.0;
    } else if (data == QLatin1String("3x")) {
        factor = 3.0;
    }
    OnPlayBtn();
    mSpeedLabel->setText(data);
    mTimeline->ChangeSpeed(factor);
    OnPlayBtn();
    AddEvent("editor.story.preview.multi.click", {{"times", QString("%1").arg(factor).toStdString()}});
}

void BPreviewPlayerWidget::NotifyPlaybackTimelinePosition(long long position)
{
    if (!mTimeline) {
        return;
    }
    const int64_t t = static_cast<int64_t>(position) * 1000;
    if (t >= mTrimOut) {
        mTimeline->Stop(false);
        NotifyPlaybackEOF();
        return;
    }
    mCurrentPos = t;
    mCurTimeLabel->setText(utils::FormatUsToString(t));
    UpdateNeedlePosByTime(t, true);
}

void BPreviewPlayerWidget::NotifyPlaybackStopped() { qDebug() << "NotifyPlaybackStopped"; }

void BPreviewPlayerWidget::NotifyPlaybackEOF()
{
    UpdateNeedlePosByTime(mTrimOut, true);
    mIsPlaying = false;
    SetPlayingLook(false);
    mCurTimeLabel->setText(utils::FormatUsToString(mTrimIn));
    mCurrentPos = mTrimIn;
    SeekToUs(mTrimIn);
    if (mNeedle) {
        mNeedle->hide();
    }
}

void BPreviewPlayerWidget::SeekToUs(int64_t time)
{
    if (mTimeline) {
        mTimeline->Seek((time == mDuration ? time - 1 : time) / 1000);
    }
}

// ---------------------------------------------------------------- strip reports

void BPreviewPlayerWidget::OnSelectRangeChanged(int needleX, int startX, int endX, int totalWidth,
                                                const BPreviewOperation& operation)
{
    if (!mTimeline) {
        return;
    }
    qDebug() << "OnSelectRangeChanged"
             << "needleX=" << needleX << ",startX=" << startX << ",endX=" << endX << ",totalWidth=" << totalWidth
             << ",operation=" << operation;
    const double scale = BPreviewManager::getInstance()->pixPerMsec();
    const int64_t t = std::llround(needleX / scale);
    switch (operation) {
    case previewOperationSeek: mCurrentPos = t; break;
    case previewOperationInMoving:
    case previewOperationInReleased:
        mTrimIn = t;
        mCurrentPos = t;
        emit PreviewClipTimeChanged();
        break;
    case previewOperationOutMoving:
    case previewOperationOutReleased:
        mTrimOut = t;
        emit PreviewClipTimeChanged();
        break;
    case previewOperationRangeChanged:
    case static_cast<BPreviewOperation>(6):
        mCurrentPos = t;
        mTrimIn = std::llround(startX / scale);
        mTrimOut = std::llround(endX / scale);
        if (mTrimOut > mDuration) {
            mTrimIn += mDuration - mTrimOut;
            mTrimOut = mDuration;
        }
        emit PreviewClipTimeChanged();
        break;
    default: break;
    }
    qDebug() << "OnSelectRangeChanged"
             << "mCurrentPos=" << mCurrentPos << ",mTrimIn=" << mTrimIn << ",mTrimOut=" << mTrimOut
             << ",mClipTotalDuration=" << mDuration;
    SeekToUs(t);
    UpdateNeedlePosByTime(t, operation == previewOperationSeek);
    mCurTimeLabel->setText(utils::FormatUsToString(t));
    if (mIsPlaying && (operation == previewOperationSeek || operation == previewOperationInReleased ||
                       operation == previewOperationOutReleased || operation == previewOperationRangeChanged)) {
        PlayFromCurrent();
    }
    if ((operation == previewOperationInReleased || operation == previewOperationOutReleased) &&
        mBizType == previewBizTypeShot && !mIsPlaying) {
        SensorsDataManager::GetInstance()->AddEvent("editor.story.editor.detail-trim.click", false);
    }
}

void BPreviewPlayerWidget::OnNeedlePositionChanged(int needleX, int, int, const BPreviewOperation&)
{
    if (!mTimeline) {
        return;
    }
    const int64_t t = std::llround(needleX / BPreviewManager::getInstance()->pixPerMsec());
    mCurrentPos = t;
    SeekToUs(t);
    UpdateNeedlePosByTime(t, true);
    mCurTimeLabel->setText(utils::FormatUsToString(t));
}

void BPreviewPlayerWidget::OnNeedleReleased()
{
    if (!mTimeline) {
        return;
    }
    if (mPlayBtn->property("playing").toBool()) {
        PlayFromCurrent();
        mIsPlaying = true;
    } else {
        mTimeline->Stop(false);
        mIsPlaying = false;
        if (mNeedle) {
            mNeedle->hide();
        }
    }
}

void BPreviewPlayerWidget::UpdateNeedlePosByTime(int64_t time, bool show)
{
    if (!mNeedle) {
        return;
    }
    if (!show) {
        mNeedle->hide();
        return;
    }
    const double scale = BPreviewManager::getInstance()->pixPerMsec();
    int x = static_cast<int>(std::llround(scale * time)) + 4;
    if (mDurationLock && mAssetItemType != assetItemTypeLocalImage && mAssetItemType != assetItemTypeImageMaterial) {
        const int64_t f = std::llround(scale * (time - mTrimIn));
        x = static_cast<int>(0.25 * mWidth + std::min<int64_t>(f, static_cast<int64_t>(0.5 * mWidth)));
    }
    mNeedle->move(x, 0);
}

void BPreviewPlayerWidget::OnImgThumbnailChanged(const int& posx)
{
    if (!mTimeline || !mClipWidget) {
        return;
    }
    const int64_t us = std::llround(posx / BPreviewManager::getInstance()->pixPerMsec());
    QImage frame;
    if (mTimeline->GetImage(us / 1000, 1280, 720, frame)) {
        mClipWidget->handWidget()->setCurThumbnail(frame);
    }
}

void BPreviewPlayerWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}
