#include "CBExportDialog.h"

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BRedSlider.h"
#include "BTimeline.h"
#include "CKvCommonDialogs.h"
#include "CKvLineEdit.h"
#include "CKvReminderWidget.h"
#include "ExportResources.h"
#include "ExportWindowGlue.h"
#include "KivoLog.h"
#include "KvLocalSettings.h"
#include "KvWidgetUtils.h"
#include "ProxyStyle.h"
#include "SensorsDataManager.h"
#include "SubmissionPenetrationBuriedPointManager.h"
#include "base-widgets/ToolTips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kKeys[5] = {"resolutionRm", "framerateRm", "bitrateRm", "formatRm", "encodeRm"};
const int kSliderMax[3] = {400, 400, 200};
const int kTickMargin[3] = {2, 2, 2};
const std::vector<int> kTickSpacing[3] = {{35, 48, 48, 43, 0}, {19, 37, 33, 20, 0}, {125, 127, 0}};
const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
const char* const kChangeEvents[6] = {"editor.export.set.resolving-power.click", "editor.export.set.frame.click",
                                      "editor.export.set.code.click",            "editor.export.set.format.click",
                                      "editor.export.set.code_type.click",       "editor.export.title.exchange.click"};

QStringList optionTexts(int index)
{
    switch (index) {
    case 0: return exportoptions::ResolutionTexts();
    case 1: return exportoptions::FrameRateTexts();
    case 2: return exportoptions::BitRateTexts();
    case 3: return exportoptions::FormatTexts();
    default: return exportoptions::CodecTexts();
    }
}

// The default option of each index: 1080P, 30fps, middle, mp4, H.264.
int defaultIndex(int index) { return index == 0 ? 2 : index == 1 ? 2 : index == 2 ? 1 : 0; }

std::string draftId()
{
    BEngineManager* engine = BEngineManager::Inst();
    return engine && engine->getDraftManager() ? engine->getDraftManager()->uid().toStdString() : std::string();
}

qint64 currentDurationMs()
{
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr;
    return timeline ? timeline->GetDuration() : 0;
}

// The submission analysis of the timeline: the clip counts and duration this
// editor can tell so far; no cloned voice exists here.
QJsonObject analyseTimeline(BTimeline* timeline)
{
    SubmissionPenetrationBuriedPointManager* manager = SubmissionPenetrationBuriedPointManager::Instance();
    SubmissionPenetrationBuriedPointManager::Analysis analysis = manager->GetAnalysis();
    if (timeline) {
        analysis.videoCount = timeline->GetClipsByType(static_cast<qma::QmClipType>(1)).size();
        analysis.picCount = timeline->GetClipsByType(static_cast<qma::QmClipType>(3)).size();
        analysis.duration = double(timeline->GetDuration()) / 1000.0;
    }
    analysis.storyId = BDraftManager::getStorylineid();
    analysis.cloudDraftId = BDraftManager::getCloudDraftId();
    analysis.useCloneVoice = false;
    manager->SetAnalysis(analysis);
    return manager->ToJsonObject();
}

}  // namespace

CBExportDialog::CBExportDialog(QWidget* parent, QString name, bool hideMinimise)
    : BaseCustomDialog(parent), m_liveName(name), m_committedName(name), m_hideMinimise(hideMinimise)
{
    kivo::InitExportDialogResources();
    m_settings = new KvLocalSettings(QStringLiteral("export"), this);
    m_initialTexts = {QStringLiteral("1080P"), QStringLiteral("30fps"), exportoptions::BitRateTexts().at(1)};
    if (!BEngineManager::Inst())
        return;
    BExportReleaseDialog::HideThreeTrips();
    setStyle(new ProxyStyle);
    exportglue::MakeExportWindow(this, parent);
    connect(this, &CBExportDialog::viewIsAppear, this, &CBExportDialog::onViewAppeared);
    connect(this, &CBExportDialog::closeBtnClicked, this, [this] {
        m_resultCode = 0;
        close();
        BExportReleaseDialog::ResetThreeTrips();
    });
    connect(this, &CBExportDialog::minBtnClicked, this, [this] {
        showMinimized();
        emit sigSynMin();
    });
    setAttribute(Qt::WA_TranslucentBackground);
    installEventFilter(this);
    SetStyleSheetFile(this, QStringLiteral(":/res/styles/export/exprotPublish.qss"));
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.export.0.0.pv", {{"draft_id", draftId()}, {"editor_from", BDraftManager::getEditorFrom().toStdString()}},
        false);
    buildForm();
    m_titleRow->setMinimiseHidden(hideMinimise);
    buildSrcSize();
    QTimer::singleShot(100, this, &CBExportDialog::getFirstFrame);
}

CBExportDialog::~CBExportDialog()
{
    if (m_exportButton)
        m_exportButton->disconnect();
    // However the dialog is left, the overlays it hid show again.
    BExportReleaseDialog::ResetThreeTrips();
}

void CBExportDialog::buildForm()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("exportFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    m_titleRow = new ExportTitleRow(frame);
    m_titleRow->setObjectName(QStringLiteral("exportTitleFrame"));
    auto* titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->addSpacing(19);
    auto* buttonsPlace = new QLabel(m_titleRow);
    buttonsPlace->setFixedSize(42, 21);
    titleLayout->addWidget(buttonsPlace);
    titleLayout->addStretch(1);
    auto* exportLabel = new QLabel(tr("export"), m_titleRow);
    exportLabel->setObjectName(QStringLiteral("exportLabel"));
    titleLayout->addWidget(exportLabel);
    titleLayout->addStretch(1);
    titleLayout->addSpacing(110);
    connect(m_titleRow, &ExportTitleRow::closeClicked, this, &CBExportDialog::closeBtnClicked);
    connect(m_titleRow, &ExportTitleRow::minClicked, this, &CBExportDialog::minBtnClicked);
    frameLayout->addWidget(m_titleRow);

    auto* main = new QWidget(frame);
    main->setObjectName(QStringLiteral("export_main_widget"));
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(50, 35, 51, 0);
    auto* options = new QWidget(main);
    options->setObjectName(QStringLiteral("preview_and_options_widget"));
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    auto* holder = new QWidget(options);
    holder->setFixedSize(368, 207);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_previewLabel = new QLabel(holder);
    m_previewLabel->setObjectName(QStringLiteral("previewImage"));
    m_previewLabel->setFixedSize(368, 207);
    m_previewLabel->setAlignment(Qt::AlignCenter);
    holderLayout->addWidget(m_previewLabel);
    left->addWidget(holder);
    left->addSpacing(12);

    m_nameStack = new QStackedLayout;
    auto* display = new QFrame(options);
    display->setFixedHeight(20);
    auto* displayLayout = new QHBoxLayout(display);
    displayLayout->setContentsMargins(0, 0, 0, 0);
    m_nameLabel = new QLabel(m_committedName, display);
    m_nameLabel->setObjectName(QStringLiteral("production_name_label"));
    m_nameLabel->installEventFilter(this);
    m_nameTip = new ToolTips(m_nameLabel);
    m_nameTip->SetText(m_committedName);
    auto* rename = new QPushButton(display);
    rename->setObjectName(QStringLiteral("export_name_change_btn"));
    displayLayout->addWidget(m_nameLabel);
    displayLayout->addSpacing(8);
    displayLayout->addWidget(rename);
    displayLayout->addStretch();
    auto* edit = new QFrame(options);
    edit->setFixedHeight(20);
    auto* editLayout = new QHBoxLayout(edit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    m_nameEdit = new CKvLineEdit(edit);
    m_nameEdit->setObjectName(QStringLiteral("productionNameInput"));
    m_nameEdit->installEventFilter(this);
    m_nameEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[a-zA-Z0-9\u4e00-\u9fa5][a-zA-Z0-9`~!@#$%^&_\u2014\u2014-+=.\u4e00-\u9fa5]+")),
        m_nameEdit));
    m_nameEdit->setMaxLength(80);
    m_nameEdit->setText(m_liveName);
    m_nameEdit->setFocusPolicy(Qt::ClickFocus);
    editLayout->addWidget(m_nameEdit, 0, Qt::AlignLeft);
    m_nameStack->addWidget(display);
    m_nameStack->addWidget(edit);
    m_nameStack->setCurrentIndex(0);
    left->addLayout(m_nameStack);
    left->addSpacing(15);
    auto* texts = new QVBoxLayout;
    m_durationLabel = new QLabel(tr("duration:"), options);
    m_durationLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    m_estimateLabel = new QLabel(tr("Estimated export duration:"), options);
    m_estimateLabel->setObjectName(QStringLiteral("fileTypeLabel"));
    texts->addWidget(m_durationLabel);
    texts->addSpacing(12);
    texts->addWidget(m_estimateLabel);
    left->addLayout(texts);
    left->addStretch();

    connect(rename, &QPushButton::clicked, this, [this] {
        showNamePage(true);
        SensorsDataManager::GetInstance()->AddEvent("editor.export.export.rename.click", false);
    });
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) { m_liveName = text; });
    connect(m_nameEdit, &QLineEdit::editingFinished, this, [this] {
        m_nameStack->setCurrentIndex(0);
        if (m_liveName != m_committedName)
            uploadExportStatusChangeBuringPoint(5);
        commitName();
    });

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    auto* settingLabel = new QLabel(tr("Export Setting:"), options);
    settingLabel->setObjectName(QStringLiteral("exportSettingLabel"));
    right->addWidget(settingLabel, 0, Qt::AlignLeft);
    right->addSpacing(18);
    for (int index = 0; index < 3; ++index) {
        right->addLayout(addLayoutForExportOption(index));
        right->addSpacing(18);
    }
    auto* boxes = new QHBoxLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(0);
    boxes->addLayout(addLayoutForExportOptionCheckBox(3));
    boxes->addLayout(addLayoutForExportOptionCheckBox(4));
    boxes->addStretch();
    right->addLayout(boxes);
    right->addStretch();

    optionsLayout->addLayout(left);
    optionsLayout->addStretch(1);
    optionsLayout->addLayout(right);
    mainLayout->addWidget(options);
    auto* separator = new QFrame(main);
    separator->setObjectName(QStringLiteral("separatorLineOut"));
    mainLayout->addWidget(separator);

    auto* bottom = new QWidget(main);
    bottom->setObjectName(QStringLiteral("bottom_widget"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    auto* toLabel = new QLabel(tr("Export to:"), bottom);
    toLabel->setObjectName(QStringLiteral("exportPositionNameLabel"));
    m_folderButton = new QPushButton(bottom);
    m_folderButton->setObjectName(QStringLiteral("exportPositionLabel"));
    m_folderButton->installEventFilter(this);
    m_folderTip = new ToolTips(m_folderButton);
    m_folderPickButton = new QPushButton(bottom);
    m_folderPickButton->setObjectName(QStringLiteral("exportPositionButton"));
    m_exportButton = new QPushButton(tr("export"), bottom);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_folderPickButton->setFocusPolicy(Qt::NoFocus);
    m_exportButton->setFocusPolicy(Qt::NoFocus);
    bottomLayout->addWidget(toLabel);
    bottomLayout->addSpacing(2);
    bottomLayout->addWidget(m_folderButton);
    bottomLayout->addSpacing(10);
    bottomLayout->addWidget(m_folderPickButton);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_exportButton, 0, Qt::AlignRight);
    mainLayout->addWidget(bottom);
    frameLayout->addWidget(main);

    m_exportFolder = m_settings->value(QStringLiteral("exportPath")).toString();
    if (m_exportFolder.isEmpty()) {
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        const QString real = QFileInfo(movies).canonicalFilePath();
        m_exportFolder = real.isEmpty() ? movies : real;
    }
    showFolder(280);
    connect(m_folderButton, &QPushButton::clicked, this, &CBExportDialog::onChangeExportPositionSlot);
    connect(m_folderPickButton, &QPushButton::clicked, this, &CBExportDialog::onChangeExportPositionSlot);
    connect(m_exportButton, &QPushButton::clicked, this, &CBExportDialog::onExportSlots);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

QVBoxLayout* CBExportDialog::addLayoutForExportOption(int index)
{
    static const char* const titles[3] = {QT_TR_NOOP("resolution"), QT_TR_NOOP("frame rate"), QT_TR_NOOP("bit rate")};
    auto* layout = new QVBoxLayout;
    auto* title = new QLabel(tr(titles[index]), this);
    title->setObjectName(QStringLiteral("exportParameterNameLabel"));
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addSpacing(10);
    auto* slider = new BRedSlider(this);
    slider->setObjectName(QStringLiteral("exportSlider%1").arg(index));
    slider->setOrientation(Qt::Horizontal);
    slider->setFixedSize(315, 12);
    slider->setRange(0, kSliderMax[index]);
    slider->setSingleStep(1);
    slider->setTickInterval(100);
    layout->addWidget(slider, 0, Qt::AlignLeft);
    layout->addSpacing(10);
    auto* ticks = new QHBoxLayout;
    ticks->setContentsMargins(kTickMargin[index], 0, 0, 0);
    const QStringList texts = optionTexts(index);
    for (int i = 0; i < texts.size(); ++i) {
        auto* tick = new QLabel(texts.at(i), this);
        tick->setObjectName(QStringLiteral("ExportSliderLabel"));
        ticks->addWidget(tick);
        ticks->addSpacing(kTickSpacing[index][size_t(i)]);
    }
    layout->addLayout(ticks);
    const QString stored = m_settings->value(QLatin1String(kKeys[index])).toString();
    if (!stored.isEmpty()) {
        slider->setValue(100 * texts.indexOf(stored));
        m_initialTexts[size_t(index)] = stored;
    } else {
        slider->setValue(100 * defaultIndex(index));
    }
    m_sliders.append(slider);
    connect(slider, &QSlider::valueChanged, this, [this, index](int value) { onConfigChanged(index, value); });
    return layout;
}

QVBoxLayout* CBExportDialog::addLayoutForExportOptionCheckBox(int index)
{
    static const char* const titles[2] = {QT_TR_NOOP("format"), QT_TR_NOOP("encode")};
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr(titles[index - 3]), this);
    title->setObjectName(QStringLiteral("exportParameterNameLabel"));
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addSpacing(13);
    auto* container = new QWidget(this);
    container->setFixedSize(160, 20);
    const QStringList texts = optionTexts(index);
    auto* group = new QButtonGroup(container);
    group->setExclusive(true);
    auto* first = new QCheckBox(texts.at(0), container);
    auto* second = new QCheckBox(texts.at(1), container);
    first->setObjectName(QStringLiteral("export_checkbox"));
    second->setObjectName(QStringLiteral("export_checkbox"));
    first->setGeometry(0, 0, 60, 16);
    second->setGeometry(80, 0, 130, 16);
    group->addButton(first);
    group->addButton(second);
    layout->addWidget(container);
    m_checkBoxes[size_t(index - 3)] = {first, second};

    const QString stored = m_settings->value(QLatin1String(kKeys[index])).toString();
    const int choice = stored.isEmpty() || stored == texts.at(0) ? 0 : 1;
    (choice == 0 ? first : second)->setChecked(true);
    int& current = index == 3 ? m_formatIndex : m_codecIndex;
    current = choice;
    auto store = [this, index, texts, &current](int value) {
        current = value;
        m_settings->setValue(QLatin1String(kKeys[index]), texts.at(current));
        buildSrcSize();
    };
    connect(first, &QCheckBox::stateChanged, this, [store](int state) { store(state == Qt::Unchecked ? 1 : 0); });
    connect(second, &QCheckBox::stateChanged, this, [this, store, index](int state) {
        store(state == Qt::Checked ? 1 : 0);
        uploadExportStatusChangeBuringPoint(index);
    });
    return layout;
}

QCheckBox* CBExportDialog::checkBox(int option, int which) const
{
    return option >= 3 && option <= 4 ? m_checkBoxes[size_t(option - 3)][size_t(which)] : nullptr;
}

int CBExportDialog::step(int option) const
{
    return option < m_sliders.size() ? m_sliders.at(option)->value() / 100 : defaultIndex(option);
}

void CBExportDialog::onConfigChanged(int index, int value)
{
    if (value % 100 != 0)
        return;
    uploadExportStatusChangeBuringPoint(index);
    m_settings->setValue(QLatin1String(kKeys[index]), optionTexts(index).value(value / 100));
    buildSrcSize();
}

void CBExportDialog::uploadExportStatusChangeBuringPoint(int index)
{
    if (index < 0 || index > 5 || m_eventReported[size_t(index)])
        return;
    if (index < 3 && optionTexts(index).value(step(index)) == m_initialTexts[size_t(index)])
        return;
    m_eventReported[size_t(index)] = true;
    SensorsDataManager::GetInstance()->AddEvent(kChangeEvents[index], {{"draft_id", draftId()}}, false);
}

void CBExportDialog::buildSrcSize()
{
    if (!m_durationLabel)
        return;
    const qint64 duration = currentDurationMs();
    m_durationLabel->setText(tr("duration:%1").arg(exportoptions::FormatDuration(duration)));
    const qint64 seconds = exportoptions::EstimateSeconds(duration, step(0), step(1), step(2), m_codecIndex);
    m_estimateLabel->setText(tr("Estimated export duration:%1").arg(exportoptions::ClockText(seconds)));
}

QString CBExportDialog::durationText() const { return m_durationLabel ? m_durationLabel->text() : QString(); }
QString CBExportDialog::estimateText() const { return m_estimateLabel ? m_estimateLabel->text() : QString(); }

void CBExportDialog::getFirstFrame()
{
    BEngineManager* engine = BEngineManager::Inst();
    if (!engine || m_firstFrameTries > 5)
        return;
    ++m_firstFrameTries;
    // The engine makes the frame on its own thread; the dialog stays live.
    engine->RequestTimelineImage(
        0, 0, 0, this,
        [this](const QImage& image) {
            if (!image.isNull()) {
                m_previewImage = image;
                updatePreviweImage();
                return;
            }
            KLOG_INFO("Failed to get first frame of timeline in {} times", m_firstFrameTries);
            QTimer::singleShot(100, this, &CBExportDialog::getFirstFrame);
        },
        engine->CurTimeline());
}

void CBExportDialog::updatePreviweImage()
{
    if (!m_previewLabel || m_previewImage.isNull())
        return;
    const float r = float(double(m_previewImage.width()) / double(m_previewImage.height()));
    const QSize size = r < 1.7777778f ? QSize(int(r * 207), 207) : QSize(368, int(368 / r));
    const QPixmap picture =
        QPixmap::fromImage(m_previewImage.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
    m_previewLabel->setPixmap(TransferToRoundedRectangle(picture, 4));
}

void CBExportDialog::showNamePage(bool edit)
{
    m_nameStack->setCurrentIndex(edit ? 1 : 0);
    if (edit) {
        m_nameEdit->setText(m_liveName);
        m_nameEdit->setFocus();
        m_nameEdit->selectAll();
    }
}

void CBExportDialog::commitName()
{
    m_liveName = m_nameEdit->text();
    m_committedName = m_liveName;
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_committedName, Qt::ElideRight, 344));
    m_nameTip->SetText(m_committedName);
}

void CBExportDialog::showFolder(int elideWidth)
{
    m_folderButton->setText(m_folderButton->fontMetrics().elidedText(m_exportFolder, Qt::ElideRight, elideWidth));
    m_folderTip->SetText(m_exportFolder);
}

void CBExportDialog::onChangeExportPositionSlot()
{
    QPointer<CBExportDialog> self(this);
    const QString folder = CKvFileDialogUtils::MseGetFolderName(m_exportFolder);
    if (!self || folder.isEmpty())
        return;
    m_settings->setValue(QStringLiteral("exportPath"), folder);
    m_exportFolder = folder;
    showFolder(290);
}

bool CBExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_nameStack) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_nameLabel && mouse->button() == Qt::LeftButton) {
            if (m_nameStack->currentIndex() == 1)
                commitName();
            showNamePage(true);
            return true;
        }
        if (watched == this || watched == m_nameLabel || watched == m_folderButton) {
            if (m_nameStack->currentIndex() == 1) {
                m_nameStack->setCurrentIndex(0);
                commitName();
            }
        }
    }
    return BaseCustomDialog::eventFilter(watched, event);
}

void CBExportDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: event->ignore(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void CBExportDialog::showEvent(QShowEvent* event)
{
    BaseCustomDialog::showEvent(event);
    QMetaObject::invokeMethod(this, &CBExportDialog::viewIsAppear, Qt::QueuedConnection);
}

void CBExportDialog::changeEvent(QEvent* event)
{
    BaseCustomDialog::changeEvent(event);
    if (exportglue::LeftMinimised(event, windowState()))
        emit sigSynRecover();
}

bool CBExportDialog::IsFileNameInvalid(const QString& name, QString& message) const
{
    if (name.isEmpty()) {
        message = tr("Name cannot be empty!");
        return true;
    }
    for (const QChar c : kForbidden) {
        if (name.contains(c)) {
            message = tr("The export file name can't contain the following characters: \\ / : * ? \" < > |");
            return true;
        }
    }
    return false;
}

SReleaseTexportParams CBExportDialog::currentJob() const
{
    SReleaseTexportParams job;
    job.frameRateIndex = step(1);
    job.frameRate = exportoptions::FrameRateTexts().value(job.frameRateIndex);
    job.bitRateIndex = step(2);
    job.bitRate = exportoptions::BitRateTexts().value(job.bitRateIndex);
    job.encodeIndex = m_codecIndex;
    job.encode = exportoptions::CodecTexts().value(m_codecIndex);
    job.resolutionIndex = step(0);
    job.resolution = exportoptions::ResolutionTexts().value(job.resolutionIndex);
    job.format = exportoptions::FormatTexts().value(m_formatIndex);
    job.duration = currentDurationMs();
    const QString name = m_nameEdit ? m_nameEdit->text() : m_liveName;
    job.exportPath = m_exportFolder + (m_exportFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                     m_liveName + QLatin1Char('.') + job.format;
    job.workName = name + QLatin1Char('.') + job.format;
    job.firstFrame = m_previewImage;
    return job;
}

void CBExportDialog::onExportSlots()
{
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : nullptr;
    SReleaseTexportParams job = currentJob();
    const QJsonObject analysis = analyseTimeline(timeline);
    SensorsDataManager::Pairs pairs{
        {"format", job.format.toStdString()},
        {"resolution", job.resolution.toStdString()},
        {"video_coding", job.encode.toStdString()},
        {"fps", job.frameRate.toStdString()},
        {"bps", job.bitRate.toStdString()},
        {"draft_id", draftId()},
        {"aspect_ratio", QString::number(timeline ? timeline->AspectRatio() : 0.0f, 'f', 6).toStdString()},
        {"editor", QJsonDocument(analysis).toJson(QJsonDocument::Indented).toStdString()},
        {"editor_from", BDraftManager::getEditorFrom().toStdString()}};
    if (!BDraftManager::getStorylineid().isEmpty())
        pairs.emplace_back("storyid", BDraftManager::getStorylineid().toStdString());
    if (!BDraftManager::getCloudDraftId().isEmpty())
        pairs.emplace_back("cloud_draft_id", BDraftManager::getCloudDraftId().toStdString());
    pairs.emplace_back("use_clone_voice",
                       SubmissionPenetrationBuriedPointManager::Instance()->UseCloneVoice() ? "1" : "0");
    SensorsDataManager::GetInstance()->AddEvent("editor.export.publish.0.click", pairs, false);

    QString message;
    if (IsFileNameInvalid(m_liveName, message)) {
        CKvReminderWidget::Show(message, this);
        return;
    }
    QPointer<CBExportDialog> self(this);
    if (QFileInfo::exists(job.exportPath)) {
        int answer = QDialog::Rejected;
        {
            CKvMsgDialog ask(tr("The file already exists. Do you want to replace it?"), QString(), this, true);
            answer = ask.exec();
        }
        if (!self || answer != QDialog::Accepted)
            return;
    }
    KLOG_INFO("Export diaglog is hidden");
    QWidget* mainWindow = parentWidget();
    const QRect area = mainWindow ? QRect(QPoint(0, 36), QPoint(mainWindow->width() - 1, mainWindow->height() - 1))
                                  : QRect();
    m_releaseDialog = new BExportReleaseDialog(job, analysis, area, mainWindow, m_hideMinimise);
    m_releaseDialog->SetQuitHooks(m_hooks);
    m_releaseDialog->show();
    hide();
    if (m_hooks.setCloseAllowed)
        m_hooks.setCloseAllowed(false);
    connect(m_releaseDialog, &BExportReleaseDialog::sigSynMin, this, &CBExportDialog::sigSynMin);
    connect(m_releaseDialog, &BExportReleaseDialog::sigSynRecover, this, &CBExportDialog::sigSynRecover);
    m_releaseDialog->SetStoreFilePathAttr(m_exportFolder);
    m_releaseDialog->setWindowModality(Qt::WindowModal);
    QPointer<BExportReleaseDialog> release = m_releaseDialog;
    release->exec();
    if (!self)
        return;
    if (m_hooks.setCloseAllowed)
        m_hooks.setCloseAllowed(true);
    const bool quitting = m_hooks.quitRequested && m_hooks.quitRequested();
    if (quitting || !release)
        return;
    switch (release->exitReason()) {
    case 2:
        m_resultCode = 2;
        m_resultVideoPath = release->result().videoPath;
        m_resultPublishText = release->result().workId;
        break;
    case 1: m_resultCode = 0; break;
    default: m_resultCode = 1; break;
    }
    close();
    release->deleteLater();
    m_releaseDialog = nullptr;
}

void CBExportDialog::handleExportDialogQuitApp()
{
    if (m_releaseDialog)
        emit m_releaseDialog->closeBtnClicked();
}
