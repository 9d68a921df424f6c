#include "BTimelineWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QNativeGestureEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "BClip.h"
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BMiddleTrackWidget.h"
#include "BThumbRender.h"
#include "BTimeLineRuler.h"
#include "BTimeLineWidgetButton.h"
#include "BTimeline.h"
#include "BTimelineWidgetConfig.h"
#include "BTimelineWidgetJsonHelper.h"
#include "BTimelineWidgetPainterHelper.h"
#include "BTrackListWidget.h"
#include "BTrackWidget.h"
#include "BTtsControl.h"
#include "BTtvShotControl.h"
#include "CKvReminderWidget.h"
#include "KivoLog.h"
#include "KvLocalSettings.h"
#include "KvShortCutManager.h"
#include "KvUtils.h"
#include "QmParams.h"
#include "ScrollArea.h"
#include "SensorsDataManager.h"
#include "ToolTips.h"
#include "clipwidget/BClipWidget.h"

namespace {

constexpr int kLeft = 80;
constexpr int kSliderMax = 1799999;
constexpr double kSliderTop = 1799999.9999999998;
const char* const kImageDir = ":/timelineWidget/res/timelinewidget/image/";

QPointer<BTimeline> CurTimeline()
{
    return BEngineManager::Inst() ? BEngineManager::Inst()->CurTimeline() : QPointer<BTimeline>();
}

double Zoom()
{
    const QPointer<BTimeline> timeline = CurTimeline();
    return timeline ? timeline->GetCurPixPerMsecond() : 0;
}

// The delta along the dominant axis (X11 sends Alt+wheel as a horizontal one).
int DominantDelta(const QWheelEvent* event)
{
    const QPoint a = event->angleDelta();
    return std::abs(a.x()) > std::abs(a.y()) ? a.x() : a.y();
}

}  // namespace

BTimelineWidget::BTimelineWidget(QWidget* parent) : QFrame(parent)
{
    // Written as false from the start, so a snapshot reads back as it was
    // written (a flag read back is always a boolean).
    for (const char* key : {"audio_record", "screen_record", "rotate"}) {
        m_usageFlags.insert(QLatin1String(key), false);
    }
    loadQSSFile();
    KLOG_INFO("");
    setupUi();
    m_buttons.value(QStringLiteral("btn_recordScreen"))->hide();
    m_buttons.value(QStringLiteral("btn_recordSound"))->hide();
    setObjectName(QStringLiteral("TimelineWidget"));
    setFocusPolicy(Qt::ClickFocus);
    Init();
}

BTimelineWidget::~BTimelineWidget()
{
    KLOG_INFO("");
    // Clips removed while the list goes change the timeline's duration:
    // nothing of that reaches this half-destroyed widget.
    if (const QPointer<BTimeline> timeline = CurTimeline()) {
        timeline->disconnect(this);
    }
    m_scrollAreaMain->horizontalScrollBar()->disconnect(this);
    m_scrollAreaMain->verticalScrollBar()->disconnect(this);
    // The document reads the list while it goes; it goes first, and the
    // list goes before the state its rows ask for.
    delete m_jsonHelper;
    m_jsonHelper = nullptr;
    delete m_painterHelper;
    m_painterHelper = nullptr;
    delete m_trackList;
    m_trackList = nullptr;
    if (m_config) {
        m_config->registerTimeLienWidget(nullptr);
        delete m_config;
        m_config = nullptr;
    }
}

// ------------------------------------------------------------------ form

void BTimelineWidget::loadQSSFile()
{
    QString path = QStringLiteral(":/timelineWidget/res/timelinewidget/timelinewidget.qss");
#ifndef NDEBUG
    // Development builds take the style sheet of a source tree beside the
    // build, so it can be edited without rebuilding.
    QDir dir(QCoreApplication::applicationDirPath());
    qDebug() << "loadQSSFile" << dir.absolutePath();
    dir.cdUp();
    dir.cdUp();
    bool found = dir.cd(QStringLiteral("ViVirad-AV"));
    if (!found && dir.cdUp()) {
        found = dir.cd(QStringLiteral("ViVirad-AV"));
    }
    if (found) {
        dir.cd(QStringLiteral("RoVedad/res/timelinewidget"));
        path = dir.absolutePath() + QStringLiteral("/timelinewidget.qss");
    }
    qDebug() << "loadQSSFile" << path;
#endif
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const int end = bytes.indexOf('\0');
        setStyleSheet(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
        update();
    }
}

void BTimelineWidget::setupUi()
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("BTimelineWidget"));
    }
    resize(940, 416);
    auto* verticalLayout2 = new QVBoxLayout(this);
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("timeline_toolBar"));
    m_toolBar->setFixedHeight(32);
    auto* horizontalLayout2 = new QHBoxLayout(m_toolBar);
    horizontalLayout2->setSpacing(12);
    horizontalLayout2->setContentsMargins(0, 0, 0, 0);
    auto* lwidget = new QWidget(m_toolBar);
    lwidget->setObjectName(QStringLiteral("lwidget"));
    lwidget->setMaximumWidth(500);
    auto* layoutL = new QHBoxLayout(lwidget);
    layoutL->setSpacing(12);
    layoutL->setContentsMargins(12, 0, 0, 0);
    m_btnArrow = new BTimeLineWidgetCombobox(lwidget);
    m_btnArrow->setObjectName(QStringLiteral("btn_arrow"));
    m_btnArrow->setFixedSize(52, 24);
    layoutL->addWidget(m_btnArrow);
    auto* layoutLL = new QHBoxLayout();
    layoutLL->setSpacing(0);
    layoutLL->setContentsMargins(0, -1, -1, -1);
    auto* line1 = new QLabel(lwidget);
    line1->setObjectName(QStringLiteral("lineLabel1"));
    line1->setFixedSize(1, 16);
    layoutLL->addWidget(line1);
    layoutL->addLayout(layoutLL);
    const auto makeButton = [this](const char* name, QWidget* parent, bool enabled) {
        auto* button = new BTimeLineWidgetButton(parent);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(24, 24);
        button->setIconSize(QSize(28, 28));
        button->setEnabled(enabled);
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.insert(QLatin1String(name), button);
        return button;
    };
    for (const char* name :
         {"btn_undo", "btn_redo", "btn_del", "btn_splite", "btn_freeze", "btn_upend", "btn_mirror", "btn_mark"}) {
        layoutL->addWidget(makeButton(name, lwidget, false));
    }
    horizontalLayout2->addWidget(lwidget);
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* layoutM = new QHBoxLayout();
    layoutM->setSizeConstraint(QLayout::SetMinimumSize);
    layoutM->setContentsMargins(0, -1, 0, -1);
    for (const char* name : {"btn_CaptionIdentify", "btn_recordSound", "btn_recordScreen"}) {
        layoutM->addWidget(makeButton(name, m_toolBar, false));
    }
    horizontalLayout2->addLayout(layoutM);
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* layoutR = new QHBoxLayout();
    layoutR->setSpacing(8);
    layoutR->setSizeConstraint(QLayout::SetMinimumSize);
    layoutR->setContentsMargins(-1, -1, 8, -1);
    for (const char* name : {"btn_magnet_switch", "btn_adsorbSwitch", "btn_hoverLineSwitch"}) {
        BTimeLineWidgetButton* button = makeButton(name, m_toolBar, true);
        button->setCheckable(true);
        layoutR->addWidget(button);
    }
    m_buttons.value(QStringLiteral("btn_magnet_switch"))->setChecked(true);
    auto* layoutLL2 = new QHBoxLayout();
    layoutLL2->setSpacing(0);
    layoutLL2->setContentsMargins(0, -1, 0, -1);
    auto* line2 = new QLabel(m_toolBar);
    line2->setObjectName(QStringLiteral("lineLabel2"));
    line2->setFixedSize(1, 16);
    layoutLL2->addWidget(line2);
    layoutR->addLayout(layoutLL2);
    layoutR->addWidget(makeButton("btn_expandAll", m_toolBar, false));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(4);
    horizontalLayout->addWidget(makeButton("smallSlider", m_toolBar, false));
    m_rulerSlider = new QSlider(Qt::Horizontal, m_toolBar);
    m_rulerSlider->setObjectName(QStringLiteral("rulerSlider"));
    m_rulerSlider->setEnabled(false);
    m_rulerSlider->setMaximumWidth(150);
    m_rulerSlider->setMaximum(1000);
    horizontalLayout->addWidget(m_rulerSlider);
    horizontalLayout->addWidget(makeButton("bigSlider", m_toolBar, false));
    layoutR->addLayout(horizontalLayout);
    horizontalLayout2->addLayout(layoutR);
    verticalLayout2->addWidget(m_toolBar);

    m_playNeedleAndScrollWidget = new QWidget(this);
    m_playNeedleAndScrollWidget->setObjectName(QStringLiteral("playNeedleAndScrollWidget"));
    m_playNeedleAndScrollWidget->setMinimumHeight(40);
    auto* verticalLayout4 = new QVBoxLayout(m_playNeedleAndScrollWidget);
    verticalLayout4->setSpacing(0);
    verticalLayout4->setContentsMargins(0, 0, 0, 0);
    auto* area = new ScrollArea(m_playNeedleAndScrollWidget);
    m_scrollAreaMain = area;
    area->setObjectName(QStringLiteral("scrollAreaMain"));
    area->setLineWidth(0);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    area->setWidgetResizable(true);
    m_scrollContents = new QWidget();
    m_scrollContents->setObjectName(QStringLiteral("scrollContents"));
    m_scrollContents->setGeometry(0, 0, 938, 382);
    auto* verticalLayout3 = new QHBoxLayout(m_scrollContents);
    verticalLayout3->setSpacing(0);
    verticalLayout3->setContentsMargins(0, 0, 0, 0);
    m_frameLeftCtrlArea = new QFrame(m_scrollContents);
    m_frameLeftCtrlArea->setObjectName(QStringLiteral("frameLeftCtrlArea"));
    m_frameLeftCtrlArea->setMinimumSize(80, 0);
    m_frameLeftCtrlArea->setMaximumSize(80, 16777215);
    m_frameLeftCtrlArea->setFrameShape(QFrame::StyledPanel);
    m_frameLeftCtrlArea->setFrameShadow(QFrame::Raised);
    m_frameLeftCtrlArea->setLineWidth(0);
    m_btnMute = new QPushButton(m_frameLeftCtrlArea);
    m_btnMute->setObjectName(QStringLiteral("btnMute"));
    m_btnMute->setGeometry(26, 148, 28, 28);
    m_btnMute->setFixedSize(28, 28);
    m_btnMute->setIconSize(QSize(28, 28));
    m_btnMute->setIcon(QIcon(QString::fromLatin1(kImageDir) + QStringLiteral("mute.svg")));
    m_btnMute->setCheckable(true);
    m_btnMute->setFocusPolicy(Qt::NoFocus);
    verticalLayout3->addWidget(m_frameLeftCtrlArea);
    // The state must answer before the list builds its rows.
    m_config = new BTimelineWidgetConfig(this);
    m_config->registerTimeLienWidget(this);
    m_trackList = new BTrackListWidget(m_scrollContents);
    m_trackList->setObjectName(QStringLiteral("track_listWidget"));
    m_trackList->setMouseTracking(true);
    verticalLayout3->addWidget(m_trackList);
    area->setWidget(m_scrollContents);
    verticalLayout4->addWidget(area);
    verticalLayout2->addWidget(m_playNeedleAndScrollWidget);

    setWindowTitle(QCoreApplication::translate("BTimelineWidget", "Widget"));
    QMetaObject::connectSlotsByName(this);
}

QAbstractButton* BTimelineWidget::magnetSwitch() const { return m_buttons.value(QStringLiteral("btn_magnet_switch")); }
QPushButton* BTimelineWidget::adsorbSwitch() const { return m_buttons.value(QStringLiteral("btn_adsorbSwitch")); }
QPushButton* BTimelineWidget::hoverLineSwitch() const { return m_buttons.value(QStringLiteral("btn_hoverLineSwitch")); }
QPushButton* BTimelineWidget::undoButton() const { return m_buttons.value(QStringLiteral("btn_undo")); }
QPushButton* BTimelineWidget::redoButton() const { return m_buttons.value(QStringLiteral("btn_redo")); }

// ------------------------------------------------------------------ set-up

void BTimelineWidget::Init()
{
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    m_painterHelper = new BTimelineWidgetPainterHelper(this);
    BTtsControl::GetInstance()->SetTrackListWidget(m_trackList);
    InitConnects();
    InitRuler();
    slot_listwidget_rowCountChange();
    InitUI();
    InitDraftPath();
    m_jsonHelper = new BTimelineWidgetJsonHelper(this);
    m_btnStateTimer = new QTimer(this);
    m_btnStateTimer->setSingleShot(true);
    connect(m_btnStateTimer, &QTimer::timeout, this, &BTimelineWidget::updateBtnStateSyn);
    updateBtnStateSyn();
}

void BTimelineWidget::InitConnects()
{
    static const int registered = qRegisterMetaType<QPointer<BClip>>("BClipPtr");
    (void)registered;
    if (const QPointer<BTimeline> timeline = CurTimeline()) {
        connect(timeline, &BTimeline::sigTimelineDurationChanged, this, &BTimelineWidget::OnTimelineDurationChanged);
        connect(timeline, &BTimeline::sigCurPos, this, &BTimelineWidget::OnTimelinePosChanged, Qt::UniqueConnection);
        connect(timeline, &BTimeline::sigClipAdd, this, &BTimelineWidget::updateBtnStateAsyn, Qt::QueuedConnection);
        connect(timeline, &BTimeline::sigClipRemoved, this, &BTimelineWidget::updateBtnStateAsyn, Qt::QueuedConnection);
        connect(timeline, &BTimeline::sigClipMoved, this, &BTimelineWidget::updateBtnStateAsyn, Qt::QueuedConnection);
        connect(timeline, &BTimeline::sigClipTrimed, this, &BTimelineWidget::updateBtnStateAsyn, Qt::QueuedConnection);
        connect(timeline, &BTimeline::sigCheckIfEmpty, m_trackList, &BTrackListWidget::OnCheckIfEmpty);
        connect(timeline, &BTimeline::sigClipSpeedEdited, this, [this] { update(); });
        connect(this, &BTimelineWidget::sigClipOperate, timeline, &BTimeline::sigClipOperate, Qt::UniqueConnection);
    }
    if (BDraftManager* drafts = BEngineManager::Inst() ? BEngineManager::Inst()->getDraftManager() : nullptr) {
        connect(drafts, &BDraftManager::sigReadDraft, this, &BTimelineWidget::slotTrackStarted);
    }
    connect(m_trackList, &BTrackListWidget::sigTrackFinished, this, &BTimelineWidget::slotTrackFinished);
    connect(m_trackList, &BTrackListWidget::sigMarkRemoved, this, &BTimelineWidget::updateBtnStateAsyn,
            Qt::QueuedConnection);
    connect(m_trackList, &BTrackListWidget::sigAddClipWidgetFormOutSide, this,
            &BTimelineWidget::slot_listWidget_addClipWidgetFormOutSide);
    ConnectTrackList();
    connect(m_trackList, &BTrackListWidget::sigListEmpty, this, &BTimelineWidget::updateBtnStateAsyn);
    connect(m_trackList, &BTrackListWidget::sigUpendVideo, this, &BTimelineWidget::sigUpendVideo);
    connect(m_trackList, &BTrackListWidget::signalRowCountChange, this, &BTimelineWidget::slot_listwidget_rowCountChange);
    connect(m_trackList, &BTrackListWidget::sigFirstItemRectChange, this,
            &BTimelineWidget::slot_listWidget_fristItemRectChange);
    connect(m_trackList, &BTrackListWidget::sigUpdateCaptionBtnState, m_trackList, [this](bool enable) {
        m_buttons.value(QStringLiteral("btn_CaptionIdentify"))->setEnabled(enable);
    });
    connect(m_trackList, &BTrackListWidget::sigSliderZoom, this, &BTimelineWidget::slot_listWidget_sliderZoom);
    connect(m_trackList, &BTrackListWidget::signalDropFilesIn, this, &BTimelineWidget::signalDropFilesIn);
    connect(m_trackList, &BTrackListWidget::signalAdsorptionPointChange, m_painterHelper,
            [this](int64_t t) { m_painterHelper->slot_automaticAdsorption_pointChange(t); });
    connect(m_trackList, &BTrackListWidget::signalHoverNeedlePointChange, m_painterHelper,
            [this](int64_t t) { m_painterHelper->slot_hoverNeedle_pointChange(t); });
    connect(m_trackList, &BTrackListWidget::signalInsertTrackLine, m_painterHelper,
            [this](int row) { m_painterHelper->slot_tracklist_insertTrackLine(row); });
    connect(m_trackList, &BTrackListWidget::signalMovingClipsPointerMoved, m_painterHelper,
            [this](const QPoint& at) { m_painterHelper->slot_movingClips_pointerMoved(at); });
    connect(m_trackList, &BTrackListWidget::sigGetConfigPointer, this, &BTimelineWidget::slot_getTimeWidgetConfigPointer,
            Qt::DirectConnection);
    QScrollBar* h = m_scrollAreaMain->horizontalScrollBar();
    QScrollBar* v = m_scrollAreaMain->verticalScrollBar();
    connect(h, &QScrollBar::valueChanged, this, &BTimelineWidget::slot_scrollAreaHorizontalScrollBar_valueChanged);
    connect(v, &QScrollBar::rangeChanged, this, &BTimelineWidget::slot_scrollAreaVerticalScrollBar_rangeChanged);
    connect(v, &QScrollBar::valueChanged, this, &BTimelineWidget::slot_scrollAreaVerticalScrollBar_valueChanged);
    ConnectTimelineUpkeep();
}

void BTimelineWidget::InitRuler()
{
    m_ruler = new BTimeLineRuler(m_scrollContents);
    m_ruler->registerTimelineWidget(this);
    m_ruler->changeSize();
    QTimer::singleShot(100, this, [this] {
        KLOG_INFO("");
        UpdateRulerView();
    });
}

void BTimelineWidget::InitUI()
{
    m_trackList->Init2();
    for (QObject* watched : std::initializer_list<QObject*>{
             m_rulerSlider, m_trackList, m_trackList->viewport(), m_ruler, m_scrollContents, m_scrollAreaMain,
             m_scrollAreaMain->viewport(), m_scrollAreaMain->horizontalScrollBar(),
             m_scrollAreaMain->verticalScrollBar()}) {
        watched->installEventFilter(this);
    }
    m_scrollAreaMain->setStyleSheet(QStringLiteral("padding:0px;"));
    m_painterHelper->update();

    const bool adsorb = KvLocalSettings(QStringLiteral("TimeLine"))
                            .value(QStringLiteral("settingAdsorbSwitch"), true)
                            .toBool();
    QPushButton* adsorbButton = adsorbSwitch();
    m_adsorbTip = new ToolTips(adsorbButton);
    adsorbButton->setChecked(adsorb);
    m_adsorbTip->SetText(adsorb ? tr("close adsorb") : tr("open adsorb"));
    m_config->setAdsorb(adsorb);

    ResetPreviewLine();
    emit m_btnMute->toggled(false);

    const auto tip = [this](const char* button, const QString& text) {
        auto* t = new ToolTips(m_buttons.value(QLatin1String(button)));
        t->SetText(text);
        return t;
    };
    tip("btn_freeze", tr("freeze"));
    tip("btn_upend", tr("upend"));
    tip("btn_mirror", tr("mirror"));
    m_markTip = tip("btn_mark", tr("add mark"));
    tip("btn_CaptionIdentify", tr("convert captions"));
    tip("btn_recordSound", tr("record sound"));
    tip("btn_recordScreen", tr("record screen"));
    m_magnetTip = tip("btn_magnet_switch", tr("Turn Auto Magnet Off"));
    m_expandAllTip = tip("btn_expandAll", tr("full view"));
    tip("smallSlider", tr("zoom out"));
    tip("bigSlider", tr("zoom in"));
    connect(m_btnArrow, &BTimeLineWidgetCombobox::signalModeChange, this,
            &BTimelineWidget::slot_combobox_signalChange);
    m_config->sethoverNeedleSwitch(hoverLineSwitch()->isChecked());
}

void BTimelineWidget::ResetPreviewLine()
{
    const bool on =
        KvLocalSettings(QStringLiteral("TimeLine")).value(QStringLiteral("settingHoverLine"), true).toBool();
    QPushButton* button = hoverLineSwitch();
    button->setEnabled(true);
    if (!m_hoverLineTip) {
        m_hoverLineTip = new ToolTips(button);
    }
    button->setChecked(on);
    m_hoverLineTip->SetText(on ? tr("close preview line") : tr("open preview line"));
}

void BTimelineWidget::InitDraftPath()
{
    const QString folder = utils::GetAppDataCachePos() + QStringLiteral("/Upend/");
    QDir().mkpath(folder);
    if (const QPointer<BTimeline> timeline = CurTimeline()) {
        timeline->SetDraftPath(folder.toUtf8().constData());
        // The engine makes a file's first thumbnail as soon as a clip of it
        // is added: it must already have the strip's cell size.
        timeline->SetMovieParam(qma::ParamId(qma::MovieParam::ThumbWidth), BThumbRender::kCellWidth, 0, nullptr);
        timeline->SetMovieParam(qma::ParamId(qma::MovieParam::ThumbHeight), BThumbRender::kCellHeight, 0, nullptr);
    }
}

// ------------------------------------------------------------------ draft

void BTimelineWidget::slot_getTimeWidgetConfigPointer(BTimelineWidgetConfig** v)
{
    if (v) {
        *v = m_config;
    }
}

int BTimelineWidget::saveDraft(bool makeCover) { return m_jsonHelper ? m_jsonHelper->saveDraft(makeCover) : -1; }

void BTimelineWidget::storylineOrTtvStart()
{
    if (m_jsonHelper) {
        m_jsonHelper->reinitialize();
    }
    on_btn_expandAll_clicked();
}

void BTimelineWidget::undo()
{
    if (m_jsonHelper) {
        m_jsonHelper->undo();
    }
}

void BTimelineWidget::redo()
{
    if (m_jsonHelper) {
        m_jsonHelper->redo();
    }
}

void BTimelineWidget::on_btn_undo_clicked()
{
    if (m_config->trimingClipWidget() != 0) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("2:撤销"));
    undo();
}

void BTimelineWidget::on_btn_redo_clicked()
{
    if (m_config->trimingClipWidget() != 0) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("3:重做"));
    redo();
}

void BTimelineWidget::ShowNotice(const QString& text)
{
    m_lastNotice = text;
    KLOG_INFO("timeline notice: {}", text.toStdString());
    CKvReminderWidget::Show(text, this);
}

void BTimelineWidget::slotTrackStarted(const QString& fileNamePath, const QString&)
{
    // Shot links are not re-evaluated while the rows are being built.
    BTtvShotControl::instance()->StartTtvShotOperation(QStringLiteral("track"));
    emit sigTrackStarted(fileNamePath);
}

void BTimelineWidget::slotTrackFinished(int trackCounts, int clipCount)
{
    BTtvShotControl::instance()->EndTtvShotOperation(QStringLiteral("track"));
    emit sigTrackFinished(trackCounts, clipCount);
}

void BTimelineWidget::AddTimelineBtnClickedSensorEvent(const QString& code)
{
    const QList<QPointer<BClipWidget>> selected = m_trackList ? m_trackList->GetSelectClipWidgets() : QList<QPointer<BClipWidget>>();
    if (selected.isEmpty() || !selected.first()) {
        return;
    }
    static const QMap<int, const char*> names{{1, "video"}, {2, "audio"},    {6, "sticker"}, {9, "effect"},
                                              {8, "filter"}, {4, "subtitle"}, {11, "tone"}};
    const std::string track = names.value(selected.first()->Type(), "");
    const std::string draft = BEngineManager::Inst() && BEngineManager::Inst()->getDraftManager()
                                  ? BEngineManager::Inst()->getDraftManager()->uid().toStdString()
                                  : std::string();
    SensorsDataManager::GetInstance()->AddEvent(
        "editor.editor.track.all.click",
        {{"draft_id", draft}, {"Button_name", code.toStdString()}, {"track_name", track}}, true);
}

// ------------------------------------------------------------------ buttons

void BTimelineWidget::updateBtnStateAsyn()
{
    if (m_painterHelper) {
        m_painterHelper->update();
    }
    if (m_btnStateTimer && !m_btnStateTimer->isActive()) {
        m_btnStateTimer->start(100);
    }
}

void BTimelineWidget::updateBtnStateSyn()
{
    const QPointer<BTimeline> timeline = CurTimeline();
    const bool hasClip = timeline && timeline->IsHaveClip();
    for (const char* name : {"btn_expandAll", "smallSlider", "bigSlider"}) {
        m_buttons.value(QLatin1String(name))->setEnabled(hasClip);
    }
    m_rulerSlider->setEnabled(hasClip);
    UpdateEditButtons();
}

void BTimelineWidget::slot_listWidget_fristItemRectChange(QRect& rect)
{
    m_btnMute->move(m_frameLeftCtrlArea->width() / 2 - m_btnMute->width() / 2,
                    rect.top() + rect.height() / 2 - m_btnMute->height() / 2);
}

void BTimelineWidget::slot_listwidget_rowCountChange()
{
    int rows = 0;
    for (int i = 0; i < m_trackList->count(); ++i) {
        rows += m_trackList->sizeHintForRow(i);
    }
    const int height = std::max(rows, m_scrollAreaMain->viewport()->height());
    setScrollContentsSize(-1, height + 10);
}

// ------------------------------------------------------------------ switches

void BTimelineWidget::ExitPreview()
{
    if (const QPointer<BTimeline> timeline = CurTimeline()) {
        timeline->ExitPreview();
    }
}

void BTimelineWidget::on_btn_adsorbSwitch_clicked()
{
    AddTimelineBtnClickedSensorEvent(QStringLiteral("15:吸附开关"));
    ExitPreview();
    const bool on = adsorbSwitch()->isChecked();
    m_config->setAdsorb(on);
    m_adsorbTip->SetText(on ? tr("close adsorb") : tr("open adsorb"));
    const std::string draft = BEngineManager::Inst() && BEngineManager::Inst()->getDraftManager()
                                  ? BEngineManager::Inst()->getDraftManager()->uid().toStdString()
                                  : std::string();
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.track.adsorbent.click",
                                                {{"is_open", on ? "1" : "0"}, {"draft_id", draft}}, true);
}

void BTimelineWidget::on_btn_hoverLineSwitch_clicked()
{
    AddTimelineBtnClickedSensorEvent(QStringLiteral("16:预览轴开关"));
    ExitPreview();
    KvLocalSettings settings(QStringLiteral("TimeLine"));
    if (!m_hoverLineTip) {
        m_hoverLineTip = new ToolTips(hoverLineSwitch());
    }
    const bool on = hoverLineSwitch()->isChecked();
    m_hoverLineTip->SetText(on ? tr("close preview line") : tr("open preview line"));
    settings.setValue(QStringLiteral("settingHoverLine"), on);
    m_config->sethoverNeedleSwitch(on);
}

void BTimelineWidget::on_btn_magnet_switch_toggled(bool on)
{
    AddTimelineBtnClickedSensorEvent(QStringLiteral("14:磁吸开关"));
    if (!m_magnetTip) {
        m_magnetTip = new ToolTips(magnetSwitch());
    }
    m_magnetTip->SetText(on ? tr("Turn Auto Magnet Off") : tr("Turn Auto Magnet On"));
    m_config->setMagnet(on);
}

void BTimelineWidget::OnAlignLeft()
{
    if (m_config && m_config->magnet()) {
        if (BMiddleTrackWidget* main = m_trackList->MainTrack()) {
            main->AlignLeft(0);
        }
    }
}

void BTimelineWidget::slot_playWidget_tailorChange(bool on)
{
    m_config->setPlayWidgetTailor(on);
    hoverLineSwitch()->setEnabled(!on);
}

// ------------------------------------------------------------------ zoom

void BTimelineWidget::UpdatePixPerMSec(int value)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline) {
        return;
    }
    const double m = m_rulerSlider->minimum();
    const double M = m_rulerSlider->maximum();
    const double span = M - m;
    const double ratio = span > 0 ? (value - m) / span : 0;
    timeline->SetCurPixPerMSecond((std::pow(ratio, 4) * span + m) / 1000000.0);
}

void BTimelineWidget::UpdateRulerView()
{
    if (!isVisible()) {
        // A draft read while the panel is hidden is fitted when it shows.
        m_rulerViewPending = true;
        return;
    }
    if (!m_config || !BEngineManager::Inst() || m_config->undoing() || m_config->redoing() ||
        m_config->maticadSorption()) {
        return;
    }
    m_rulerViewPending = false;
    double x = (m_scrollAreaMain->width() - kLeft) / double(m_contentDurationMs) * 1000000.0;
    if (x >= kSliderTop) {
        return;
    }
    // A scroll area no wider than the control column would give a minimum
    // of 0 or less, and with it a zoom of 0 that every conversion divides by.
    x = std::max(x, 1.0);
    m_rulerSlider->setRange(static_cast<int>(x), kSliderMax);
    m_rulerSlider->setSingleStep(static_cast<int>((kSliderTop - x) / 100));
    m_rulerSlider->setValue(static_cast<int>(x));
    slot_scrollAreaHorizontalScrollBar_valueChanged();
    m_painterHelper->update();
    updateBtnStateAsyn();
}

bool BTimelineWidget::ShouldUpdateRuler(long long duration)
{
    if (m_config->undoing() || m_config->redoing() || m_config->replacingClipWidget() || m_config->dragMaterial()) {
        return false;
    }
    if (m_trackList->GetAllClipWidgetList().size() == 1) {
        return true;
    }
    if (duration > 0 && duration <= 0.1 * m_contentDurationMs) {
        return true;
    }
    return duration >= m_contentDurationMs;
}

void BTimelineWidget::OnTimelineDurationChanged(long long duration)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline || m_config->trimingClipWidget() != 0) {
        return;
    }
    if (duration == -1) {
        duration = timeline->GetDuration();
    }
    if (m_trackList->property("tracklistwidget is pasting clipwidget by mousePos").toBool()) {
        return;
    }
    if (ShouldUpdateRuler(duration)) {
        m_contentDurationMs = std::max<long long>(3000, static_cast<long long>(1.5 * duration));
        UpdateRulerView();
    }
}

void BTimelineWidget::on_btn_expandAll_clicked()
{
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("17:全览"));
    m_contentDurationMs = std::max<long long>(3000, static_cast<long long>(1.5 * timeline->GetDuration()));
    UpdateRulerView();
}

void BTimelineWidget::on_rulerSlider_valueChanged(int value)
{
    const QPointer<BTimeline> timeline = CurTimeline();
    const QPointer<BTimeline> main = BEngineManager::Inst() ? BEngineManager::Inst()->MainTimeline() : nullptr;
    const bool empty = m_trackList->GetAllClipWidgetList().isEmpty() && main && main->TrackCount() == 1;
    if (!empty) {
        ExitPreview();
    }
    m_painterHelper->update();
    updateBtnStateAsyn();
    UpdatePixPerMSec(value);
    UpdateScrollView();
    m_ruler->UpdateUnits(Zoom());
    slot_scrollAreaHorizontalScrollBar_valueChanged();
}

void BTimelineWidget::UpdateScrollView()
{
    QScrollBar* bar = m_scrollAreaMain->horizontalScrollBar();
    const int s = bar->value();
    m_ruler->changeSize();
    const double zoom = Zoom();
    const int width = std::max(static_cast<int>(m_contentDurationMs * zoom + kLeft), m_scrollAreaMain->width());
    setScrollContentsSize(width, -1);
    const QPointer<BTimeline> timeline = CurTimeline();
    if (!timeline || !m_painterHelper) {
        return;
    }
    const double n = timeline->GetTimelineCurPos() * zoom;
    bar->setValue(std::max(0, static_cast<int>(s + (n - m_painterHelper->whiteNeedlePosX()))));
    m_painterHelper->setWhiteNeedlePosX(static_cast<long long>(n));
}

void BTimelineWidget::setScrollContentsSize(int width, int height)
{
    if (width != -1) {
        QScrollBar* v = m_scrollAreaMain->verticalScrollBar();
        if (v->isVisible()) {
            width -= v->width();
        }
        m_scrollContents->setFixedWidth(width);
        // The scroll bars follow the contents at once, so a scroll value
        // set right after is not clamped to the old range.
        m_scrollContents->resize(width, m_scrollContents->height());
    }
    if (height != -1) {
        m_scrollContents->setFixedHeight(height - 10);
    }
}

void BTimelineWidget::slot_scrollAreaHorizontalScrollBar_valueChanged()
{
    if (!m_config || m_config->undoing() || m_config->redoing()) {
        return;
    }
    m_ruler->changeSize();
    const int s = m_scrollAreaMain->horizontalScrollBar()->value();
    const int w = width();
    m_ruler->SetVisibleRange(s, s + w);
    const double zoom = Zoom();
    const QPointer<BTimeline> timeline = CurTimeline();
    if (timeline && zoom > 0) {
        const long long start = std::max(0LL, static_cast<long long>((s - kLeft) / zoom));
        const long long end = static_cast<long long>((s + w - kLeft) / zoom);
        timeline->SetVisibleTimeRange(qMakePair(start, end));
        m_ruler->UpdateUnits(zoom);
    }
    m_painterHelper->update();
}

void BTimelineWidget::slot_scrollAreaVerticalScrollBar_rangeChanged()
{
    m_ruler->changeSize();
    UpdateScrollView();
}

void BTimelineWidget::slot_scrollAreaVerticalScrollBar_valueChanged() { m_ruler->changeSize(); }

void BTimelineWidget::BigSlider(int n)
{
    if (!m_rulerSlider->isEnabled()) {
        return;
    }
    ExitPreview();
    const long long v = m_rulerSlider->value() + static_cast<long long>(n) * m_rulerSlider->singleStep();
    m_rulerSlider->setValue(static_cast<int>(std::min<long long>(v, m_rulerSlider->maximum())));
    slot_scrollAreaHorizontalScrollBar_valueChanged();
}

void BTimelineWidget::SmallSlider(int n)
{
    if (!m_rulerSlider->isEnabled()) {
        return;
    }
    ExitPreview();
    const long long v = m_rulerSlider->value() - static_cast<long long>(n) * m_rulerSlider->singleStep();
    m_rulerSlider->setValue(static_cast<int>(std::max<long long>(v, m_rulerSlider->minimum())));
    slot_scrollAreaHorizontalScrollBar_valueChanged();
}

void BTimelineWidget::on_bigSlider_clicked()
{
    if (!m_buttons.value(QStringLiteral("bigSlider"))->isEnabled() || m_config->movingClipWidget()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("19:轨道放大"));
    BigSlider(1);
}

void BTimelineWidget::on_smallSlider_clicked()
{
    if (!m_buttons.value(QStringLiteral("smallSlider"))->isEnabled() || m_config->movingClipWidget()) {
        return;
    }
    AddTimelineBtnClickedSensorEvent(QStringLiteral("18:轨道缩小"));
    SmallSlider(1);
}

void BTimelineWidget::slot_listWidget_sliderZoom(int value)
{
    if (!m_rulerSlider->isEnabled()) {
        return;
    }
    ExitPreview();
    if (value <= 0) {
        SmallSlider(1);
    } else {
        BigSlider(1);
    }
}

void BTimelineWidget::AdjustRulerSliderByMousePos(const QPoint& pos)
{
    if (!m_rulerSlider->isEnabled()) {
        return;
    }
    const double m = m_rulerSlider->minimum();
    const double M = m_rulerSlider->maximum();
    const double v = (pos.x() - 4) / double(m_rulerSlider->width() - 10) * (M - m) + m;
    if (v >= m && v <= M) {
        m_rulerSlider->setValue(static_cast<int>(v));
        slot_scrollAreaHorizontalScrollBar_valueChanged();
    }
}

int BTimelineWidget::dragNeedlePos(long long time)
{
    const double zoom = Zoom();
    if (!(zoom > 0)) {
        return 0;
    }
    QScrollBar* bar = m_scrollAreaMain->horizontalScrollBar();
    const int x = static_cast<int>(time * zoom) + kLeft;
    const int s = bar->value();
    const int view = m_scrollAreaMain->viewport()->width();
    if (x > s + view - 10) {
        bar->setValue(x - view + 10);
        return bar->value() != s ? 1 : 0;
    }
    if (x < s + kLeft) {
        bar->setValue(std::max(0, x - kLeft));
        return bar->value() != s ? 2 : 0;
    }
    return 0;
}

void BTimelineWidget::OnTimelinePosChanged(double)
{
    m_painterHelper->update();
    updateBtnStateAsyn();
}

void BTimelineWidget::slot_listWidget_addClipWidgetFormOutSide(QPointer<BClip> clip)
{
    QTimer::singleShot(10, this, [this, clip] {
        KLOG_INFO("");
        if (!clip) {
            return;
        }
        // Vertical alignment to the clip's row.
        for (const QPointer<BClipWidget>& widget : m_trackList->GetAllClipWidgetList()) {
            BTrackWidget* row = widget && widget->GetClip() == clip ? m_trackList->GetTrackWidgetByClipWidget(widget)
                                                                    : nullptr;
            if (row) {
                const QPoint at = m_trackList->trackWidgetPos(row);
                m_scrollAreaMain->ensureVisible(at.x(), at.y() + row->height() / 2, 0, row->height() / 2);
                break;
            }
        }
    });
}

// ------------------------------------------------------------------ events

void BTimelineWidget::wheelEvent(QWheelEvent* event)
{
    HandleWheel(event);
    event->ignore();
}

void BTimelineWidget::HandleWheel(QWheelEvent* event)
{
    // X11 marks no wheel event as synthesized: a pixel delta tells a
    // trackpad (or another smooth-scrolling device) from a mouse wheel.
    if (event->source() == Qt::MouseEventNotSynthesized && event->pixelDelta().isNull()) {
        HandleWheelByMouse(event);
    } else if (event->source() == Qt::MouseEventSynthesizedBySystem || !event->pixelDelta().isNull()) {
        HandleWheelByTrackpad(event);
    }
}

void BTimelineWidget::HandleWheelByMouse(QWheelEvent* event)
{
    const int d = DominantDelta(event);
    KvShortCutManager* shortcuts = KvShortCutManager::Instance();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (shortcuts->CheckConstShortcutModifiers(mods, KvShortCutManager::TrackScrollLeftRight)) {
        QScrollBar* bar = m_scrollAreaMain->horizontalScrollBar();
        bar->setValue(bar->value() - d);
    } else if (shortcuts->CheckConstShortcutModifiers(mods, KvShortCutManager::TrackScrollUpDown)) {
        QScrollBar* bar = m_scrollAreaMain->verticalScrollBar();
        bar->setValue(bar->value() - d);
    } else if (shortcuts->CheckConstShortcutModifiers(mods, KvShortCutManager::TrackZoom)) {
        ExitPreview();
        if (d > 0) {
            BigSlider(1);
        } else if (d < 0) {
            SmallSlider(1);
        }
    }
}

void BTimelineWidget::HandleWheelByTrackpad(QWheelEvent* event)
{
    const int d = DominantDelta(event);
    if (KvShortCutManager::Instance()->CheckConstShortcutModifiers(event->modifiers(), KvShortCutManager::TrackZoom)) {
        ExitPreview();
        if (d > 0) {
            BigSlider(1);
        } else if (d < 0) {
            SmallSlider(1);
        }
        return;
    }
    if (m_inNativeGesture) {
        return;
    }
    const QPoint a = event->angleDelta();
    if (std::abs(a.x()) < std::abs(a.y())) {
        QScrollBar* bar = m_scrollAreaMain->verticalScrollBar();
        bar->setValue(bar->value() - a.y());
    } else if (a.x() != 0) {
        QScrollBar* bar = m_scrollAreaMain->horizontalScrollBar();
        bar->setValue(bar->value() - a.x());
    }
}

bool BTimelineWidget::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: m_inNativeGesture = true; break;
        case Qt::EndNativeGesture: m_inNativeGesture = false; break;
        case Qt::ZoomNativeGesture: {
            const int k = static_cast<int>(gesture->value() * 1000);
            const int steps = std::abs(k) / 20 + 1;
            if (k > 0) {
                BigSlider(steps);
            } else if (k < 0) {
                SmallSlider(steps);
            }
            break;
        }
        default: break;
        }
    }
    return QFrame::event(event);
}

bool BTimelineWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // No child scrolls or zooms by itself: the timeline decides.
        HandleWheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    if (watched == m_rulerSlider && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        AdjustRulerSliderByMousePos(static_cast<QMouseEvent*>(event)->pos());
        if (const QPointer<BTimeline> timeline = CurTimeline()) {
            emit timeline->sigPixPerMSecChangingDone();
        }
        return false;
    }
    if (watched == m_trackList &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved || event->type() == QEvent::FocusIn)) {
        if (m_painterHelper) {
            m_painterHelper->update();
        }
    } else if (watched == m_ruler && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_painterHelper->update();
    } else if (watched == m_scrollAreaMain && event->type() == QEvent::KeyPress) {
        // Voice-over recording would take presses here first; it is not
        // built, so presses go on. Arrow keys do not scroll the area.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            const QPointer<BTimeline> timeline = CurTimeline();
            QScrollBar* bar = m_scrollAreaMain->horizontalScrollBar();
            const double n = timeline ? timeline->GetCurPos() * Zoom() : 0;
            if (key == Qt::Key_Right &&
                m_scrollAreaMain->verticalScrollBar()->width() + n >= bar->value() + m_scrollAreaMain->width()) {
                bar->setValue(qRound(n));
            } else if (key == Qt::Key_Left && n < bar->value()) {
                bar->setValue(bar->value() - m_scrollAreaMain->width());
            }
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void BTimelineWidget::showEvent(QShowEvent* event)
{
    slot_listwidget_rowCountChange();
    m_ruler->changeSize();
    QFrame::showEvent(event);
    if (m_rulerViewPending) {
        // After the layout has given the panel its size; an empty timeline
        // keeps the zoom it has.
        QTimer::singleShot(0, this, [this] {
            if (m_rulerViewPending && !m_trackList->GetAllClipWidgetList().isEmpty()) {
                UpdateRulerView();
            }
        });
    }
}

void BTimelineWidget::resizeEvent(QResizeEvent* event)
{
    // A full view fitted while the panel was still being laid out (no wider
    // than its control column, which gives the smallest zoom) is fitted
    // again to the width the panel has now.
    if (event->oldSize().width() != event->size().width() && m_rulerSlider->value() == m_rulerSlider->minimum()) {
        UpdateRulerView();
    }
    UpdateScrollView();
    slot_listwidget_rowCountChange();
    slot_scrollAreaHorizontalScrollBar_valueChanged();
    if (m_painterHelper) {
        m_painterHelper->changeSize();
    }
    m_ruler->changeSize();
    m_config->setScrollAreaHeight(m_scrollAreaMain->height());
    QFrame::resizeEvent(event);
}

void BTimelineWidget::enterEvent(QEvent* event)
{
    if (m_painterHelper) {
        m_painterHelper->update();
    }
    QFrame::enterEvent(event);
}

void BTimelineWidget::leaveEvent(QEvent* event)
{
    if (m_painterHelper) {
        m_painterHelper->update();
    }
    QFrame::leaveEvent(event);
}
