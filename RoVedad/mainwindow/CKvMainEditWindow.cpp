// The main window's frame: construction, title bar, panel layout and wiring,
// window handlers, closing and the opening of a project.
#include "CKvMainEditWindow.h"

#include "BABManager.h"
#include "BEngineManager.h"
#include "BIconButton.h"
#include "BMaterialInst.h"
#include "BPlayerPanel.h"
#include "BSplitter.h"
#include "BTimelineWidget.h"
#include "BTimelineWidgetJsonHelper.h"
#include "CKvCommonDialogs.h"
#include "CKvGlobalApp.h"
#include "CKvReminderWidget.h"
#include "CKvSmallWidgets.h"
#include "CKvWidgetContainer.h"
#include "KvDevTools.h"
#include "KvMainTitleCenterWidget.h"
#include "BPanelManager.h"
#include "CKvBrowserPanel.h"
#include "KvRecords.h"
#include "KvUtils.h"
#include "PerformanceInsights.h"
#include "SensorsDataManager.h"
#include "SubmissionPenetrationBuriedPointManager.h"

#include <KivoLog.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitMainWindowResources() { Q_INIT_RESOURCE(kivo_mainwin); }

namespace {

constexpr int kTitleHeight = 36;
constexpr int kEdgeBand = 5;       // the border band that resizes the window
constexpr int kSnapDistance = 11;  // a title drag released this near a screen edge maximises

}  // namespace

CKvMainEditWindow::CKvMainEditWindow(QWidget* parent) : QMainWindow(parent)
{
    InitMainWindowResources();
    // Frameless: the title bar below is the window's own.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    connect(this, &CKvMainEditWindow::closeBtnClicked, this, &CKvMainEditWindow::on_btnCloseClicked);
    connect(this, &CKvMainEditWindow::minBtnClicked, this, &CKvMainEditWindow::on_btnMinClicked);

    // The menus sit in the title bar, after the logo.
    nativeMenuBar = new QMenuBar(nullptr);
    nativeMenuBar->setNativeMenuBar(false);
    nativeMenuBar->setObjectName(QStringLiteral("mainMenuBar"));

    // The application object knows the window's events by its window's name
    // ("MainEditWindowWindow"), which follows from this name.
    setObjectName(QStringLiteral("MainEditWindow"));
    setAttribute(Qt::WA_MouseTracking);
    resize(800, 600);
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(form);
    setWindowTitle(QCoreApplication::translate("CKvMainEditWindow", "KIVO"));

    initTitleWidget();
    initCenterWidget();
    initFileMenu();
    initEditMenu();
    initHelpMenu();
    initShortcutMenu();
    initHardWareSetting();
    updateMenuShortcut();

    if (CKvGlobalApp* app = CKvGlobalApp::Inst()) {
        app->setWindowInstance(this);
        connect(app, &CKvGlobalApp::globalMousePressed, this, &CKvMainEditWindow::on_globalMousePressed);
        connect(app, &CKvGlobalApp::globalMouseReleased, this, &CKvMainEditWindow::on_globalMouseReleased);
    }

    if (QScreen* screen = QGuiApplication::primaryScreen())
        setMinimumSize(screen->availableGeometry().size());
    minimumRect = QRect(QPoint(0, 0), minimumSize());

    // Keyboard shortcuts belong to the window: no button, combo box or
    // slider takes the focus from it.
    setFocusPolicy(Qt::ClickFocus);
    setFocus(Qt::ActiveWindowFocusReason);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) || qobject_cast<QSlider*>(child))
            child->setFocusPolicy(Qt::NoFocus);
    }

    CKvWidgetContainer::GetInstance()->mainEditWindow = this;

    KvShortCutManager* manager = KvShortCutManager::Instance();
    connect(manager, &KvShortCutManager::ShortCutMapChanged, this, &CKvMainEditWindow::updateMenuShortcut);
    connect(manager, &KvShortCutManager::ShortCutMapChanged, this, &CKvMainEditWindow::on_shortcutChanged);
    on_shortcutChanged();

    SubmissionPenetrationBuriedPointManager::Instance()->Reset();

    auto placeOverlay = [this] {
        if (performanceInsights)
            performanceInsights->move(width() - performanceInsights->width(), height() - performanceInsights->height());
    };
    if (DevelopTools::Instance()->isOpen) {
        performanceInsights = new PerformanceInsights(this);
        placeOverlay();
        performanceInsights->show();
    }
    connect(DevelopTools::Instance(), &DevelopTools::Toggled, this, [this, placeOverlay](bool open) {
        if (!performanceInsights)
            performanceInsights = new PerformanceInsights(this);
        placeOverlay();
        performanceInsights->setVisible(open);
    });

    setAcceptDrops(true);
    editingClock = new QElapsedTimer();
    BABManager::Inst()->startRequest({BABTypeVoiceClone});
}

CKvMainEditWindow::~CKvMainEditWindow()
{
    reportTrackData(0, -1, -1);
    if (BEngineManager::IsRegisterd())
        BEngineManager::UnRegister();
    CKvWidgetContainer* container = CKvWidgetContainer::GetInstance();
    if (container->mainEditWindow == this)
        container->mainEditWindow = nullptr;
    if (CKvGlobalApp* app = CKvGlobalApp::Inst()) {
        if (app->windowInstance() == this)
            app->setWindowInstance(nullptr);
    }
    delete editingClock;
    // The menu bar lives in the title bar's layout, which owns it.
}

// --- Title bar -------------------------------------------------------------------------

void CKvMainEditWindow::initTitleWidget()
{
    // Left: logo, menus, auto-save tip.
    auto* left = new QWidget(this);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(16);
    auto* logoGroup = new QWidget(left);
    auto* logoLayout = new QHBoxLayout(logoGroup);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(2);
    stdBtnLabel = new QLabel(logoGroup);
    stdBtnLabel->setObjectName(QStringLiteral("std_btn_label"));
    stdBtnLabel->setFixedSize(38, 21);
    stdBtnLabel->hide();  // no system buttons are drawn into this frame
    auto* logo = new QLabel(logoGroup);
    logo->setObjectName(QStringLiteral("label_logo"));
    logo->setFixedSize(56, 16);
    logoLayout->addWidget(stdBtnLabel);
    logoLayout->addWidget(logo);
    autoSaveTip = new QLabel(left);
    autoSaveTip->setObjectName(QStringLiteral("autoSaveTip"));
    autoSaveTip->setFixedSize(200, 26);
    leftLayout->addWidget(logoGroup);
    leftLayout->addWidget(nativeMenuBar);
    leftLayout->addWidget(autoSaveTip);
    leftLayout->addStretch();

    // Right: shortcut and export buttons, login avatar, window buttons.
    auto* right = new QWidget(this);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    btnShortcut = new BIconButton(right);
    btnShortcut->setText(tr("Shortcut"));
    btnShortcut->setIcon(QStringLiteral(":/btn-shortcut"), QSize(16, 16));
    btnShortcut->SetDistance(4);
    btnShortcut->SetHorizonPadding(8);
    // 76 x 24, wider where this platform's font needs it.
    btnShortcut->setFixedSize(qMax(76, btnShortcut->contentWidth()), 24);
    connect(btnShortcut, &QPushButton::clicked, this, &CKvMainEditWindow::on_btnShortcutClicked);
    btnExport = new BIconButton(right);
    btnExport->setText(tr("Export"));
    btnExport->setIcon(QStringLiteral(":/btn-export"), QSize(16, 16));
    btnExport->SetDistance(4);
    btnExport->SetHorizonPadding(8);
    btnExport->setStyleSheet(QStringLiteral("BIconButton {background: #FF6490;border-radius: 4px;} "
                                            "BIconButton:hover{ background: #FF64C2; } "
                                            "BIconButton::menu-indicator{ width:0px; } "
                                            "BIconButton * { color: #ffffff }; "));
    btnExport->setFixedSize(qMax(64, btnExport->contentWidth()), 24);
    connect(btnExport, &QPushButton::clicked, this, &CKvMainEditWindow::on_exportClicked);
    btnLogin = new QPushButton(right);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setFlat(true);
    btnLogin->setAutoFillBackground(true);
    btnLogin->setFixedSize(28, 28);
    btnLogin->setIconSize(QSize(28, 28));
    btnLogin->setStyleSheet(
        QStringLiteral("QPushButton {background-image: url(:/img-back-loginBtn.svg); background-repeat: no-repeat; "
                       "border-radius: 14px;} QPushButton:hover {background-image: url(:/img-back-loginBtn-hover.svg); "
                       "background-repeat: no-repeat;}"));
    // The login flow is not part of the editor yet.
    connect(btnLogin, &QPushButton::clicked, this, &CKvMainEditWindow::showNotAvailable);

    windowButtonsWidget = new QWidget(right);
    auto* buttonsLayout = new QHBoxLayout(windowButtonsWidget);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(8);
    btnMin = new QPushButton(windowButtonsWidget);
    btnMin->setObjectName(QStringLiteral("btn_min"));
    btnMax = new QPushButton(windowButtonsWidget);
    btnMax->setObjectName(QStringLiteral("btn_max"));
    btnClose = new QPushButton(windowButtonsWidget);
    btnClose->setObjectName(QStringLiteral("btn_close"));
    for (QPushButton* b : {btnMin, btnMax, btnClose})
        buttonsLayout->addWidget(b);
    connect(btnMin, &QPushButton::clicked, this, &CKvMainEditWindow::on_btnMinClicked);
    connect(btnMax, &QPushButton::clicked, this, &CKvMainEditWindow::on_btnMaxClicked);
    connect(btnClose, &QPushButton::clicked, this, &CKvMainEditWindow::on_btnCloseClicked);

    rightLayout->addStretch();
    rightLayout->addWidget(btnShortcut);
    rightLayout->addSpacing(12);
    rightLayout->addWidget(btnExport);
    rightLayout->addSpacing(24);
    rightLayout->addWidget(btnLogin);
    rightLayout->addSpacing(24);
    rightLayout->addWidget(windowButtonsWidget);

    // Middle: the project name.
    titleCenterWidget =
        new KvMainTitleCenterWidget(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm")), this);
    connect(titleCenterWidget, &KvMainTitleCenterWidget::signalProjectNameChanged, this, [this] {
        BEngineManager* engine = BEngineManager::Inst();
        if (engine && engine->getDraftManager())
            engine->getDraftManager()->setDraftName(titleCenterWidget->projectName);
    });

    titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(10, 0, 10, 0);
    titleLayout->addWidget(left, 1, Qt::AlignLeft);
    titleLayout->addWidget(titleCenterWidget, 0);
    titleLayout->addWidget(right, 1, Qt::AlignRight);
    titleBar->setFixedHeight(kTitleHeight);
    titleBar->installEventFilter(this);
}

// --- Panels ------------------------------------------------------------------------------

void CKvMainEditWindow::initCenterWidget()
{
    BEngineManager* engine = BEngineManager::Inst();
    BDraftManager* drafts = engine ? engine->getDraftManager() : nullptr;
    QPointer<BTimeline> current = engine ? engine->CurTimeline() : QPointer<BTimeline>();

    auto* upper = new BSplitter(Qt::Horizontal, this);
    playerPanel = new BPlayerPanel(upper);
    panelManager = new BPanelManager(upper);
    upper->addWidget(playerPanel);
    upper->addWidget(panelManager);
    upper->setSizes({20000, 10000});
    upper->setChildrenCollapsible(false);
    playerPanel->setMinimumHeight(239);
    panelManager->setMinimumHeight(239);

    auto* vertical = new BSplitter(Qt::Vertical, this);
    timelineWidget = new BTimelineWidget(vertical);
    vertical->addWidget(upper);
    vertical->addWidget(timelineWidget);
    vertical->setSizes({90000, 110000});
    vertical->setChildrenCollapsible(false);
    timelineWidget->setMinimumHeight(206);

    auto* horizontal = new BSplitter(Qt::Horizontal, this);
    browserPanel = new CKvBrowserPanel(horizontal);
    browserPanel->setObjectName(QStringLiteral("browserPanel"));
    horizontal->addWidget(browserPanel);
    horizontal->addWidget(vertical);
    horizontal->setSizes({10000, 30000});
    horizontal->setChildrenCollapsible(false);

    centralContainer = new QWidget(this);
    centralContainer->setObjectName(QStringLiteral("centralContainer"));
    auto* layout = new QVBoxLayout(centralContainer);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(titleBar);
    layout->addWidget(horizontal);
    centralContainer->setMouseTracking(true);
    centralContainer->installEventFilter(this);
    setCentralWidget(centralContainer);
    browserPanel->installEventFilter(this);
    panelManager->installEventFilter(this);
    connectBrowser(current);
    connectProperties(current, upper);

    // The timeline view and the draft document.
    connect(timelineWidget, &BTimelineWidget::sigTrackStarted, this, &CKvMainEditWindow::OnTrackStart);
    connect(timelineWidget, &BTimelineWidget::sigTrackFinished, this, &CKvMainEditWindow::OnTrackFinished);
    connect(timelineWidget, &BTimelineWidget::sigAutoSaveDraft, this, &CKvMainEditWindow::slot_engine_autosavedraft);
    connect(timelineWidget, &BTimelineWidget::sigSaveDraft, this, &CKvMainEditWindow::slot_timeLineWidget_saveDraft);
    connect(timelineWidget, &BTimelineWidget::sigReadDraft, this, &CKvMainEditWindow::slot_timeLineWidget_readDraft);
    connect(timelineWidget, &BTimelineWidget::sigDisableWholeViewExceptTimeline, this,
            &CKvMainEditWindow::OnDisableWholeViewExceptTimeline);
    connect(timelineWidget->JsonHelper(), &BTimelineWidgetJsonHelper::sigDraftOpened, this,
            [this] { timelineOpening = false; });
    if (drafts)
        connect(drafts, &BDraftManager::sigDraftDamaged, this, &CKvMainEditWindow::onDraftDamaged);

    // The monitor panel.
    connect(playerPanel, &BPlayerPanel::SignalTitleChanged, titleCenterWidget,
            &KvMainTitleCenterWidget::OnChangeTitleText);
    connect(playerPanel, &BPlayerPanel::SignalAddItem, this, &CKvMainEditWindow::OnSignalPlayerAddItem);
    connect(playerPanel, &BPlayerPanel::SignalPreviewTrimChanged, this,
            [this](const int64_t& trimIn, const int64_t& trimOut) {
                const QString path = playerPanel->PreviewedMaterialPath();
                if (!path.isEmpty())
                    BMaterialInst::Inst()->UpdateInOutPoints(path, {path, trimIn, trimOut});
            });
    connect(this, &CKvMainEditWindow::beforeShortcutTrigger, playerPanel,
            [this](KvShortCutManager::EditedShortcut) { playerPanel->OnShorcutToCloseMattingStraw(); });
    if (current)
        connect(playerPanel, &BPlayerPanel::SignalExitPreview, current.data(), &BTimeline::ExitPreview);

    // The export signals of the timeline current now; the export dialog
    // that would show them does not exist yet.
    if (current) {
        connect(current, &BTimeline::sigCurMakePos, this,
                [](long long, int percent) { KLOG_DEBUG("export progress {}%", percent); });
        connect(current, &BTimeline::sigMakeDone, this, [] { KLOG_DEBUG("export done"); });
        connect(current, &BTimeline::sigMakeStop, this, [] {});
    }
}

// --- Window handlers ------------------------------------------------------------------------

void CKvMainEditWindow::delayShowMax() { showMaximized(); }

void CKvMainEditWindow::on_btnMinClicked()
{
    leavePreview();
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline())
            emit timeline->sigUnselectAllItem();
    }
    showMinimized();
}

void CKvMainEditWindow::on_btnMaxClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CKvMainEditWindow::on_btnCloseClicked()
{
    KLOG_SCOPE();
    closeSensors();
    exitRoute = 0;
    if (isTtvDraft)
        emit sigTtvDraftClosed(ttvDraftId);
    closedByButton = true;
    close();
}

void CKvMainEditWindow::closeEvent(QCloseEvent* event)
{
    if (closing) {
        // The draft was saved at the first close; the route stays as that
        // close left it.
        KLOG_WARN("close event called error");
        emit backHomeWindow(1);
        event->accept();
        return;
    }
    if (!closedByButton)
        exitRoute = 2;
    closing = true;
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
            timeline->ExitPreview();
            timeline->Stop(false);
        }
    }
    KLOG_INFO("Engine stoped, to save draft");
    saveDraftNow();
    closedByButton = false;
    emit backHomeWindow(0);
    event->accept();
}

void CKvMainEditWindow::RequestQuit()
{
    quitRequested = true;
    if (closeAllowed) {
        closedByButton = false;
        close();
    } else {
        emit shouldQuit();
    }
}

bool CKvMainEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == titleBar) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            on_btnMaxClicked();
            return true;
        }
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // The window manager moves the window; where it cannot, the
            // release decides about maximising.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            setProperty("oldRect", geometry());
            setProperty("pressPoint", mouse->globalPos() - frameGeometry().topLeft());
            return true;
        }
        if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && property("pressPoint").isValid()) {
            move(mouse->globalPos() - property("pressPoint").toPoint());
            return true;
        }
        if (type == QEvent::MouseButtonRelease && property("pressPoint").isValid()) {
            setProperty("pressPoint", QVariant());
            const QScreen* screen = QGuiApplication::screenAt(mouse->globalPos());
            const QRect area = screen ? screen->availableGeometry() : QRect();
            const QPoint p = mouse->globalPos();
            if (area.isValid() && (p.y() - area.top() < kSnapDistance || area.bottom() - p.y() < kSnapDistance ||
                                   p.x() - area.left() < kSnapDistance || area.right() - p.x() < kSnapDistance)) {
                setProperty("autoRect", property("oldRect"));
                showMaximized();
            }
            return true;
        }
    } else if ((watched == centralContainer || watched == this) && !isMaximized()) {
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mapFromGlobal(mouse->globalPos());
            Qt::Edges edges;
            if (p.x() < kEdgeBand)
                edges |= Qt::LeftEdge;
            if (p.x() >= width() - kEdgeBand)
                edges |= Qt::RightEdge;
            if (p.y() < kEdgeBand)
                edges |= Qt::TopEdge;
            if (p.y() >= height() - kEdgeBand)
                edges |= Qt::BottomEdge;
            if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
                resizeEdges = edges;
                const bool diagonalA =
                    edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
                const bool diagonalB =
                    edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge);
                if (diagonalA)
                    setCursor(Qt::SizeFDiagCursor);
                else if (diagonalB)
                    setCursor(Qt::SizeBDiagCursor);
                else if (edges & (Qt::LeftEdge | Qt::RightEdge))
                    setCursor(Qt::SizeHorCursor);
                else if (edges & (Qt::TopEdge | Qt::BottomEdge))
                    setCursor(Qt::SizeVerCursor);
                else
                    unsetCursor();
            } else if (type == QEvent::MouseButtonPress && edges && mouse->button() == Qt::LeftButton &&
                       windowHandle()) {
                windowHandle()->startSystemResize(edges);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CKvMainEditWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (performanceInsights)
        performanceInsights->move(width() - performanceInsights->width(), height() - performanceInsights->height());
}

void CKvMainEditWindow::dragEnterEvent(QDragEnterEvent* event) { event->accept(); }

bool CKvMainEditWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // Launch messages arrive through the single-instance channel on this
    // platform; a native event carries none, so nothing is sent for it.
    const QString text = utils::getNativeMessage(eventType, message, result);
    if (!text.isEmpty())
        emit sigHasNativeMessage(text);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void CKvMainEditWindow::on_globalMousePressed(QEvent* event, bool*)
{
    if (event->type() == QEvent::MouseButtonPress)
        updateBtnsState();
}

void CKvMainEditWindow::on_globalMouseReleased(QEvent*, bool*)
{
    static const QStringList keepSelection = {QStringLiteral("MainEditWindow"), QStringLiteral("PlayerPanel"),
                                              QStringLiteral("CKvListWidget"), QStringLiteral("AudioPreviewPanel"),
                                              QStringLiteral("DefaultCaption")};
    QWidget* focus = QApplication::focusWidget();
    if (focus && keepSelection.contains(focus->objectName()))
        return;
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline()) {
            emit timeline->sigUnselectAllItem();
            timeline->ExitPreview();
        }
    }
}

void CKvMainEditWindow::on_ShowMainWindowCover(const bool& show)
{
    if (show) {
        if (!screenCover) {
            screenCover = new QWidget(this);
            screenCover->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(0,0,0,150);border:none;}"));
        }
        screenCover->resize(size());
        screenCover->show();
        screenCover->raise();
    } else if (screenCover) {
        screenCover->hide();
    }
}

void CKvMainEditWindow::OnDisableWholeViewExceptTimeline(bool disable, QPointer<QWidget>& cover)
{
    if (!disable) {
        cover = nullptr;
        if (upperCover)
            upperCover->hide();
        if (leftCover)
            leftCover->hide();
        return;
    }
    if (!upperCover) {
        upperCover = new CKvCoverWidget(this);
        leftCover = new CKvCoverWidget(this);
    }
    upperCover->resize(width(), height() - timelineWidget->height() + 27);
    const int x = timelineWidget->mapToGlobal(QPoint(0, 0)).x();
    leftCover->resize(x, height());
    leftCover->move(0, upperCover->height());
    // The monitor's render view stays uncovered.
    const QRect view = playerPanel->GetGlobalRenderViewRect();
    upperCover->setRegionPoints({RegionPoint{view.left(), view.top(), view.width(), view.height()}});
    leftCover->setRegionPoints({RegionPoint{0, 0, 0, 0}});
    for (CKvCoverWidget* c : {upperCover.data(), leftCover.data()}) {
        c->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(0,0,0,100);border:none;}"));
        c->show();
        c->raise();
    }
    cover = leftCover.data();
}

// --- Opening -----------------------------------------------------------------------------------

void CKvMainEditWindow::initEditWindowByDraft(const QString& draftId, const QString& name, const QString& flowId)
{
    KLOG_DEBUG("initEditWindowByDraft name {} draftPath {}", name.toStdString(), draftId.toStdString());
    BMaterialInst::Inst()->ClearInOutPoints();
    draftDamaged = false;
    if (BEngineManager* engine = BEngineManager::Inst())
        engine->initDraftPath(draftId, name, flowId);
    // A new draft has nothing on disk that its snapshots could replace.
    timelineOpening = !draftId.isEmpty();
    if (!name.isEmpty()) {
        titleCenterWidget->SetProjectName(name, true);
        if (editingClock)
            editingClock->start();
    } else {
        delete editingClock;
        editingClock = nullptr;
    }
}

void CKvMainEditWindow::initEditWindowByStoryline(std::shared_ptr<storyboard::model::SceneList> scenes,
                                                  bool withCaptions)
{
    if (!scenes)
        return;
    KLOG_INFO("initEditWindowByStoryline (captions {}): storyline opening is not available yet", withCaptions);
}

void CKvMainEditWindow::initEditWindowByTtv(const TtvDetail& detail)
{
    KLOG_INFO("initEditWindowByTtv {}: text-to-video opening is not available yet", detail.id.toStdString());
}

void CKvMainEditWindow::setProjectName(const QString& name)
{
    if (!name.isEmpty())
        titleCenterWidget->SetProjectName(name, true);
}

void CKvMainEditWindow::onDraftDamaged(const QString& uid, const QString& folder)
{
    draftDamaged = true;
    KLOG_ERROR("draft {} cannot be read; nothing will be saved over it", uid.toStdString());
    // Shown once the launcher has put the window on screen.
    QPointer<CKvMainEditWindow> self(this);
    QTimer::singleShot(0, this, [self, folder] {
        if (!self)
            return;
        auto* box = new CKvMsgDialog(
            tr("Draft damaged"),
            tr("None of the saved versions of this draft can be read, so it opens empty. Its files in %1 are "
               "left as they are, and nothing will be saved over them.")
                .arg(folder),
            self);
        box->setProperty("kivoRole", QStringLiteral("draftDamaged"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}
