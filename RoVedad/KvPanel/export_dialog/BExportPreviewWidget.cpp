#include "BExportPreviewWidget.h"

#include "BAssetInfo.h"
#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BExportPreviewFullScreenWidget.h"
#include "BExportReleaseDialog.h"
#include "BTimeline.h"
#include "BTrack.h"
#include "CQmPreviewWidget.h"
#include "ExportOptions.h"
#include "KivoLog.h"
#include "KvWidgetResources.h"
#include "KvWidgetUtils.h"
#include "ToBAssetInfo.h"
#include "base-widgets/ToolTips.h"
#include "crash_report_manager.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

const char* const kTimeLabelSheet =
    "QLabel{background:rgba(21,22,32,0.5);border-radius:4px;font-size:12px;color:#FFFFFF;font-weight:400;"
    "letter-spacing:0px;}";

constexpr double kFrameMs = 1000.0 / 30.0;
constexpr int kPaneWidth = 250;
constexpr int kPaneHeight = 156;
constexpr qint64 kHourMs = 3600000;

void reportTimelineState(int state)
{
    kivo::BCrashReportInfoManager::Inst()->UpdateReportTimelineState(state, kivo::BReportFileInfo());
}

}  // namespace

BExportPreviewWidget::BExportPreviewWidget(const QString& worksFolder, const QString& videoPath,
                                           const QImage& coverImage, bool fromStartPage, QWidget* parent)
    : QWidget(parent), m_fromStartPage(fromStartPage)
{
    if (BEngineManager* engine = BEngineManager::Inst())
        m_timeline = engine->MainTimeline();
    InitForm();
    installEventFilter(this);
    setAttribute(Qt::WA_Hover);
    m_videoPath = videoPath;
    m_aspect = 1.6025641f;
    if (m_fromStartPage) {
        m_coverPath = worksFolder + QStringLiteral("/cover.jpg");
        m_videoReady = true;
        InitPreviewModeFromStartPage(videoPath, m_coverPath);
        if (m_timeline)
            connect(m_timeline.data(), &BTimeline::sigStateChanged, this,
                    &BExportPreviewWidget::OnTimelineStateChanged);
    } else {
        m_coverImage = coverImage;
        if (m_timeline)
            m_timeline->GetPreviewSize(m_mainPreviewRatio, m_mainPreviewHeight);
        m_aspect = m_mainPreviewRatio;
        SetPreviewVideoMode();
    }
    m_preview->PostPreviewSize(m_aspect, kPaneHeight);
    m_preview->SetFillMode(CQmPreviewWidget::FillModePreserveAspectFit);
    if (m_timeline) {
        m_savedSpeed = static_cast<float>(m_timeline->CurSpeed());
        m_savedSeekPos = m_timeline->GetCurSeekPos();
    }
}

BExportPreviewWidget::~BExportPreviewWidget()
{
    // The clip goes in any case; a track 1 that was there before stays.
    if (m_clip)
        delete m_clip.data();
    if (m_trackCreated && m_track)
        delete m_track.data();
    if (m_timeline)
        m_timeline->ChangeSpeed(m_savedSpeed);
}

void BExportPreviewWidget::InitForm()
{
    setFixedSize(kPaneWidth, kPaneHeight);
    setStyleSheet(
        QStringLiteral("border-top-left-radius:6px;border-top-right-radius:6px;background:#000000;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setStyleSheet(QStringLiteral("background-color:rgb(0, 0, 0);"));
    layout->addWidget(inner);

    m_preview = new CQmPreviewWidget(inner);
    m_preview->SetTimeline(m_timeline);
    m_preview->setGeometry(0, 0, kPaneWidth, kPaneHeight);
    m_coverLabel = new QLabel(inner);
    m_coverLabel->setObjectName(QStringLiteral("releasePreview"));
    m_coverLabel->setGeometry(0, 0, kPaneWidth, kPaneHeight);
    m_coverLabel->setAlignment(Qt::AlignCenter);
    m_coverLabel->setStyleSheet(QStringLiteral("border-top-left-radius:6px;border-top-right-radius:6px;"));

    m_playBtn = new QPushButton(this);
    m_playBtn->setObjectName(QStringLiteral("exportPreviewPlay"));
    m_playBtn->setGeometry(106, 51, 40, 40);
    m_playBtn->setFlat(true);
    m_playBtn->setStyleSheet(QStringLiteral("background-color:transparent"));
    m_playBtn->setIcon(QIcon(QStringLiteral(":/res/svg/export/export_preview_pause.svg")));
    m_playBtn->setIconSize(QSize(40, 40));

    m_fullScreenBtn = new QPushButton(this);
    m_fullScreenBtn->setObjectName(QStringLiteral("exportPreviewFullScreen"));
    m_fullScreenBtn->setGeometry(226, 117, 16, 16);
    m_fullScreenBtn->setFlat(true);
    m_fullScreenBtn->setStyleSheet(QStringLiteral("background-color:transparent"));
    m_fullScreenBtn->setIcon(QIcon(QStringLiteral(":/res/svg/export/export_preview_fullscreen.svg")));
    m_fullScreenBtn->setIconSize(QSize(16, 16));
    new ToolTips(m_fullScreenBtn);
    m_fullScreenBtn->setToolTip(tr("Adjustable video progress after full screen"));

    m_timeLabel = new QLabel(QStringLiteral("00:00"), this);
    m_timeLabel->setGeometry(204, 8, 38, 16);
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel->setStyleSheet(QString::fromUtf8(kTimeLabelSheet));

    connect(m_fullScreenBtn, &QPushButton::clicked, this, &BExportPreviewWidget::OnFullScreenBtnClicked);
    connect(m_playBtn, &QPushButton::clicked, this, &BExportPreviewWidget::OnPlayBtnClicked);
    if (BTimeline* timeline = m_timeline.data()) {
        connect(timeline, &BTimeline::sigCurPlayPos, this, &BExportPreviewWidget::OnCurrentTimeChangedByTimeline);
        connect(timeline, &BTimeline::sigCurPos, this, &BExportPreviewWidget::OnCurrentTimeChangedByTimeline);
        connect(timeline, &BTimeline::sigPlayStoped, this, &BExportPreviewWidget::OnPlayStopedByTimeline);
        connect(timeline, &BTimeline::sigPlayEOF, this, &BExportPreviewWidget::OnPlayFinishedByTimeline);
        connect(timeline, &BTimeline::sigCurPlayPos, this, &BExportPreviewWidget::OnPlayingByTimeline);
    }
}

AssetItemInfo BExportPreviewWidget::GetItemInfo(const QString& path)
{
    AssetItemInfo item;
    if (path.isEmpty())
        return item;
    item.srcPath = path;
    const QString fileName = path.section(QLatin1Char('/'), -1);
    item.displayName = fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    item.itemName = dot < 0 ? QString() : fileName.left(dot);
    qma::QmMediaInfo probe;
    const bool probed = BEngineManager::Inst() && BEngineManager::Inst()->GetMediaInfo(path, probe);
    kivo::InitWidgetResources();  // the audio and missing-file covers are the media bin's pictures
    const QPixmap music(QStringLiteral(":/res/svg/browser/icon_loacalasset_music.svg"));
    switch (JudgeMediaType(path)) {
    case 3:
        item.itemType = AssetItemType(6);
        item.coverPixmap = QPixmap(path).scaledToHeight(75, Qt::SmoothTransformation);
        break;
    case 2:
        item.itemType = AssetItemType(5);
        item.coverPixmap = music.isNull() ? music : music.scaledToWidth(120, Qt::SmoothTransformation);
        break;
    case 1:
        if (probed && probe.nVideoStreams > 0) {
            item.itemType = AssetItemType(4);
        } else {
            item.itemType = AssetItemType(5);
            item.coverPixmap = music.isNull() ? music : music.scaledToWidth(120, Qt::SmoothTransformation);
        }
        break;
    default:
        return item;
    }
    if (probed)
        item.duration = probe.llDuration;
    if (item.itemType == AssetItemType(6))
        item.duration = 5000;
    item.durationText = exportoptions::ClockText(item.duration / 1000);
    if (!QFileInfo::exists(path)) {
        item.isMissing = true;
        const QPixmap placeholder(QStringLiteral(":/res/images/common/default_missing.png"));
        item.coverPixmap = placeholder.isNull() ? placeholder : placeholder.scaledToHeight(80);
    }
    return item;
}

void BExportPreviewWidget::InitPreviewModeFromStartPage(const QString& videoPath, const QString& coverPath)
{
    qDebug() << "change to preview export video " << videoPath;
    KLOG_INFO("vidoe file path:{}, cover file path:{}", videoPath.toStdString(), coverPath.toStdString());
    m_videoPath = videoPath;
    const AssetItemInfo item = GetItemInfo(videoPath);
    BAssetInfo asset;
    ToBAssetInfo(&item, asset);
    if (m_timeline) {
        if (m_clip) {
            delete m_clip.data();
            m_clip = nullptr;
        }
        m_track = dynamic_cast<BTrack*>(m_timeline->Track(1));
        if (!m_track) {
            m_trackCreated = true;
            m_track = m_timeline->InsertTrack(1);
        }
        if (m_track)
            m_clip = m_track->InsertClip(asset, 0);
    }
    if (!coverPath.isEmpty()) {
        SetPreviewCoverMode(coverPath);
        UpdateCurrentTime();
    } else {
        SetPreviewVideoMode();
    }
}

QString BExportPreviewWidget::timeFormat()
{
    if (m_timeline)
        m_duration = m_timeline->GetDuration();
    if (m_duration < kHourMs) {
        m_timeLabel->setGeometry(204, 8, 38, 16);
        return QStringLiteral("mm:ss");
    }
    m_timeLabel->setGeometry(182, 8, 60, 16);
    return QStringLiteral("hh:mm:ss");
}

namespace {
// A time in the pane's format; hours go on past 24 (QTime would give "").
QString clock(qint64 ms, const QString& format)
{
    const QString text = exportoptions::ClockText(std::max<qint64>(ms, 0) / 1000);
    return format == QLatin1String("mm:ss") ? text.mid(text.size() - 5) : text;
}
}  // namespace

void BExportPreviewWidget::SetPreviewVideoMode()
{
    if (m_videoReady) {
        if (!m_coverPage) {
            m_preview->show();
            m_coverLabel->hide();
            m_videoShown = true;
        } else {
            m_coverLabel->show();
            m_preview->hide();
        }
        m_playBtn->setVisible(!m_playing);
        m_timeLabel->show();
    } else {
        m_coverLabel->show();
        m_preview->hide();
        m_playBtn->hide();
        m_timeLabel->hide();
        m_fullScreenBtn->hide();
    }
    const QString format = timeFormat();
    KLOG_INFO("duration:{}", clock(m_duration, format).toStdString());
    m_timeLabel->setText(clock(m_duration, format));
}

void BExportPreviewWidget::UpdateCurrentTime()
{
    const QString format = timeFormat();
    m_timeLabel->setText(clock(m_position != 0 || m_playing ? m_position : m_duration, format));
    if (m_fullScreenWidget) {
        m_fullScreenWidget->UpdateLabelTime(m_position, m_duration);
        m_fullScreenWidget->ChangePlayBtnStatus(m_playing);
    }
}

QImage BExportPreviewWidget::fitted(const QImage& image) const
{
    if (image.isNull())
        return image;
    const QSize box = AdaptingSize(QSize(kPaneWidth, kPaneHeight), image.size());
    const qreal dpr = devicePixelRatioF();
    QImage scaled = image.scaled(int(box.width() * dpr), int(box.height() * dpr), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

void BExportPreviewWidget::showCoverPicture(const QImage& picture)
{
    m_coverLabel->setPixmap(QPixmap::fromImage(picture));
    m_coverLabel->setAlignment(Qt::AlignCenter);
    m_coverLabel->show();
    m_preview->hide();
    m_videoShown = false;
}

void BExportPreviewWidget::SetPreviewCoverMode(const QString& coverPath)
{
    const bool controls = (m_coverPage || m_fromStartPage) && m_videoReady;
    m_playBtn->setVisible(controls && !m_playing);
    m_timeLabel->setVisible(controls);
    m_fullScreenBtn->hide();
    m_coverPath = coverPath;
    if (coverPath.isEmpty()) {
        qDebug() << "preview cover image  error......";
        return;
    }
    qDebug() << "change to preview cover image " << coverPath;
    const QString suffix = QFileInfo(coverPath).suffix();
    QImage picture;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("png") || suffix == QLatin1String("jpeg")) {
        picture = fitted(QImage(coverPath));
    } else if (BEngineManager::Inst()) {
        BEngineManager::Inst()->GetFirstFrame(coverPath, kPaneWidth, kPaneHeight, picture);
        picture = picture.copy();
    }
    showCoverPicture(picture);
}

void BExportPreviewWidget::PreviewCoverImage()
{
    QImage picture = fitted(m_coverImage);
    if (m_coverImage.isNull() && BEngineManager::Inst())
        BEngineManager::Inst()->GetFirstFrame(m_coverPath, kPaneWidth, kPaneHeight, picture);
    showCoverPicture(picture);
}

void BExportPreviewWidget::OnPlayBtnClicked()
{
    if (!m_videoReady)
        return;
    m_videoShown = true;
    m_coverLabel->hide();
    m_preview->show();
    m_timeLabel->show();
    if (!m_timeline)
        return;
    m_playing = !m_playing;
    m_duration = m_timeline->GetDuration();
    if (m_duration <= 0) {
        m_playing = false;
        return;
    }
    if (m_position >= m_duration)
        m_position = 0;
    if (m_playing) {
        m_timeline->Play(m_position, m_duration);
        reportTimelineState(4);
    } else {
        m_timeline->Stop(false);
    }
    UpdateCurrentTime();
    m_playBtn->setVisible(!m_playing);
}

void BExportPreviewWidget::OnCurrentTimeChangedByTimeline(qint64 ms)
{
    m_position = ms < m_duration ? ms : 0;
    UpdateCurrentTime();
}

void BExportPreviewWidget::OnPlayStopedByTimeline()
{
    if (!m_videoReady)
        return;
    if (m_timeline)
        m_duration = m_timeline->GetDuration();
    m_playing = false;
    m_playBtn->show();
    UpdateCurrentTime();
}

void BExportPreviewWidget::OnPlayFinishedByTimeline()
{
    m_playing = false;
    m_playBtn->show();
    if (m_timeline) {
        m_duration = m_timeline->GetDuration();
        m_position = 0;
        m_timeline->SetCurPos(0, true);
    }
    UpdateCurrentTime();
}

void BExportPreviewWidget::OnPlayingByTimeline()
{
    if (!BEngineManager::IsCurrentTimelineUseable() || !m_timeline)
        return;
    const qma::QmTimelineState state = m_timeline->CurState();
    if (state == qma::Playing) {
        m_playing = true;
        m_videoShown = true;
        m_coverLabel->hide();
        m_preview->show();
        m_timeLabel->show();
    } else if (state == qma::Edit) {
        m_playing = false;
    }
    m_playBtn->setVisible(!m_playing);
}

void BExportPreviewWidget::OnTimelineStateChanged(qma::QmTimelineState state)
{
    int bit = 0x01;
    switch (state) {
    case qma::Edit:
        bit = 0x02;
        break;
    case qma::Playing:
        bit = 0x04;
        break;
    case qma::Paused:
        bit = 0x08;
        break;
    case qma::Previewing:
        bit = 0x10;
        break;
    case qma::Making:
        bit = 0x20;
        break;
    default:
        break;
    }
    reportTimelineState(0x40 | bit);
}

void BExportPreviewWidget::stepFrame(int direction)
{
    if (!m_timeline || !m_videoShown || !m_videoReady)
        return;
    m_position = static_cast<qint64>(double(m_position) + direction * kFrameMs);
    if (m_position < 0)
        m_position = 0;
    m_timeline->Stop(false);
    m_timeline->SetCurPos(double(m_position), true);
    UpdateCurrentTime();
    if (m_fullScreenWidget)
        m_fullScreenWidget->RestartPlayWidgetControlTimer();
}

void BExportPreviewWidget::SeekLastTime() { stepFrame(-1); }
void BExportPreviewWidget::SeekNextTime() { stepFrame(1); }

void BExportPreviewWidget::OnFullScreenBtnClicked()
{
    if (!m_videoReady)
        return;
    m_fullScreen = true;
    if (!m_fullScreenWidget) {
        m_fullScreenWidget = new BExportPreviewFullScreenWidget(this);
        m_fullScreenWidget->UpdateAspectRatio(m_aspect);
        connect(m_fullScreenWidget, &BExportPreviewFullScreenWidget::sigNormalBtnClicked, this,
                &BExportPreviewWidget::OnNormalBtnClicked);
        connect(m_fullScreenWidget, &BExportPreviewFullScreenWidget::sigPlayBtnClicked, this,
                &BExportPreviewWidget::OnPlayBtnClicked);
        connect(m_fullScreenWidget, &BExportPreviewFullScreenWidget::sigPreviousFrame, this,
                &BExportPreviewWidget::SeekLastTime);
        connect(m_fullScreenWidget, &BExportPreviewFullScreenWidget::sigNextFrame, this,
                &BExportPreviewWidget::SeekNextTime);
    }
    m_fullScreenWidget->move(0, 0);
    m_fullScreenWidget->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a window manager maximising moves nothing: the window gets the
    // screen's area as well.
    if (QScreen* screen = window()->screen())
        m_fullScreenWidget->setGeometry(screen->availableGeometry());
    m_fullScreenWidget->showMaximized();
    m_fullScreenWidget->RestartPlayWidgetControlTimer();
    UpdateCurrentTime();
    m_playBtn->hide();
    m_fullScreenBtn->hide();
    m_timeLabel->hide();
    if (BEngineManager::IsCurrentTimelineUseable()) {
        QPointer<BTimeline> current = BEngineManager::Inst()->CurTimeline();
        if (current->CurState() == qma::Edit)
            current->Seek(current->CurSeekPos());
    }
}

void BExportPreviewWidget::OnNormalBtnClicked()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    // Deleted later: this may run from one of the window's own signals.
    m_fullScreenWidget->hide();
    m_fullScreenWidget->deleteLater();
    m_fullScreenWidget = nullptr;
    if (m_playing) {
        m_playBtn->hide();
    } else {
        m_playBtn->show();
        if (QPointer<BTimeline> timeline = m_preview->Timeline())
            timeline->RequestNewTexture();
    }
    m_timeLabel->show();
    UpdateCurrentTime();
    float ratio = 0;
    int height = 0;
    m_preview->GetPreviewSize(ratio, height);
    if (m_timeline) {
        KLOG_INFO("export preview normal btn event, set preview size, ratio:{}, height: {}", ratio, height);
        m_timeline->PostPreviewSize(ratio, height);
    }
}

void BExportPreviewWidget::OnExportingStatusChanged(bool exporting)
{
    if (exporting) {
        KLOG_INFO("export preview is exporting, update preview size ratio:{}, height: {}", m_mainPreviewRatio,
                  m_mainPreviewHeight);
        m_preview->PostPreviewSize(m_mainPreviewRatio, m_mainPreviewHeight);
        m_videoReady = false;
        PreviewCoverImage();
        return;
    }
    KLOG_INFO("export preview export finished, update preview size ratio:{}", m_aspect);
    m_preview->PostPreviewSize(m_aspect, kPaneHeight);
    m_videoReady = true;
    if (!m_coverPage && m_timeline)
        m_timeline->SetCurPos(0, true);
    SetPreviewVideoMode();
}

void BExportPreviewWidget::ReadyToCoverPage()
{
    m_coverPage = true;
    if (m_timeline && (m_timeline->CurState() == qma::Previewing || m_timeline->CurState() == qma::Playing))
        m_timeline->Stop(false);
}

void BExportPreviewWidget::ReadyToMainEditPage()
{
    if (m_timeline) {
        m_timeline->Stop(false);
        m_timeline->ChangeSpeed(m_savedSpeed);
        m_timeline->SetCurPos(double(m_savedSeekPos), true);
        m_timeline->Seek(m_savedSeekPos);
    }
    if (m_fromStartPage)
        return;
    KLOG_INFO("export preview to main page, update preview size ratio:{}, height: {}", m_mainPreviewRatio,
              m_mainPreviewHeight);
    m_preview->PostPreviewSize(m_mainPreviewRatio, m_mainPreviewHeight);
    BExportReleaseDialog::ResetThreeTrips();
    if (BEngineManager* engine = BEngineManager::Inst(); engine && engine->getDraftManager())
        emit engine->getDraftManager()->sigMakeTimeLineWidgetSaveDraftFile(true);
}

bool BExportPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && m_videoReady && !m_fullScreen) {
        if (m_videoShown && event->type() == QEvent::HoverEnter) {
            m_fullScreenBtn->show();
            return true;
        }
        if (m_videoShown && event->type() == QEvent::HoverLeave) {
            m_fullScreenBtn->hide();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            const QPoint at(int(std::floor(press->localPos().x() + 0.5)), int(std::floor(press->localPos().y() + 0.5)));
            if (press->button() == Qt::LeftButton && !m_fullScreenBtn->geometry().contains(at))
                OnPlayBtnClicked();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BExportPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    float ratio = 0;
    int h = 0;
    m_preview->GetPreviewSize(ratio, h);
    const float w = float(h) * m_aspect;
    const int left = int((float(width()) - w) * 0.5f);
    m_preview->setGeometry(left, 0, int(w), h);
}
