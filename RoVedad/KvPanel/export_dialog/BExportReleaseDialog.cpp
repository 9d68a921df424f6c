#include "BExportReleaseDialog.h"

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BExportBannerWidget.h"
#include "BExportPreviewWidget.h"
#include "BExportProgressWidget.h"
#include "BExportStandIns.h"
#include "CKvReminderWidget.h"
#include "ExportResources.h"
#include "ExportWindowGlue.h"
#include "KivoLog.h"
#include "KvShortCutManager.h"
#include "KvStartup.h"
#include "KvWidgetUtils.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "WorksIndexFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QtConcurrent>
#include <QVBoxLayout>

namespace {

QString currentDraftId()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine && engine->getDraftManager() ? engine->getDraftManager()->uid() : QString();
}

// The opacity an overlay clip had before the export hid it.
const char* const kHiddenOpacity = BClip::kOpacityBeforeExport;

QList<QPointer<BClip>> overlayClips()
{
    QList<QPointer<BClip>> clips;
    if (!BEngineManager::IsCurrentTimelineUseable())
        return clips;
    for (const QPointer<BClip>& clip : BEngineManager::Inst()->CurTimeline()->GetClipsByType(qma::ClipThreeSeries))
        if (clip && clip->GetClipType() == qma::ClipThreeSeries)
            clips.append(clip);
    return clips;
}

}  // namespace

void BExportReleaseDialog::HideThreeTrips()
{
    for (const QPointer<BClip>& clip : overlayClips()) {
        if (!clip->property(kHiddenOpacity).isValid()) {
            int opacity = 100;
            long long at = 0;
            if (clip->GetMediaParam(qma::MediaParam::Opacity, &opacity, &at, nullptr) != 0)
                opacity = 100;
            clip->setProperty(kHiddenOpacity, opacity);
        }
        clip->SetMediaParam(qma::MediaParam::Opacity, 0, 0, nullptr, true);
    }
}

void BExportReleaseDialog::ResetThreeTrips()
{
    for (const QPointer<BClip>& clip : overlayClips()) {
        const QVariant before = clip->property(kHiddenOpacity);
        if (!before.isValid())
            continue;
        clip->SetMediaParam(qma::MediaParam::Opacity, before.toInt(), 0, nullptr, true);
        clip->setProperty(kHiddenOpacity, QVariant());
    }
}

QSize BExportReleaseDialog::GetVideoResolutionSize()
{
    if (!BEngineManager::IsCurrentTimelineUseable())
        return QSize(1920, 1080);
    const float r = BEngineManager::Inst()->CurTimeline()->AspectRatio();
    if (r >= 1.0f)
        return QSize(static_cast<int>(r * 720.0f), 720);
    return QSize(720, static_cast<int>(720.0f / r));
}

std::vector<QPointF> BExportReleaseDialog::GetBoundingRectVertices(const std::vector<QPointF>& corners)
{
    std::vector<QPointF> result;
    if (corners.size() < 4 || !BEngineManager::IsCurrentTimelineUseable())
        return result;
    float ratio = 1.7777778f;
    int height = 360;
    BEngineManager::Inst()->CurTimeline()->GetPreviewSize(ratio, height);
    const float wp = float(height) * ratio;
    for (size_t i = 0; i < 4; ++i)
        result.emplace_back(corners[i].x() * wp, -corners[i].y() * height);
    return result;
}

QList<ThreeTrip> BExportReleaseDialog::GetThreeTrips()
{
    m_overlays.clear();
    HideThreeTrips();
    for (const QPointer<BClip>& clip : overlayClips()) {
        ThreeTrip trip;
        trip.progress = static_cast<int32_t>(clip->GetInPoint());
        const QString name = clip->AssetInfo().displayName;
        trip.type = name == tr("Focus + 3 series") ? 2 : name == tr("Add focus") ? 0 : 1;
        const QSize reference = GetVideoResolutionSize();
        const QList<QPointF> rect = clip->GetVertexRect(0);
        const std::vector<QPointF> corners =
            GetBoundingRectVertices(std::vector<QPointF>(rect.begin(), rect.end()));
        if (corners.size() == 4) {
            const double w = reference.width();
            const double h = reference.height();
            trip.posX = float(((corners[0].x() + corners[3].x()) * 0.5 / w + 0.5) * 677);
            trip.posY = float(static_cast<int>(h / w * 677) * (0.5 - (corners[0].y() + corners[2].y()) * 0.5 / h));
        }
        m_overlays.append(trip);
    }
    return m_overlays;
}

BExportReleaseDialog::BExportReleaseDialog(const QString& workId, QString draftId, const QString& videoPath,
                                           const QString& fileName, const QString& workName,
                                           const QString& modifiedCoverPath, const QString& worksFolder,
                                           const QList<ThreeTrip>& overlays, const QJsonObject& analysis,
                                           float imageRatio, int releaseSource, long long duration,
                                           const QRect& rect, bool withoutDraft, QWidget* parent)
    : BaseCustomBackgroundImageDialog(rect, parent), m_openedForWork(true), m_withoutDraft(withoutDraft),
      m_releaseSource(releaseSource), m_imageRatio(imageRatio), m_workId(workId), m_draftId(std::move(draftId)),
      m_videoPath(videoPath), m_fileName(fileName), m_workName(workName), m_modifiedCoverPath(modifiedCoverPath),
      m_worksFolder(worksFolder), m_overlays(overlays), m_analysis(analysis)
{
    m_params.exportPath = videoPath;
    m_params.workName = fileName;
    m_params.duration = duration;
    InitForm();
    InitShortcut();
    m_infoWidget->onCoverChanged(m_worksFolder + QStringLiteral("/cover.jpg"));
    m_infoWidget->onExportStatusChanged(1);
    if (m_withoutDraft)
        m_progress->hide();
    else
        m_progress->ReadExportDetailFromJson(m_worksFolder);
}

BExportReleaseDialog::BExportReleaseDialog(const SReleaseTexportParams& params, const QJsonObject& analysis,
                                           const QRect& rect, QWidget* parent, bool hideMinimise)
    : BaseCustomBackgroundImageDialog(rect, parent), m_hideMinimise(hideMinimise), m_releaseSource(1),
      m_params(params), m_analysis(analysis)
{
    m_videoPath = params.exportPath;
    m_fileName = params.exportPath.split(QLatin1Char('/')).last();
    m_workName = params.workName;
    GetThreeTrips();
    m_imageRatio = params.firstFrame.isNull()
                       ? 0.0f
                       : static_cast<float>(double(params.firstFrame.width()) / double(params.firstFrame.height()));
    m_draftId = currentDraftId();
    m_modifiedCoverPath = BDraftManager::draftFolderPath() + QStringLiteral("/%1/modifiedCover.jpg").arg(m_draftId);
    InitForm();
    InitShortcut();
    QTimer::singleShot(50, m_progress, &BExportProgressWidget::OnStartExportFileByTimeline);
}

BExportReleaseDialog::~BExportReleaseDialog()
{
    // The works entry is written whole, also when the dialog goes first.
    m_workRecord.disconnect(this);
    m_workRecord.waitForFinished();
}

void BExportReleaseDialog::InitForm()
{
    kivo::InitResources();  // the window icon
    kivo::InitExportDialogResources();
    setStyle(new ProxyStyle);
    exportglue::MakeExportWindow(this, parentWidget());
    setAttribute(Qt::WA_TranslucentBackground, false);
    connect(this, &BExportReleaseDialog::viewIsAppear, this, &BExportReleaseDialog::onViewAppeared);
    connect(this, &BExportReleaseDialog::closeBtnClicked, this, &BExportReleaseDialog::OnCloseBtnClicked);
    connect(this, &BExportReleaseDialog::minBtnClicked, this, [this] {
        showMinimized();
        emit sigSynMin();
    });
    setWindowIcon(QIcon(QStringLiteral(":/KIVO_GREY.ico")));
    setWindowTitle(tr("KIVO"));
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/export/exprotPublish.qss"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* anchor = new QWidget(this);
    anchor->setObjectName(QStringLiteral("releaseDialog"));
    anchor->setAttribute(Qt::WA_StyledBackground);
    anchor->setStyleSheet(QStringLiteral("QWidget#releaseDialog{background:#151620;border-radius:10px;}"));
    outer->addWidget(anchor);
    auto* column = new QVBoxLayout(anchor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleRow = new ExportTitleRow(anchor);
    m_titleRow->setFixedSize(920, 32);
    m_titleRow->setStyleSheet(QStringLiteral(
        "ExportTitleRow{background: #37384B; border-top-left-radius: 10px; border-top-right-radius: 10px; "
        "border-bottom-left-radius: 0px; border-bottom-right-radius: 0px;}"));
    auto* titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(19, 0, 0, 0);
    auto* leftTitle = new QLabel(m_titleRow);
    leftTitle->setFixedSize(42, 21);
    auto* title = new QLabel(tr("release"), m_titleRow);
    title->setMinimumSize(28, 14);
    title->setStyleSheet(QStringLiteral("font-size:12px;color:#9FA1B2;"));
    titleLayout->addWidget(leftTitle);
    titleLayout->addStretch(1);
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    titleLayout->addSpacing(61);
    m_titleRow->setMinimiseHidden(m_hideMinimise);
    connect(m_titleRow, &ExportTitleRow::closeClicked, this, [this] {
        m_titleButtonClose = true;
        emit closeBtnClicked();
        m_titleButtonClose = false;
    });
    connect(m_titleRow, &ExportTitleRow::minClicked, this, &BExportReleaseDialog::minBtnClicked);
    column->addWidget(m_titleRow);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(30, 20, 56, 40);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_preview = new BExportPreviewWidget(m_worksFolder, m_videoPath, m_params.firstFrame, m_openedForWork, anchor);
    left->addWidget(m_preview);
    m_coverButton = new QPushButton(tr("Modify cover"), anchor);
    m_coverButton->setFixedSize(250, 32);
    m_coverButton->setStyleSheet(
        QStringLiteral("background:#2C2D3E;border-top-left-radius:0px; border-top-right-radius:0px; "
                       "border-bottom-left-radius:6px; border-bottom-right-radius:6px;"));
    left->addWidget(m_coverButton);
    left->addSpacing(12);
    m_progress = new BExportProgressWidget(m_params, m_openedForWork, anchor);
    m_progress->setFixedSize(250, 340);
    left->addWidget(m_progress);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    m_banner = new BExportBannerWidget(anchor);
    m_banner->setFixedSize(540, 90);
    m_banner->setStyleSheet(QStringLiteral("border-radius: 6px;"));
    right->addWidget(m_banner);
    right->addSpacing(20);
    m_infoWidget = new BExportInfoWidget(m_workId, m_draftId, m_videoPath, m_fileName, m_workName, m_worksFolder,
                                         m_params.duration, m_imageRatio, m_overlays, m_analysis, m_releaseSource,
                                         m_withoutDraft, anchor);
    right->addWidget(m_infoWidget, 1);
    body->addLayout(left);
    body->addSpacing(44);
    body->addLayout(right);
    column->addLayout(body);

    connect(m_coverButton, &QPushButton::clicked, this, &BExportReleaseDialog::OnOpenModCoverDialog);
    connect(&m_workRecord, &QFutureWatcher<exportworks::RecordedWork>::finished, this,
            &BExportReleaseDialog::takeRecordedWork);
    connect(m_progress, &BExportProgressWidget::sigEngineExportFinished, this,
            &BExportReleaseDialog::OnEngineMakeFinished);
    connect(m_progress, &BExportProgressWidget::sigEngineExportStartStatusChanged, this,
            [this](bool status) { m_exporting = status; });
    connect(m_progress, &BExportProgressWidget::sigEngineExportStartStatusChanged, m_preview,
            &BExportPreviewWidget::OnExportingStatusChanged);
    connect(m_progress, &BExportProgressWidget::sigEngineExportingCancle, this, &BExportReleaseDialog::OnCancleExport);
    connect(m_infoWidget, &BExportInfoWidget::SignalUploadReleaseVideo, this,
            [this](const QString&, const QString&) {
                if (BEngineManager::IsCurrentTimelineUseable())
                    BEngineManager::Inst()->CurTimeline()->ExitPreview();
                closeWith(2);
            },
            Qt::QueuedConnection);
    connect(m_infoWidget, &BExportInfoWidget::sigReleaseSuccess, this, &BExportReleaseDialog::sigReleaseSuccess);
    setFocus(Qt::ActiveWindowFocusReason);
    setFocusPolicy(Qt::ClickFocus);
}

void BExportReleaseDialog::InitShortcut()
{
    // Made once: a key map changed later does not reach an open dialog.
    struct Binding {
        KvShortCutManager::EditedShortcut command;
        void (BExportPreviewWidget::*handler)();
    };
    const Binding bindings[] = {
        {KvShortCutManager::PlayAndPause, &BExportPreviewWidget::OnPlayBtnClicked},
        {KvShortCutManager::PreviousFrame, &BExportPreviewWidget::SeekLastTime},
        {KvShortCutManager::NextFrame, &BExportPreviewWidget::SeekNextTime},
        {KvShortCutManager::FullScreen, &BExportPreviewWidget::OnFullScreenBtnClicked},
        {KvShortCutManager::ExitFullScreen, &BExportPreviewWidget::OnNormalBtnClicked},
    };
    for (const Binding& binding : bindings) {
        for (QShortcut* shortcut :
             KvShortCutManager::Instance()->CreateShortcuts(binding.command, this, Qt::WindowShortcut))
            connect(shortcut, &QShortcut::activated, m_preview, binding.handler);
    }
}

void BExportReleaseDialog::SetStoreFilePathAttr(const QString& path) { m_progress->SetStorePath(path); }

void BExportReleaseDialog::SetQuitHooks(const ExportQuitHooks& hooks)
{
    m_hooks = hooks;
    m_progress->SetQuitRequestClearer(hooks.clearQuitRequest);
}

bool BExportReleaseDialog::DeleteDirectory(const QString& draftRoot, const QString& id)
{
    return exportworks::DeleteWorkFolder(draftRoot, id);
}

void BExportReleaseDialog::closeWith(int reason)
{
    takeRecordedWork();
    // Back to the main edit page: the timeline's speed, cursor and render
    // size come back and the overlays show again.
    m_preview->ReadyToMainEditPage();
    ResetThreeTrips();
    m_exitReason = reason;
    done(reason);
}

void BExportReleaseDialog::fromExportReleaseDialogQuitApp()
{
    if (m_titleButtonClose || !m_hooks.quitRequested || !m_hooks.quitRequested())
        return;
    if (m_hooks.terminate)
        QTimer::singleShot(0, qApp, m_hooks.terminate);
}

void BExportReleaseDialog::OnCancleExport(bool)
{
    closeWith(0);
    fromExportReleaseDialogQuitApp();
}

void BExportReleaseDialog::OnCloseBtnClicked()
{
    if (m_exporting) {
        m_progress->IsCancelExporting(1);
        return;
    }
    QPointer<BExportReleaseDialog> self(this);
    int answer = 0;
    bool escaped = false;
    {
        SuerMessageBox box(tr("Save publishing information?"), QString(), SuerMessageBox::BoxTypeYesNoClose, this);
        answer = box.exec();
        escaped = box.IsEscapePressed();
    }
    if (!self)
        return;
    if (escaped) {
        if (m_hooks.clearQuitRequest)
            m_hooks.clearQuitRequest();
        return;
    }
    if (answer == 1) {
        m_infoWidget->saveBtnSlots();
        closeWith(1);
    } else if (answer == 2) {
        closeWith(1);
    }
    fromExportReleaseDialogQuitApp();
}

void BExportReleaseDialog::OnEngineMakeFinished(int retCode)
{
    if (retCode != 1)
        return;
    WriteWorksInfo();
}

void BExportReleaseDialog::WriteWorksInfo()
{
    KLOG_INFO("write the works entry of {}", m_params.exportPath.toStdString());
    m_draftId = currentDraftId();
    // The settings dialog may not have had its preview yet: the frame the
    // run grabbed stands in.
    if (m_params.firstFrame.isNull())
        m_params.firstFrame = m_progress->firstImage();
    takeRecordedWork();  // an earlier run's entry, if still being written
    const QString root = BDraftManager::draftFolderPath();
    const SReleaseTexportParams job = m_params;
    // The recorded details follow the job as the progress panel ran it.
    const SReleaseTexportParams ran = m_progress->params();
    const QJsonObject analysis = m_analysis;
    const QList<ThreeTrip> overlays = m_overlays;
    const QString draftId = m_draftId, folder = m_worksFolder;
    m_workRecordPending = true;
    m_workRecord.setFuture(QtConcurrent::run([=] {
        exportworks::RecordedWork work = exportworks::RecordWork(root, draftId, job, analysis, overlays, folder);
        if (work.indexed)
            exportworks::SaveExportInfo(work.folder, ran);
        return work;
    }));
}

void BExportReleaseDialog::takeRecordedWork()
{
    if (!m_workRecordPending)
        return;
    m_workRecord.waitForFinished();
    m_workRecordPending = false;
    const exportworks::RecordedWork work = m_workRecord.result();
    m_workId = work.id;
    m_worksFolder = work.folder;
    m_infoWidget->setWorkInfo(m_workId, m_worksFolder);
    m_infoWidget->onCoverChanged(m_worksFolder + QStringLiteral("/cover.jpg"));
    m_infoWidget->onExportStatusChanged(1);
}

void BExportReleaseDialog::OnOpenModCoverDialog()
{
    if (!QFileInfo::exists(m_videoPath)) {
        CKvReminderWidget::Show(tr("Can't find this video ~ sorry"), this);
        return;
    }
    if (!BEngineManager::IsCurrentTimelineUseable())
        return;
    bool stillImage = m_exporting;
    qma::QmMediaInfo info;
    if (BEngineManager::Inst()->GetMediaInfo(m_videoPath, info) && (info.nType != 1 || info.nVideoStreams == 0))
        stillImage = true;
    QPointer<CKvReminderWidget> toast = CKvReminderWidget::Show(tr("Cover Editor\nTrying to load..."), this);
    if (toast)
        toast->setFixedHeight(50);
    QPointer<QWidget> toastWidget(toast.data());
    QTimer::singleShot(0, this, [this, toastWidget, stillImage] { runCoverEditor(toastWidget, stillImage); });
}

void BExportReleaseDialog::runCoverEditor(QPointer<QWidget> toast, bool stillImage)
{
    takeRecordedWork();
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> previous = engine ? engine->CurTimeline() : nullptr;
    m_preview->ReadyToCoverPage();
    QPointer<BTimeline> temporary = engine ? engine->NewTimeline() : nullptr;
    if (!temporary || !engine->SetCurTimeline(temporary)) {
        if (temporary)
            engine->DeleteTimeline(temporary);
        if (toast)
            toast->close();
        return;
    }
    if (!m_coverWindow) {
        if (m_worksFolder.isEmpty()) {
            m_workId = BDraftManager::newDraftId();
            m_worksFolder = worksindex::WorkFolderOf(BDraftManager::draftFolderPath(), m_workId);
            QDir().mkpath(m_worksFolder);
        }
        QString stillPath;
        if (stillImage) {
            stillPath = m_worksFolder + QStringLiteral("/tmp_cover.jpg");
            m_progress->firstImage().save(stillPath);
        }
        m_coverWindow = new CoverTemplateWindow(m_videoPath, m_worksFolder, stillPath, stillImage, this);
    }
    QTimer::singleShot(0, this, [toast] {
        if (toast)
            toast->close();
    });
    SensorsDataManager::GetInstance()->AddEvent("editor.publish.cover-make.0.show", false);
    QPointer<BExportReleaseDialog> self(this);
    const int result = m_coverWindow->exec();
    if (!self)
        return;
    if (result == 1 && m_coverWindow) {
        const QImage cover = m_coverWindow->coverImage();
        cover.save(m_modifiedCoverPath);
        cover.save(m_worksFolder + QStringLiteral("/cover.jpg"));
        emit sigCoverChanged();
        m_infoWidget->onCoverChanged(m_worksFolder + QStringLiteral("/cover.jpg"));
        m_infoWidget->onModifyCoverBuriedPointDataChanged(m_coverWindow->usedIds());
        m_preview->SetPreviewCoverMode(m_worksFolder + QStringLiteral("/cover.jpg"));
    } else {
        m_preview->SetPreviewVideoMode();
    }
    if (BEngineManager* now = BEngineManager::Inst()) {
        now->SetCurTimeline(previous ? previous : now->MainTimeline());
        now->DeleteTimeline(temporary);
    }
    if (m_coverWindow)
        m_coverWindow->deleteLater();
    m_coverWindow = nullptr;
}

void BExportReleaseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BExportReleaseDialog::resizeEvent(QResizeEvent*) { SetRoundedRectangleWidget(this, 10); }

void BExportReleaseDialog::showEvent(QShowEvent* event)
{
    BaseCustomBackgroundImageDialog::showEvent(event);
    QMetaObject::invokeMethod(this, &BExportReleaseDialog::viewIsAppear, Qt::QueuedConnection);
}

void BExportReleaseDialog::changeEvent(QEvent* event)
{
    BaseCustomBackgroundImageDialog::changeEvent(event);
    if (exportglue::LeftMinimised(event, windowState()))
        emit sigSynRecover();
}
