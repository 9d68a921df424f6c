#include "KIVO_v1.h"

#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BHelpMgr.h"
#include "BLoginManager.h"
#include "BMediaSingleton.h"
#include "BTtvImportRecorder.h"
#include "BUploadVideoManager.h"
#include "BasicVariables.h"
#include "CKvMainEditWindow.h"
#include "CKvMenu.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"
#include "DraftWidgetUtils.h"
#include "DraftWorksWidget.h"
#include "KvRecords.h"
#include "KvShortCutManager.h"
#include "KvStartup.h"
#include "KvUtils.h"
#include "PCSystemInfo.h"
#include "SensorsDataManager.h"
#include "SuerMessageBox.h"
#include "TransformOldDraft.h"
#include "UserProfile.h"
#include "crash_report_manager.h"
#include "register_manager.h"

#include <KivoLog.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>
#include <QWindow>

// Q_INIT_RESOURCE may not stand inside a namespace.
static void InitLauncherResources()
{
    Q_INIT_RESOURCE(kivo_launcher);
    // The window buttons and the login pictures are the main window's.
    Q_INIT_RESOURCE(kivo_mainwin);
}

namespace {

const char* const kLoginIcon = ":/img-back-loginBtn.svg";

bool isLoggedIn() { return UserProfile::GetProfile()->GetLoginState() == QLatin1String("success"); }

std::string firstOpen() { return UserProfile::GetProfile()->IsFirstOpen() ? "true" : "false"; }

QPushButton* iconButton(QWidget* parent, const char* name, QSize size)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// --- Form --------------------------------------------------------------------------------------

void Ui_KIVO_v1Class::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("KIVO_v1Class"));
    window->resize(963, 660);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    frameOuter = new QFrame(centralWidget);
    frameOuter->setObjectName(QStringLiteral("frameOuter"));
    frameOuter->setFrameShape(QFrame::StyledPanel);
    frameOuter->setFrameShadow(QFrame::Raised);
    verticalLayout->addWidget(frameOuter);
    auto* outerLayout = new QVBoxLayout(frameOuter);
    outerLayout->setSpacing(1);
    outerLayout->setContentsMargins(1, 1, 1, 1);

    frameInner = new QFrame(frameOuter);
    frameInner->setObjectName(QStringLiteral("frameInner"));
    outerLayout->addWidget(frameInner);
    auto* innerLayout = new QVBoxLayout(frameInner);
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);

    // Title-bar row: the window's own minimise and close buttons.
    frame = new QFrame(frameInner);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFixedHeight(30);
    frame->setLineWidth(0);
    innerLayout->addWidget(frame);
    auto* titleLayout = new QHBoxLayout(frame);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addStretch(1);
    min = iconButton(frame, "min", QSize(28, 28));
    max = iconButton(frame, "max", QSize(28, 28));
    close = iconButton(frame, "close", QSize(28, 28));
    for (QPushButton* b : {min, max, close}) {
        b->setIconSize(QSize(9, 9));
        titleLayout->addWidget(b);
    }
    min->setIcon(QIcon(QStringLiteral(":/launcher/min.svg")));
    max->setIcon(QIcon(QStringLiteral(":/launcher/min.svg")));
    close->setIcon(QIcon(QStringLiteral(":/launcher/close.svg")));

    auto* frame_2 = new QFrame(frameInner);
    frame_2->setObjectName(QStringLiteral("frame_2"));
    innerLayout->addWidget(frame_2);
    auto* bodyLayout = new QVBoxLayout(frame_2);
    bodyLayout->setSpacing(0);
    bodyLayout->setContentsMargins(23, 0, 0, 0);

    auto* frame_3 = new QFrame(frame_2);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    frame_3->setFixedHeight(50);
    bodyLayout->addWidget(frame_3);
    auto* headerLayout = new QHBoxLayout(frame_3);
    headerLayout->setSpacing(3);
    headerLayout->setContentsMargins(0, 0, 24, 0);
    label = new QLabel(frame_3);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(77, 28);
    label->setScaledContents(true);
    label->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(label);
    headerLayout->addStretch(1);
    frame_12 = new QFrame(frame_3);
    frame_12->setObjectName(QStringLiteral("frame_12"));
    frame_12->setFixedWidth(142);
    frame_12->setMaximumHeight(40);
    headerLayout->addWidget(frame_12);
    auto* accountLayout = new QHBoxLayout(frame_12);
    accountLayout->setSpacing(21);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    avartBtn = iconButton(frame_12, "avartBtn", QSize(32, 32));
    avartBtn->setIconSize(QSize(32, 32));
    settingBtn = iconButton(frame_12, "settingBtn", QSize(32, 32));
    feedbackBtn = iconButton(frame_12, "feedbackBtn", QSize(32, 32));
    for (QPushButton* b : {avartBtn, settingBtn, feedbackBtn})
        accountLayout->addWidget(b);

    auto* frame_4 = new QFrame(frame_2);
    frame_4->setObjectName(QStringLiteral("frame_4"));
    bodyLayout->addWidget(frame_4, 1);
    auto* columns = new QHBoxLayout(frame_4);
    columns->setSpacing(0);
    columns->setContentsMargins(0, 10, 0, 0);

    // Left column: the banner's place (the banner is not part of this build)
    // above the footnote.
    auto* frame_5 = new QFrame(frame_4);
    frame_5->setObjectName(QStringLiteral("frame_5"));
    frame_5->setFixedWidth(313);
    columns->addWidget(frame_5);
    auto* leftLayout = new QVBoxLayout(frame_5);
    leftLayout->setSpacing(0);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame_8 = new QFrame(frame_5);
    frame_8->setObjectName(QStringLiteral("frame_8"));
    leftLayout->addWidget(frame_8, 1);
    footnoteFrame = new QFrame(frame_5);
    footnoteFrame->setObjectName(QStringLiteral("footnoteFrame"));
    footnoteFrame->setFixedHeight(57);
    leftLayout->addWidget(footnoteFrame);
    auto* footLayout = new QHBoxLayout(footnoteFrame);
    footnoteLabel = new QLabel(footnoteFrame);
    footnoteLabel->setObjectName(QStringLiteral("footnoteLabel"));
    footLayout->addWidget(footnoteLabel);

    // Right column: the start buttons above the drafts and works.
    auto* frame_7 = new QFrame(frame_4);
    frame_7->setObjectName(QStringLiteral("frame_7"));
    columns->addWidget(frame_7, 1);
    auto* rightLayout = new QVBoxLayout(frame_7);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame_10 = new QFrame(frame_7);
    frame_10->setObjectName(QStringLiteral("frame_10"));
    frame_10->setFixedHeight(130);
    rightLayout->addWidget(frame_10);
    auto* startLayout = new QHBoxLayout(frame_10);
    startLayout->setSpacing(24);
    startLayout->setContentsMargins(0, 0, 24, 0);
    startLayout->addStretch(1);
    startBtn = new QPushButton(frame_10);
    startBtn->setObjectName(QStringLiteral("startBtn"));
    startBtn->setFlat(true);
    startBtn->setMinimumSize(402, 125);
    startBtn->setMaximumSize(402, 125);
    startBtn->setIcon(QIcon(QStringLiteral(":/startuppage-start@2x.svg")));
    startBtn->setIconSize(QSize(32, 32));
    startBtn->setStyleSheet(
        QStringLiteral("QPushButton { background-image: url(:/img_back_start@2x.svg); background-repeat: no-repeat; "
                       "background-color: rgb(21, 22, 32); color: rgb(255, 100, 144); font-weight: 700; border: none; }"
                       "QPushButton:hover { background-image: url(:/img_back_start-hover@2x.svg); }"));
    startLayout->addWidget(startBtn);
    auto* frame_9 = new QFrame(frame_10);
    frame_9->setObjectName(QStringLiteral("frame_9"));
    frame_9->setFixedSize(137, 127);
    startLayout->addWidget(frame_9);
    captureBtn = new QPushButton(frame_9);
    captureBtn->setObjectName(QStringLiteral("captureBtn"));
    captureBtn->setGeometry(0, 0, 137, 54);
    storyBtn = new QPushButton(frame_9);
    storyBtn->setObjectName(QStringLiteral("storyBtn"));
    storyBtn->setGeometry(0, 70, 137, 54);
    for (QPushButton* b : {captureBtn, storyBtn}) {
        b->setFlat(true);
        b->setFixedSize(137, 54);
    }
    frameDraft = new QFrame(frame_7);
    frameDraft->setObjectName(QStringLiteral("frameDraft"));
    rightLayout->addWidget(frameDraft, 1);

    window->setCentralWidget(centralWidget);
    retranslateUi(window);
    QObject::connect(min, &QPushButton::clicked, window, &QWidget::showMinimized);
}

void Ui_KIVO_v1Class::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(QCoreApplication::translate("KIVO_v1Class", "KIVO_v1"));
    footnoteLabel->setText(QCoreApplication::translate("KIVO_v1Class", "KIVO-Let creating more interesting"));
    startBtn->setText(QCoreApplication::translate("KIVO_v1Class", "Start creating"));
    captureBtn->setText(QCoreApplication::translate("KIVO_v1Class", "Capture screen"));
    storyBtn->setText(QCoreApplication::translate("KIVO_v1Class", "Story line"));
}

// --- Construction ------------------------------------------------------------------------------

KIVO_v1::KIVO_v1(QWidget* parent) : QMainWindow(parent)
{
    InitLauncherResources();
    if (!BMediaSingleton::instance())
        BMediaSingleton::setInstance(new BMediaSingleton(this));
    ui.setupUi(this);
    SetStyleSheetFile(this, QStringLiteral(":/res/launcher.qss"));
    connect(ui.startBtn, &QPushButton::clicked, this, &KIVO_v1::on_startBtn_clicked);
    connect(ui.settingBtn, &QPushButton::clicked, this, &KIVO_v1::on_settingBtn_clicked);
    connect(ui.feedbackBtn, &QPushButton::clicked, this, &KIVO_v1::on_feedbackBtn_clicked);
    connect(ui.close, &QPushButton::clicked, this, &KIVO_v1::on_close_clicked);
    connect(ui.storyBtn, &QPushButton::clicked, this, &KIVO_v1::on_storyBtn_clicked);
    connect(ui.captureBtn, &QPushButton::clicked, this, &KIVO_v1::on_captureBtn_clicked);

    // The storyline windows and the screen recorder are not part of this
    // build: their entries stay hidden.
    ui.captureBtn->hide();
    ui.storyBtn->hide();

    // A frameless window of our own: the title row carries the minimise and
    // close buttons and drags the window (mousePressEvent).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_loginManager = new BLoginManager(ui.avartBtn, BHelpMgr::StartWindow);

    InitCtrls();
    m_startTime.start();
    connect(this, &KIVO_v1::SigStartDetectOpenGL, this, &KIVO_v1::SlotDetectOpenglResult, Qt::QueuedConnection);
    SensorsDataManager::GetInstance()->AddEvent("editor.active.startup.sys", {{"is_first_open", firstOpen()}}, false);
    QTimer::singleShot(0, this, &KIVO_v1::sendHomePageView);
    CKvWidgetContainer::GetInstance()->startWindow = this;
    emit SigStartDetectOpenGL();
    ReConnectShortcuts();
}

KIVO_v1::~KIVO_v1()
{
    delete m_mainWindow.data();
    if (BMediaSingleton::instance() && BMediaSingleton::instance()->parent() == this)
        BMediaSingleton::setInstance(nullptr);
}

void KIVO_v1::InitCtrls()
{
    ui.max->hide();
    ui.label->setStyleSheet(QStringLiteral("image:url(:/res/images/Kivo_logo.svg)"));
    const struct {
        QPushButton* button;
        const char* icon;
    } buttons[] = {{ui.feedbackBtn, ":/img-back-feedbackBtn.svg"},
                   {ui.settingBtn, ":/img-back-settingBtn.svg"},
                   {ui.avartBtn, kLoginIcon}};
    for (const auto& b : buttons) {
        b.button->setIcon(QIcon(QLatin1String(b.icon)));
        b.button->setIconSize(QSize(30, 30));
        b.button->setStyleSheet(QStringLiteral("background-color: rgb(21, 22, 32)"));
        b.button->setAttribute(Qt::WA_Hover);
        b.button->installEventFilter(this);
    }
    for (QPushButton* b : {ui.startBtn, ui.captureBtn, ui.storyBtn})
        utils::SetDefaultFontFamily(b, kivo::FontInfo{16, 700});
    utils::SetDefaultFontFamily(ui.footnoteLabel, kivo::FontInfo{18, 500});
    ui.footnoteFrame->hide();

    auto* layout = new QVBoxLayout(ui.frameDraft);
    layout->setContentsMargins(24, 24, 0, 24);
    layout->setSpacing(0);
    QElapsedTimer timer;
    timer.start();
    m_draftWorksWidget = new DraftWorksWidget(nullptr);
    KLOG_INFO("Start draft.. {} ms", timer.elapsed());
    connect(m_draftWorksWidget, &DraftWorksWidget::open_login, this, [this](const QString& path) {
        if (!m_loginManager)
            return;
        m_loginManager->ChangeAvatar(path);
        m_loginManager->PopupLoginDlg();
    });
    connect(m_draftWorksWidget, &DraftWorksWidget::sigOpengCloudDraft, this,
            [this](const QString&, const TtvDetail& detail) { SwitchToMainWindowFromTtv(detail); });
    connect(m_draftWorksWidget, &DraftWorksWidget::itemOpen, this, &KIVO_v1::slot_draftWorksWidget_itemopen);
    connect(m_draftWorksWidget, &DraftWorksWidget::sigReleaseDialogMin, this, &QWidget::hide);
    // Drafts of the earlier product: converted when opened, and taken over
    // once off the window thread; the start page shows them afterwards.
    BDraftManager::SetOldDraftConverter(&oldproject::UpgradeOldDraft);
    DraftWorksWidget::SetEngineRegistration([] { return BRegisterManager::Inst()->RegisterdSDKEngine(); },
                                            [] { BRegisterManager::Inst()->UnRegisterdSDKEngine(); });
    auto* migration = new QFutureWatcher<QString>(this);
    connect(migration, &QFutureWatcher<QString>::finished, this, [this, migration] {
        const QString earlier = migration->result();
        BDraftManager::UnableToGetThroughPromptOldDraft(earlier);
        if (!earlier.isEmpty() && m_draftWorksWidget) {
            m_draftWorksWidget->flush();
            m_draftWorksWidget->flushWorks();
        }
        migration->deleteLater();
    });
    migration->setFuture(QtConcurrent::run(&BDraftManager::QuerySVDraftPath));
    connect(m_draftWorksWidget, &DraftWorksWidget::sigReleaseDialogRecover, this, &QWidget::show);
    layout->addWidget(m_draftWorksWidget);
}

void KIVO_v1::ReConnectShortcuts()
{
    for (QShortcut* shortcut : m_shortcuts)
        delete shortcut;
    m_shortcuts.clear();
    KvShortCutManager* manager = KvShortCutManager::Instance();
    for (QShortcut* s : manager->CreateShortcuts(KvShortCutManager::NewDraft, this, Qt::WindowShortcut)) {
        connect(s, &QShortcut::activated, this, &KIVO_v1::fromNewProject);
        m_shortcuts.push_back(s);
    }
    for (QShortcut* s : manager->CreateShortcuts(KvShortCutManager::Quit, this, Qt::WindowShortcut)) {
        connect(s, &QShortcut::activated, this, &QWidget::close);
        m_shortcuts.push_back(s);
    }
    // The fixed quit combination (Ctrl+Q), as the editor's File menu shows it.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    m_shortcuts.push_back(quit);
}

// --- Window events -----------------------------------------------------------------------------

bool KIVO_v1::eventFilter(QObject* watched, QEvent* event)
{
    const bool enter = event->type() == QEvent::HoverEnter;
    if (enter || event->type() == QEvent::HoverLeave) {
        if (watched == ui.feedbackBtn)
            ui.feedbackBtn->setIcon(QIcon(enter ? QStringLiteral(":/img-back-feedbackBtn-hover.svg")
                                                : QStringLiteral(":/img-back-feedbackBtn.svg")));
        else if (watched == ui.settingBtn)
            ui.settingBtn->setIcon(QIcon(enter ? QStringLiteral(":/img-back-settingBtn-hover.svg")
                                               : QStringLiteral(":/img-back-settingBtn.svg")));
        else if (watched == ui.avartBtn && !isLoggedIn())
            ui.avartBtn->setIcon(
                QIcon(enter ? QStringLiteral(":/img-back-loginBtn-hover.svg") : QString::fromLatin1(kLoginIcon)));
    }
    return QMainWindow::eventFilter(watched, event);
}

void KIVO_v1::mousePressEvent(QMouseEvent* event)
{
    // The title row and the header drag the window.
    if (event->button() == Qt::LeftButton && event->pos().y() < ui.frame->height() + 50 && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void KIVO_v1::showEvent(QShowEvent* event)
{
    UpdateAvatar();
    ActionForFirstStart();
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // The launcher keeps the size of its first showing.
        setFixedSize(size());
        if (BDraftManager::unableToGetThroughPromptOldDraft)
            QTimer::singleShot(1000, this, &KIVO_v1::slot_showUnableToGetThroughPromptOldDraft);
        // Dumps and logs an earlier run left behind go up once per run.
        kivo::UploadDumpLogFileOnFirstShow(this);
    }
    m_bOpening = false;
}

void KIVO_v1::closeEvent(QCloseEvent* event)
{
    m_bCanClose = true;
    BUploadVideoManager* uploads = BUploadVideoManager::Inst();
    if (uploads->IsUploadingOrQueue()) {
        int answer = 0;
        if (!m_quitWithoutAsking) {
            SuerMessageBox box(tr("You have a manuscript being uploaded"),
                               tr("Closing the software will terminate the manuscript upload. It is recommended "
                                  "that you upload in the background"),
                               SuerMessageBox::BoxTypeUploadOrClose, this);
            answer = box.exec();
            if (box.IsEscapePressed()) {
                event->ignore();
                return;
            }
        }
        if (answer == 1) {
            showMinimized();
            m_bCanClose = false;
        } else {
            uploads->SetUploadPause();
            const QString folder =
                BDraftManager::draftFolderPath() + QStringLiteral("/works/") + uploads->CurrentWorkId();
            if (QFileInfo(folder).isDir())
                uploads->SaveUploadInfo(uploads->CurrentWorkId(), folder);
            else
                KLOG_WARN("{} not exist", folder.toStdString());
        }
    }
    if (!m_bCanClose) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    KLOG_INFO("launcher closed; the application ends");
    emit applicationQuit();
}

// --- Account, help and analytics ---------------------------------------------------------------

void KIVO_v1::UpdateAvatar()
{
    if (!m_loginManager)
        return;
    m_loginManager->ChangeAvatar(isLoggedIn() ? utils::GetLocalDataPos() + QLatin1Char('/') + BasicVariables::avatarFile
                                              : QString::fromLatin1(kLoginIcon));
}

void KIVO_v1::OnAvatarChanged(const QString& path)
{
    if (m_loginManager)
        m_loginManager->ChangeAvatar(path);
}

void KIVO_v1::ActionForFirstStart()
{
    static bool hasChecked = false;
    KLOG_INFO("ActionForFirstStart");
    if (hasChecked)
        return;
    hasChecked = true;
    ForceUpdateCheck();
    userIdentifyCheck();
}

void KIVO_v1::sendHomePageView()
{
    KLOG_INFO("home page shown");
    SensorsDataManager::Pairs pairs{{"is_first_open", firstOpen()}};
    if (windowHandle() && windowHandle()->screen()) {
        const QSize size = windowHandle()->screen()->size() * devicePixelRatioF();
        pairs.push_back({"resolution_width", std::to_string(size.width())});
        pairs.push_back({"resolution_height", std::to_string(size.height())});
    }
    PCSystemInfo info;
    pairs.push_back({"processor_name", info.GetCpuName()});
    pairs.push_back({"ram", QString::number(info.GetTotalRamGB(), 'f', 1).toStdString()});
    pairs.push_back({"systemdisk", QString::number(info.GetSystemDiskTotalSizeGB(), 'f', 1).toStdString()});
    pairs.push_back({"gpu_name", GetGpuNames().toStdString()});
    pairs.push_back({"open_gl_version", GetOpenGlVersion().toStdString()});
    pairs.push_back({"is_login", isLoggedIn() ? "1" : "0"});
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.0.0.pv", pairs, false);
}

void KIVO_v1::AddSensorEvent(const QString& detail)
{
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.help-center.icon.click",
                                                {{"help_detail", detail.toStdString()}}, false);
}

void KIVO_v1::checkHostThen(std::function<void()> action, std::function<void()> done)
{
    const QString host = QUrl(BasicVariables::Host(QStringLiteral("main_site"))).host();
    QHostInfo::lookupHost(host.isEmpty() ? BasicVariables::Host(QStringLiteral("main_site")) : host, this,
                          [this, action, done](const QHostInfo& info) {
                              if (info.error() != QHostInfo::NoError)
                                  CKvReminderWidget::Show(
                                      tr("Network exception, please check the network and try again"), this);
                              else
                                  action();
                              if (done)
                                  done();
                          });
}

void KIVO_v1::on_settingBtn_clicked()
{
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.help-center.0.click", false);
    m_menu = new CKvMenu(window(), false);
    static const char* const entries[] = {"Online tutorial", "F&&Q",           "Custom service",
                                          "Check update",    "Official site",  "KIVO mobile",
                                          "User protocol",   "Privacy policy", "About"};
    for (const char* entry : entries) {
        const QString text = tr(entry);
        auto* item = new CKvMenuTextHintItem(text, QString());
        item->setFixedSize(100, 24);
        if (item->layout())
            item->layout()->setContentsMargins(12, 0, 0, 0);
        item->setData(text);
        m_menu->AddItem(item);
        connect(item, &CKvMenuItem::clicked, this, &KIVO_v1::on_btn_triggered);
    }
    const QPoint at = ui.frame_12->mapTo(window(), ui.settingBtn->pos()) + QPoint(-5, 28);
    m_menu->Popup(window()->mapToGlobal(at));
}

void KIVO_v1::on_btn_triggered()
{
    auto* item = qobject_cast<CKvMenuItem*>(sender());
    if (!item)
        return;
    const QString data = item->data();
    if (m_menu)
        m_menu->Close();
    QPointer<BHelpMgr> help = BHelpMgr::GetInstance();
    const auto page = BHelpMgr::StartWindow;
    SensorsDataManager* sensors = SensorsDataManager::GetInstance();
    if (data == tr("Online tutorial")) {
        sensors->AddEvent("editor.editor.help.tutorial.click", {{"from", "1"}}, false);
        help->on_onlineTutorialBtn_clicked();
    } else if (data == tr("F&&Q")) {
        AddSensorEvent(QStringLiteral("question"));
        checkHostThen([help, page] {
            if (help)
                help->on_FQBtn_clicked(page);
        });
    } else if (data == tr("Custom service")) {
        AddSensorEvent(QStringLiteral("contact"));
        help->on_customerServiceBtn_clicked();
    } else if (data == tr("Check update")) {
        AddSensorEvent(QStringLiteral("update"));
        sensors->AddEvent("editor.homepage.help-center.update-check.click", false);
        help->on_checkUpdateBtn_clicked(page);
    } else if (data == tr("Official site")) {
        AddSensorEvent(QStringLiteral("homepage"));
        help->on_officialSiteBtn_clicked();
    } else if (data == tr("KIVO mobile")) {
        AddSensorEvent(QStringLiteral("mobile"));
        help->on_downloadMobileBtn_clicked(page);
    } else if (data == tr("User protocol")) {
        AddSensorEvent(QStringLiteral("agreement"));
        checkHostThen([help, page] {
            if (help)
                help->on_protocolBtn_clicked(page);
        });
    } else if (data == tr("Privacy policy")) {
        AddSensorEvent(QStringLiteral("policy"));
        checkHostThen([help, page] {
            if (help)
                help->on_privacyBtn_clicked(page);
        });
    } else if (data == tr("About")) {
        AddSensorEvent(QStringLiteral("about"));
        help->on_aboutBtn_clicked(page);
    }
}

void KIVO_v1::on_feedbackBtn_clicked()
{
    KLOG_SCOPE();
    ui.feedbackBtn->setEnabled(false);
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.feedback.0.click", false);
    QPointer<QPushButton> button = ui.feedbackBtn;
    checkHostThen(
        [] {
            if (QPointer<BHelpMgr> help = BHelpMgr::GetInstance())
                help->on_feedbackBtn_clicked(BHelpMgr::StartWindow);
        },
        [button] {
            if (button)
                button->setEnabled(true);
        });
}

void KIVO_v1::SendMainWindowSensor(int editFrom)
{
    static const char* const kinds[] = {"draft", "mainbutton", "storyline", "screenshot", "newproject", "cloud draft"};
    SensorsDataManager::Pairs pairs{{"enter_from", editFrom >= 0 && editFrom <= 5 ? kinds[editFrom] : ""}};
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (BDraftManager* drafts = engine->getDraftManager())
            if (!drafts->uid().isEmpty())
                pairs.push_back({"draft_id", drafts->uid().toStdString()});
    }
    if (!BDraftManager::getStorylineid().isEmpty())
        pairs.push_back({"storyid", BDraftManager::getStorylineid().toStdString()});
    if (!BDraftManager::getCloudDraftId().isEmpty())
        pairs.push_back({"cloud_draft_id", BDraftManager::getCloudDraftId().toStdString()});
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.0.0.pv", pairs, false);
    BDraftManager::setEditorFrom(static_cast<EEditFrom>(editFrom));
}

void KIVO_v1::UploadReleaseVideo(const QString& workId, const QString& filePath)
{
    KLOG_INFO("id:{}, file_path:{}", workId.toStdString(), filePath.toStdString());
    if (m_draftWorksWidget)
        m_draftWorksWidget->uploadReleaseVideo(workId, filePath, 1);
}

// --- Launch messages ---------------------------------------------------------------------------

void KIVO_v1::showViewByMessage(int argc, char** argv)
{
    if (argc > 1)
        handleMessage(QString::fromUtf8(argv[1]));
}

void KIVO_v1::showViewByMessage(const QString& message) { handleMessage(message); }

void KIVO_v1::handleMessage(const QString& message)
{
    if (message.isEmpty())
        return;
    // Only a whole "kivo://showCloudDraft?id=<plain id>" is acted on; text that
    // merely contains the marker is not.
    const kivo::LaunchMessage parsed = kivo::ParseLaunchMessage(message);
    if (parsed.kind != kivo::LaunchMessage::ShowCloudDraft || !m_draftWorksWidget) {
        KLOG_INFO("launch message ignored ({} characters)", message.size());
        return;
    }
    KLOG_INFO("launch message accepted: show cloud draft {}", parsed.cloudDraftId.toStdString());
    QApplication::setActiveWindow(this);
    raise();
    activateWindow();
    m_draftWorksWidget->showCloudDraftView(message);
}
