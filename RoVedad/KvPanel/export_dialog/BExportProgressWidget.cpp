#include "BExportProgressWidget.h"

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BTimeline.h"
#include "CKvWidgetContainer.h"
#include "ExportWorks.h"
#include "KivoLog.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "base-widgets/ToolTips.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kProgressBarSheet =
    "QProgressBar{background:#404155;border:none;border-radius:2px;}"
    "QProgressBar::chunk{background:#FF6490;border-radius:2px;}";
const char* const kExportDetailBtnSheet =
    "QPushButton{font-size:12px;color:#9FA1B2;background:transparent;border:none;text-align:left;}";
const char* const kOpeDictoryBtnSheet =
    "QPushButton{font-size:12px;color:#9FA1B2;background:transparent;border:none;text-align:left;}";
const char* const kOpeDictoryBtnHoverSheet =
    "QPushButton{font-size:12px;color:#FF6490;background:transparent;border:none;text-align:left;}";
const char* const kExportInfoLabelSheet = "QLabel{font-size:12px;color:#9FA1B2;}";
const char* const kRetryIdleSheet = "background:#4A4B61;border-radius: 10px;";
const char* const kRetrySheet = "background:#FF6490;;border-radius: 10px;";
const char* const kCardSheet = "background:#2C2D3E;border-radius:6px;";

const char* const kDetailUp = ":/res/svg/export/export_progress_detail_up.svg";
const char* const kDetailDown = ":/res/svg/export/export_progress_detail_down.svg";
const char* const kOpenIcon = ":/res/svg/export/export_progress_openfile.svg";
const char* const kOpenHoverIcon = ":/res/svg/export/export_progress_openfile_hover.svg";

std::string draftId()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine && engine->getDraftManager() ? engine->getDraftManager()->uid().toStdString() : std::string();
}

QPointer<BTimeline> mainTimeline()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine ? engine->MainTimeline() : QPointer<BTimeline>();
}

int clipCount(BTimeline* timeline, int type)
{
    return timeline ? timeline->GetClipsByType(static_cast<qma::QmClipType>(type)).size() : 0;
}

// Replaces target by the finished part file in one step.
bool replaceTarget(const QString& part, const QString& target)
{
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

}  // namespace

BEportInfoLabel::BEportInfoLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {}

void BEportInfoLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor("#9FA1B2"));
    const QStringList words = m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int n = words.size();
    const int w = width() - 3;
    const int cell = n > 0 ? static_cast<int>(float(w) / float(n)) : 0;
    for (int i = 0; i < n; ++i) {
        Qt::Alignment align = Qt::AlignHCenter;
        if (i == 0)
            align = Qt::AlignLeft;
        else if (i == n - 1)
            align = Qt::AlignRight;
        painter.drawText(QRect(i * cell, 0, cell, height()), align | Qt::AlignVCenter, words.at(i));
    }
    painter.drawText(QRect(w, 0, 3, height()), Qt::AlignCenter, QStringLiteral(":"));
}

BExportProgressWidget::BExportProgressWidget(const SReleaseTexportParams& params, bool fromWorks, QWidget* parent)
    : QWidget(parent), fromWorks_(fromWorks), params_(params)
{
    flowId_ = std::to_string(QDateTime::currentMSecsSinceEpoch());
    if (fromWorks_) {
        params_.frameRate = QStringLiteral("30fps");
        params_.encode = QStringLiteral("H.264");
        params_.resolution = QStringLiteral("1080P");
        params_.bitRate = QStringLiteral("middle");
        params_.format = QStringLiteral("mp4");
        params_.duration = 0;
        params_.frameRateIndex = params_.bitRateIndex = params_.encodeIndex = params_.resolutionIndex = -1;
    } else if (QPointer<BTimeline> timeline = mainTimeline()) {
        connect(timeline.data(), &BTimeline::sigCurMakePos, this, &BExportProgressWidget::OnEngineMakeProgress,
                Qt::QueuedConnection);
        connect(timeline.data(), &BTimeline::sigMakeDone, this, &BExportProgressWidget::OnEngineMakeDone);
    }
    InitForm();
    if (fromWorks_) {
        statusLabel_->hide();
        percentLabel_->hide();
        progressBar_->hide();
        retryBtn_->hide();
        cardWidget_->setFixedSize(250, 43);
        openDirBtn_->show();
    }
}

BExportProgressWidget::~BExportProgressWidget()
{
    if (isEngingeMaking_) {
        // The export this widget started runs on the main timeline, whatever
        // timeline is current now (the cover editor makes its own).
        if (QPointer<BTimeline> timeline = mainTimeline()) {
            BEngineManager::Inst()->StopMake(timeline);
        }
        removePartFile();
    }
}

void BExportProgressWidget::InitForm()
{
    cardWidget_ = new QWidget(this);
    cardWidget_->setObjectName(QStringLiteral("exportProgressCard"));
    cardWidget_->setAttribute(Qt::WA_StyledBackground);
    cardWidget_->setGeometry(0, 0, 250, 83);
    cardWidget_->setStyleSheet(kCardSheet);
    auto* layout = new QVBoxLayout(cardWidget_);
    layout->setContentsMargins(12, 12, 12, 0);

    auto* statusRow = new QHBoxLayout;
    statusLabel_ = new QLabel(tr("exporting..."), cardWidget_);
    statusLabel_->setMinimumSize(58, 12);
    statusLabel_->setStyleSheet(QStringLiteral("font-size:12px;color:#FF6490;"));
    percentLabel_ = new QLabel(QStringLiteral("0%"), cardWidget_);
    percentLabel_->setObjectName(QStringLiteral("exportPercentLabel"));
    percentLabel_->setFixedSize(42, 12);
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentLabel_->setStyleSheet(QStringLiteral("font-size:12px;color:#9FA1B2;"));
    statusRow->addWidget(statusLabel_);
    statusRow->addStretch();
    statusRow->addWidget(percentLabel_);
    layout->addLayout(statusRow);

    progressBar_ = new QProgressBar(cardWidget_);
    progressBar_->setStyleSheet(kProgressBarSheet);
    progressBar_->setFixedSize(226, 4);
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    layout->addWidget(progressBar_);

    auto* actionRow = new QHBoxLayout;
    detailBtn_ = new QPushButton(tr("export detail"), cardWidget_);
    detailBtn_->setObjectName(QStringLiteral("exportDetailButton"));
    detailBtn_->setCheckable(true);
    detailBtn_->setMinimumSize(60, 12);
    detailBtn_->setStyleSheet(kExportDetailBtnSheet);
    detailBtn_->setIcon(QIcon(kDetailUp));
    detailBtn_->setIconSize(QSize(8, 8));
    detailBtn_->setLayoutDirection(Qt::RightToLeft);
    actionBox_ = new QWidget(cardWidget_);
    actionBox_->setFixedSize(77, 20);
    retryBtn_ = new QPushButton(tr("取消"), actionBox_);
    retryBtn_->setObjectName(QStringLiteral("exportRetryButton"));
    retryBtn_->setGeometry(22, 0, 52, 20);
    retryBtn_->setStyleSheet(kRetryIdleSheet);
    openDirBtn_ = new QPushButton(tr("open directory"), actionBox_);
    openDirBtn_->setObjectName(QStringLiteral("exportOpenDirButton"));
    openDirBtn_->setGeometry(0, 0, 77, 20);
    openDirBtn_->setStyleSheet(kOpeDictoryBtnSheet);
    openDirBtn_->setIcon(QIcon(kOpenIcon));
    openDirBtn_->setIconSize(QSize(16, 16));
    openDirBtn_->setLayoutDirection(Qt::RightToLeft);
    openDirBtn_->setAttribute(Qt::WA_Hover);
    openDirBtn_->installEventFilter(this);
    openDirBtn_->hide();
    actionRow->addWidget(detailBtn_);
    actionRow->addStretch();
    actionRow->addWidget(actionBox_);
    layout->addLayout(actionRow);

    detailWidget_ = new QWidget(this);
    detailWidget_->setAttribute(Qt::WA_StyledBackground);
    detailWidget_->setFixedSize(250, 230);
    detailWidget_->setStyleSheet(QStringLiteral("background:#2C2D3E;"));
    auto* grid = new QGridLayout(detailWidget_);
    grid->setContentsMargins(12, 0, 0, 12);
    grid->setSpacing(12);
    auto* line = new QLabel(detailWidget_);
    line->setFixedSize(226, 1);
    line->setStyleSheet(QStringLiteral("border:1px solid rgba(64, 65, 85, 1);"));
    grid->addWidget(line, 0, 0, 1, 2);
    const QStringList titles{QStringLiteral("作品名称"), QStringLiteral("导出位置"), QStringLiteral("分 辨 率"),
                             QStringLiteral("编 码"),    QStringLiteral("格 式"),    QStringLiteral("帧 率"),
                             QStringLiteral("码 率"),    QStringLiteral("时 长")};
    for (int i = 0; i < titles.size(); ++i) {
        auto* title = new BEportInfoLabel(titles.at(i), detailWidget_);
        title->setFixedSize(52, 15);
        auto* value = new QLabel(detailWidget_);
        value->setFixedSize(158, 15);
        value->setStyleSheet(kExportInfoLabelSheet);
        grid->addWidget(title, i + 1, 0);
        grid->addWidget(value, i + 1, 1);
        infoLabels_.insert(static_cast<ExportInfoLabelType>(i), value);
        UpdateLabelInfo(static_cast<ExportInfoLabelType>(i));
    }
    detailWidget_->hide();

    connect(detailBtn_, &QPushButton::clicked, this, &BExportProgressWidget::OnShowDetailInfoBtnClicked);
    connect(retryBtn_, &QPushButton::clicked, this, &BExportProgressWidget::OnExportRetryBtnClicked);
    connect(openDirBtn_, &QPushButton::clicked, this, &BExportProgressWidget::OnOpenFileDirectoryBtnClicked);
}

QString BExportProgressWidget::statusText() const { return statusLabel_->text(); }
QString BExportProgressWidget::percentText() const { return percentLabel_->text(); }

QString BExportProgressWidget::export_error_str(qma::QmMakeRes res)
{
    return QString::fromUtf8(qma::MakeResText(res));
}

void BExportProgressWidget::export_log(const std::string& step, const std::string& error, qint64 duration,
                                       double speed)
{
    SensorsDataManager::Pairs pairs{{"flow_id", flowId_},
                                    {"step", step},
                                    {"retry_count", std::to_string(retryCount_)},
                                    {"error", error},
                                    {"duration", std::to_string(duration)},
                                    {"speed", QString::number(speed, 'f', 6).toStdString()},
                                    {"time", std::to_string(params_.duration)}};
    if (step == "succ") {
        pairs.emplace_back("width", std::to_string(makeConfig_.width));
        pairs.emplace_back("height", std::to_string(makeConfig_.height));
        pairs.emplace_back("fps", std::to_string(makeConfig_.fpsNum));
    }
    SensorsDataManager::GetInstance()->AddEvent("kivo.pc.editor.export", pairs, true);
}

void BExportProgressWidget::OnStartExportFileByTimeline()
{
    export_log("start", "", 0, 0);
    attemptStartMs_ = QDateTime::currentMSecsSinceEpoch();
    if (fromWorks_ || !BEngineManager::Inst()) {
        export_log("fail", "from start page or engine null", 0, 0);
        return;
    }
    exportStartMs_ = QDateTime::currentMSecsSinceEpoch();
    statusLabel_->setText(tr("Exporting...."));
    emit sigEngineExportStartStatusChanged(true);
    UpdateExportConfigInfo();
    partPath_ = exportoptions::PartPathOf(params_.exportPath);
    QFile::remove(partPath_);
    // Making from here on: abandoning asks, and stops what started.
    isEngingeMaking_ = true;
    makePending_ = true;
    const int run = ++startRun_;
    UpdateFirstImage([this, run] {
        if (run == startRun_ && makePending_)
            startMake();
    });
}

void BExportProgressWidget::startMake()
{
    makePending_ = false;
    BEngineManager::Inst()->MakeTimeline(partPath_, makeConfig_, mainTimeline());
    KLOG_INFO("Start compile video to {}, video width: {}, height: {}, frame rate: {}, quality: {}",
              params_.exportPath.toStdString(), makeConfig_.width, makeConfig_.height, makeConfig_.fpsNum,
              makeConfig_.quality);
}

void BExportProgressWidget::UpdateExportConfigInfo()
{
    QPointer<BTimeline> timeline = mainTimeline();
    const float ratio = timeline ? timeline->AspectRatio() : 16.0f / 9.0f;
    KLOG_INFO("The current timeline's aspect ratio is {}", ratio);
    makeConfig_ = exportoptions::MakeConfigFor(params_, ratio);
}

void BExportProgressWidget::UpdateFirstImage(std::function<void()> then)
{
    QPointer<BTimeline> timeline = mainTimeline();
    if (!timeline) {
        firstImage_ = params_.firstFrame;
        then();
        return;
    }
    float ratio = 0;
    int size = 0;
    timeline->GetPreviewSize(ratio, size);
    KLOG_INFO("export preview get first image, update preview size ratio:{}", ratio);
    timeline->PostPreviewSize(ratio, 650);
    QPointer<BExportProgressWidget> self(this);
    // Handed to the timeline: its preview size comes back even when this
    // widget is gone by then.
    BEngineManager::Inst()->RequestTimelineImage(
        0, makeConfig_.width, makeConfig_.height, timeline,
        [self, timeline, ratio, size, then](const QImage& image) {
            if (timeline)
                timeline->PostPreviewSize(ratio, size);
            if (!self)
                return;
            self->firstImage_ = image.isNull() ? self->params_.firstFrame : image;
            then();
        },
        timeline);
}

void BExportProgressWidget::OnEngineMakeProgress(long long, int nProgress)
{
    const int p = std::clamp(nProgress, 0, 100);
    percentLabel_->setText(QString::number(p) + QLatin1Char('%'));
    progressBar_->setValue(p);
}

void BExportProgressWidget::removePartFile()
{
    if (!partPath_.isEmpty() && QFileInfo(partPath_).isFile())
        QFile::remove(partPath_);
}

void BExportProgressWidget::OnEngineMakeDone()
{
    if (!isEngingeMaking_)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 elapsed = std::max<qint64>(now - attemptStartMs_, 1);
    const double speed = (double(makeConfig_.fpsNum) * double(params_.duration)) / double(elapsed) *
                         (double(makeConfig_.width) * double(makeConfig_.height) / 921600.0);
    KLOG_INFO("Ready to set isEngingeMaking_ as false");
    KLOG_INFO("The compilation of video {} finished", params_.exportPath.toStdString());
    isEngingeMaking_ = false;
    QPointer<BTimeline> timeline = mainTimeline();
    qma::QmMakeRes res = timeline ? timeline->LastExportRes() : qma::MakeFailed;
    if (res == qma::MakeSucceeded && !replaceTarget(partPath_, params_.exportPath)) {
        KLOG_ERROR("export {} could not replace {}", partPath_.toStdString(), params_.exportPath.toStdString());
        res = qma::MakeFileError;
    }
    const QString errStr = export_error_str(res);
    if (res != qma::MakeSucceeded) {
        removePartFile();
        OnEngineMakeFailed(res, errStr);
        export_log(errStr == QLatin1String("quit") ? "cancel" : "fail", errStr.toStdString(), elapsed, speed);
        return;
    }
    export_log("succ", "", elapsed, speed);
    SensorsDataManager::Pairs pairs{
        {"format", params_.format.toStdString()},
        {"resolution", params_.resolution.toStdString()},
        {"video_coding", params_.encode.toStdString()},
        {"fps", params_.frameRate.toStdString()},
        {"width", std::to_string(makeConfig_.width)},
        {"height", std::to_string(makeConfig_.height)},
        {"aspect_ratio", QString::number(timeline ? timeline->AspectRatio() : 0.0f, 'f', 6).toStdString()},
        {"bps", params_.bitRate.toStdString()},
        {"video_count", std::to_string(clipCount(timeline, 1))},
        {"audio_count", std::to_string(clipCount(timeline, 2))},
        {"pic_count", std::to_string(clipCount(timeline, 3))},
        {"video_length", params_.duration > 0 ? std::to_string(params_.duration / 1000) : std::string()},
        {"draft_id", draftId()}};
    if (!BDraftManager::getStorylineid().isEmpty())
        pairs.emplace_back("storyid", BDraftManager::getStorylineid().toStdString());
    if (!BDraftManager::getCloudDraftId().isEmpty())
        pairs.emplace_back("cloud_draft_id", BDraftManager::getCloudDraftId().toStdString());
    pairs.emplace_back("editor_from", BDraftManager::getEditorFrom().toStdString());
    pairs.emplace_back("export_duration", std::to_string(std::max<qint64>(now - exportStartMs_, 0)));
    SensorsDataManager::GetInstance()->AddEvent("editor.export.export.success.show", pairs, false);
    emit sigEngineExportStartStatusChanged(false);
    statusLabel_->setText(tr("Export succeeded!"));
    retryBtn_->hide();
    openDirBtn_->show();
    if (BEngineManager* engine = BEngineManager::Inst(); engine && engine->getDraftManager())
        engine->getDraftManager()->SetExported(true);
    emit sigEngineExportFinished(1);
}

void BExportProgressWidget::OnEngineMakeFailed(qma::QmMakeRes res, const QString& errStr)
{
    statusLabel_->setText(tr("Export failed!"));
    setRetryLook(true);
    KLOG_INFO("The compilation of video {}, error code {}, error str {}", params_.exportPath.toStdString(),
              static_cast<int>(res), errStr.toStdString());
    SensorsDataManager::GetInstance()->AddEvent("editor.export.export.fail.show",
                                                {{"fail_reason", errStr.toStdString()}, {"draft_id", draftId()}},
                                                false);
    emit sigEngineExportFinished(-1);
}

void BExportProgressWidget::setRetryLook(bool retry)
{
    retryBtn_->setText(retry ? tr("重试") : tr("取消"));
    retryBtn_->setStyleSheet(retry ? kRetrySheet : kRetryIdleSheet);
}

void BExportProgressWidget::OnExportRetryBtnClicked()
{
    if (retryBtn_->text() == tr("取消")) {
        IsCancelExporting(0);
        return;
    }
    OnStartExportFileByTimeline();
    setRetryLook(false);
}

void BExportProgressWidget::IsCancelExporting(int fromClose)
{
    SensorsDataManager::GetInstance()->AddEvent("editor.export.export.cancel.click", {{"draft_id", draftId()}},
                                                false);
    if (abandoning_)
        return;  // already being abandoned: its report follows
    if (!isEngingeMaking_) {
        emit sigEngineExportingCancle(false);
        return;
    }
    KLOG_INFO("Ready to pop cancel message box");
    QPointer<BExportProgressWidget> self(this);
    int answer = 0;
    {
        SuerMessageBox box(tr("Do you want to abandon the export?"),
                           tr("The video is being exported. Abandoning the export will return to the export Settings "
                              "page \n Publication information will not be saved"),
                           SuerMessageBox::BoxTypeYesNo, this);
        box.setFixedSize(320, 240);
        KLOG_INFO("Show cancel message box");
        answer = box.exec();
    }
    if (!self)
        return;
    if (answer != 1) {
        if (clearQuitRequest_)
            clearQuitRequest_();
        return;
    }
    if (!isEngingeMaking_) {
        // The export ended while the question was open.
        emit sigEngineExportingCancle(false);
        return;
    }
    export_log("cancel", "user close", 0, 0);
    const bool started = !makePending_;
    // No longer this panel's make: its end, if it comes, is not a result,
    // and a pending start never happens.
    makePending_ = false;
    isEngingeMaking_ = false;
    ++startRun_;
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.export.export.fail.show",
        {{"fail_reason", "user close"}, {"from", fromClose ? "close" : "cancel"}, {"draft_id", draftId()}}, false);
    // Stopping waits for the frame in progress and the encoder's threads:
    // done off the GUI thread. The abandon is reported once the part file is
    // gone; the part file goes even when this panel went meanwhile.
    const QString partPath = partPath_;
    auto stopped = [self, partPath] {
        if (QFileInfo(partPath).isFile())
            QFile::remove(partPath);
        if (!self)
            return;
        self->abandoning_ = false;
        self->retryBtn_->setEnabled(true);
        KLOG_INFO("ExportingDlg cancel");
        emit self->sigEngineExportingCancle(true);
    };
    QPointer<BTimeline> timeline = mainTimeline();
    if (!started || !timeline) {
        stopped();
        return;
    }
    abandoning_ = true;
    retryBtn_->setEnabled(false);
    BEngineManager::Inst()->StopMakeAsync(stopped, timeline);
}

void BExportProgressWidget::OnOpenFileDirectoryBtnClicked()
{
    if (!QFileInfo(params_.exportPath).isFile()) {
        QWidget* start = CKvWidgetContainer::GetInstance()->WindowOfPage(0);
        SuerMessageBox box(tr("Cannot find the file"), QString(), SuerMessageBox::BoxTypeGotIt,
                           start ? start : this);
        box.exec();
    } else {
        const QFileInfo store(storePath_);
        const QString dir = store.isDir() ? storePath_ : store.isFile() ? store.absolutePath() : QString();
        const QString file = dir + QLatin1Char('/') + params_.workName;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    }
    openDirBtn_->setStyleSheet(kOpeDictoryBtnSheet);
    openDirBtn_->setIcon(QIcon(kOpenIcon));
}

bool BExportProgressWidget::eventFilter(QObject* target, QEvent* event)
{
    if (target == openDirBtn_) {
        if (event->type() == QEvent::HoverEnter) {
            openDirBtn_->setStyleSheet(kOpeDictoryBtnHoverSheet);
            openDirBtn_->setIcon(QIcon(kOpenHoverIcon));
        } else if (event->type() == QEvent::HoverLeave) {
            openDirBtn_->setStyleSheet(kOpeDictoryBtnSheet);
            openDirBtn_->setIcon(QIcon(kOpenIcon));
        }
    }
    return QWidget::eventFilter(target, event);
}

void BExportProgressWidget::OnShowDetailInfoBtnClicked(bool bchecked)
{
    if (bchecked) {
        cardWidget_->setStyleSheet(QStringLiteral("background:#2C2D3E;border-top-left-radius:6px;"
                                                  "border-top-right-radius:6px;border-bottom-left-radius:0px;"
                                                  "border-bottom-right-radius:0px;"));
        detailWidget_->move(0, cardWidget_->height());
        detailWidget_->setStyleSheet(QStringLiteral("background:#2C2D3E;border-bottom-left-radius:6px;"
                                                    "border-bottom-right-radius:6px;"));
        detailWidget_->show();
        detailBtn_->setIcon(QIcon(kDetailDown));
    } else {
        cardWidget_->setStyleSheet(kCardSheet);
        detailWidget_->hide();
        detailBtn_->setIcon(QIcon(kDetailUp));
    }
}

void BExportProgressWidget::UpdateLabelInfo(ExportInfoLabelType type)
{
    QLabel* label = infoLabels_.value(type);
    if (!label)
        return;
    QString text;
    switch (type) {
    case LabelWorkName: text = params_.workName; break;
    case LabelExportPath: text = params_.exportPath; break;
    case LabelResolution: text = params_.resolution; break;
    case LabelEncode: text = params_.encode; break;
    case LabelFormat: text = params_.format; break;
    case LabelFrameRate: text = params_.frameRate; break;
    case LabelBitRate: text = params_.bitRate; break;
    case LabelDuration: text = ParseFormatDuration(params_.duration); break;
    }
    if (type == LabelWorkName || type == LabelExportPath) {
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 150));
        ToolTips*& tip = infoTips_[type];
        if (!tip)
            tip = new ToolTips(label);
        tip->SetText(text);
    } else {
        label->setText(text);
    }
}

void BExportProgressWidget::SaveExportDetailToJson(const QString& folder) { exportworks::SaveExportInfo(folder, params_); }

void BExportProgressWidget::ReadExportDetailFromJson(const QString& folder)
{
    if (!exportworks::ReadExportInfo(folder, params_))
        return;
    for (int type = LabelWorkName; type <= LabelDuration; ++type)
        UpdateLabelInfo(static_cast<ExportInfoLabelType>(type));
}
