// The main window's commands: the File, Edit and Help menus with their one
// router, the shortcut texts of the menus, the window's keyboard shortcuts,
// and the hardware switches handed to the engine.
#include "CKvMainEditWindow.h"

#include "CBExportDialog.h"
#include "crash_report_manager.h"

#include "BEngineManager.h"
#include "BHelpMgr.h"
#include "BShortcutEditDialog.h"
#include "BasicVariables.h"
#include "CKvReminderWidget.h"
#include "KvLocalSettings.h"
#include "KvMainTitleCenterWidget.h"
#include "BTimelineWidget.h"
#include "CKvBrowserPanel.h"
#include "BPlayerPanel.h"
#include "KvUtils.h"
#include "SensorsDataManager.h"
#include "QmParams.h"

#include <KivoLog.h>

#include <QAction>
#include <QApplication>
#include <QHostInfo>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

namespace {

using SC = KvShortCutManager;

constexpr int kNudgeStepMs = 200;
const QChar kIdeographicSpace(0x3000);

// The signed-in user's id; the account module is not part of the editor
// yet, so nobody is signed in.
QString signedInUserId() { return QString(); }

}  // namespace

// --- Menus -------------------------------------------------------------------------------

QAction* CKvMainEditWindow::createAction(const QString& text, QMenu* menu)
{
    auto* action = new QAction(text, menu);
    const QString version = tr("Version");
    action->setData(text.contains(version) ? version : text);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, &CKvMainEditWindow::on_btnTriggered);
    actions << action;
    return action;
}

QMenu* CKvMainEditWindow::addTopMenu(const QString& title, const char* objectName)
{
    QMenu* menu = nativeMenuBar->addMenu(title);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setObjectName(QString::fromLatin1(objectName));
    return menu;
}

QAction* CKvMainEditWindow::getAction(const QString& key) const
{
    for (QAction* action : actions) {
        if (action->data().toString() == key)
            return action;
    }
    return nullptr;
}

void CKvMainEditWindow::initFileMenu()
{
    QMenu* menu = addTopMenu(tr("File"), "fileMenu");
    for (const QString& item :
         {tr("NewDraft"), tr("Import"), tr("Save"), tr("Export"), tr("Preferences"), tr("Back"), tr("Exit")})
        createAction(item, menu);
}

void CKvMainEditWindow::initEditMenu()
{
    QMenu* menu = addTopMenu(tr("Edit"), "editMenu");
    for (const QString& item : {tr("Undo"), tr("Redo"), tr("Copy"), tr("Cut"), tr("Paste"), tr("Delete")})
        createAction(item, menu);
    connect(menu, &QMenu::aboutToShow, this, [this] {
        updateBtnsState();
        if (BEngineManager* engine = BEngineManager::Inst()) {
            if (QPointer<BTimeline> timeline = engine->CurTimeline())
                timeline->ExitPreview();
        }
    });
}

void CKvMainEditWindow::initHelpMenu()
{
    QMenu* menu = addTopMenu(tr("Help"), "helpMenu");
    for (const QString& item :
         {tr("Online tutorial"), tr("Feedback"), tr("F&&Q"), tr("Custom service"), tr("Check update"),
          tr("Official site"), tr("KIVO mobile"), tr("User protocol"), tr("Privacy policy"), tr("About")})
        createAction(item, menu);
}

void CKvMainEditWindow::initShortcutMenu()
{
    shortcutMenu = new QMenu(this);
    shortcutMenu->setObjectName(QStringLiteral("shortcutMenu"));
    for (const QString& item : {tr("Play/Pause"), tr("Split"), tr("Forward"), tr("Backward"), tr("PreIn/Out"),
                                tr("NextIn/Out"), tr("Enlarge"), tr("Reduce"), tr("Undo"), tr("Redo")})
        createAction(item, shortcutMenu);
}

void CKvMainEditWindow::updateBtnsState()
{
    for (const QString& item : {tr("Copy"), tr("Cut"), tr("Delete"), tr("Undo"), tr("Redo"), tr("Paste")}) {
        QAction* action = getAction(item);
        if (!action)
            continue;
        bool supported = false;
        if (timelineWidget->metaObject()->indexOfMethod("IsOperationSupported(QString)") >= 0)
            QMetaObject::invokeMethod(timelineWidget, "IsOperationSupported", Q_RETURN_ARG(bool, supported),
                                      Q_ARG(QString, item));
        action->setEnabled(supported);
    }
}

bool CKvMainEditWindow::timelineCommand(const char* name, QGenericArgument argument)
{
    const QMetaObject* meta = timelineWidget->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return QMetaObject::invokeMethod(timelineWidget, name, argument);
    }
    KLOG_WARN("the timeline has no command {}", name);
    return false;
}

void CKvMainEditWindow::leavePreview()
{
    if (BEngineManager* engine = BEngineManager::Inst()) {
        if (QPointer<BTimeline> timeline = engine->CurTimeline())
            timeline->ExitPreview();
    }
}

int CKvMainEditWindow::saveDraftNow()
{
    if (draftDamaged) {
        KLOG_WARN("the open draft could not be read; it is not saved over");
        return -1;
    }
    if (timelineOpening) {
        KLOG_WARN("the draft is still being read; it is not saved over");
        return -1;
    }
    return timelineWidget->saveDraft(true);
}

void CKvMainEditWindow::closeSensors()
{
    SensorsDataManager::GetInstance()->AddEvent("editor.editor.exit.0.click", false);
}

void CKvMainEditWindow::showNotAvailable() { CKvReminderWidget::Show(tr("Not available yet"), this); }

void CKvMainEditWindow::saveWithReminder()
{
    // The reminder says what happened: a refused save is not "saved".
    const int result = saveDraftNow();
    CKvReminderWidget::Show(result == 0 ? tr("Saved to draft!") : tr("The draft could not be saved"), this);
}

void CKvMainEditWindow::on_exportClicked()
{
    leavePreview();
    BEngineManager* engine = BEngineManager::Inst();
    if (!engine)
        return;
    BDraftManager* drafts = engine->getDraftManager();
    QPointer<CKvMainEditWindow> self(this);
    QPointer<CBExportDialog> dialog = new CBExportDialog(this, drafts ? drafts->draftName() : QString(), false);
    ExportQuitHooks hooks;
    hooks.setCloseAllowed = [self](bool allowed) {
        if (self)
            self->closeAllowed = allowed;
    };
    hooks.quitRequested = [self] { return self && self->quitRequested; };
    hooks.clearQuitRequest = [self] {
        if (self)
            self->quitRequested = false;
    };
    hooks.terminate = [self] {
        if (!self)
            return;
        self->closeAllowed = true;
        self->RequestQuit();
    };
    dialog->SetQuitHooks(hooks);
    connect(this, &CKvMainEditWindow::shouldQuit, dialog.data(), &CBExportDialog::handleExportDialogQuitApp);
    connect(dialog.data(), &CBExportDialog::sigSynMin, this, &QWidget::showMinimized);
    connect(dialog.data(), &CBExportDialog::sigSynRecover, this, &QWidget::showMaximized);
    do {
        dialog->m_resultCode = 0;
        dialog->exec();
    } while (self && dialog && dialog->m_resultCode == 1);
    if (!self || !dialog)
        return;
    if (dialog->m_resultCode == 2)
        emit uploadReleaseVideo(dialog->m_resultPublishText, dialog->m_resultVideoPath);
    dialog->deleteLater();
}

void CKvMainEditWindow::on_btnShortcutClicked()
{
    SensorsDataManager::GetInstance()->AddEvent("editor.setting.hotkey.button.click", false);
    leavePreview();
    if (!shortcutMenu)
        return;
    btnMin->setEnabled(false);
    btnClose->setEnabled(false);
    QPointer<CKvMainEditWindow> self(this);
    {
        BShortcutEditDialog dialog(this);
        dialog.exec();
    }
    if (!self)
        return;
    btnMin->setEnabled(true);
    btnClose->setEnabled(true);
}

void CKvMainEditWindow::on_btnTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString key = action->data().toString();
    BHelpMgr::FromPage page = BHelpMgr::MainEditWindow;
    if (key == tr("NewDraft")) {
        leavePreview();
        exitRoute = 1;
        closedByButton = true;
        close();
    } else if (key == tr("Import")) {
        browserPanel->importByAction();
    } else if (key == tr("Save")) {
        saveWithReminder();
    } else if (key == tr("Export")) {
        on_exportClicked();
    } else if (key == tr("Preferences")) {
        SensorsDataManager::GetInstance()->AddEvent("editor.setting.draft-path.button.click", false);
        leavePreview();
        showNotAvailable();
    } else if (key == tr("Back")) {
        on_btnCloseClicked();
    } else if (key == tr("Exit")) {
        // The close event saves the draft once and reports route 2.
        exitRoute = 2;
        closeSensors();
        close();
    } else if (key == tr("Undo")) {
        timelineWidget->on_btn_undo_clicked();
    } else if (key == tr("Redo")) {
        timelineWidget->on_btn_redo_clicked();
    } else if (key == tr("Delete")) {
        timelineCommand("on_btn_del_clicked");
    } else if (key == tr("Copy")) {
        timelineCommand("Copy");
    } else if (key == tr("Cut")) {
        timelineCommand("Cut");
    } else if (key == tr("Paste")) {
        timelineCommand("Paste");
    } else if (key == tr("Online tutorial")) {
        SensorsDataManager::GetInstance()->AddEvent("editor.editor.help.tutorial.click", {{"from", "2"}}, false);
        leavePreview();
        BHelpMgr::GetInstance()->on_onlineTutorialBtn_clicked();
    } else if (key == tr("Feedback") || key == tr("F&&Q") || key == tr("User protocol") ||
               key == tr("Privacy policy")) {
        leavePreview();
        openHelpPage(key);
    } else if (key == tr("Custom service")) {
        leavePreview();
        BHelpMgr::GetInstance()->on_customerServiceBtn_clicked();
    } else if (key == tr("Check update")) {
        leavePreview();
        BHelpMgr::GetInstance()->on_checkUpdateBtn_clicked(page);
    } else if (key == tr("Official site")) {
        leavePreview();
        BHelpMgr::GetInstance()->on_officialSiteBtn_clicked();
    } else if (key == tr("KIVO mobile")) {
        leavePreview();
        BHelpMgr::GetInstance()->on_downloadMobileBtn_clicked(page);
    } else if (key == tr("About")) {
        leavePreview();
        BHelpMgr::GetInstance()->on_aboutBtn_clicked(page);
    }
}

void CKvMainEditWindow::openHelpPage(const QString& command)
{
    // The pages need the network: the platform's main host must resolve.
    const QString host = QUrl(BasicVariables::Host(QStringLiteral("main_site"))).host();
    QPointer<CKvMainEditWindow> self(this);
    auto open = [self, command](const QHostInfo& info) {
        if (!self)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            KLOG_WARN("host {} does not resolve: {}", info.hostName().toStdString(), info.errorString().toStdString());
            CKvReminderWidget::Show(tr("Network exception, please check the network and try again"), self);
            return;
        }
        QPointer<BHelpMgr> help = BHelpMgr::GetInstance();
        if (command == tr("Feedback"))
            help->on_feedbackBtn_clicked(BHelpMgr::MainEditWindow);
        else if (command == tr("F&&Q"))
            help->on_FQBtn_clicked(BHelpMgr::MainEditWindow);
        else if (command == tr("User protocol"))
            help->on_protocolBtn_clicked(BHelpMgr::MainEditWindow);
        else
            help->on_privacyBtn_clicked(BHelpMgr::MainEditWindow);
    };
    if (host.isEmpty()) {
        QHostInfo none;
        none.setError(QHostInfo::HostNotFound);
        open(none);
        return;
    }
    QHostInfo::lookupHost(host, this, open);
}

// --- Shortcut texts ----------------------------------------------------------------------

void CKvMainEditWindow::updateMenuShortcut()
{
    const SC::ShortcutMap& map = SC::Instance()->shortcut_map();
    auto display = [&map](SC::EditedShortcut id) {
        const auto entry = map.find(id);
        return entry == map.end()
                   ? QString()
                   : SC::ShortcutsToDisplayString(entry->second, QStringLiteral("/"), QStringLiteral("+"));
    };
    const QString four = QString(4, kIdeographicSpace);
    const QString six = QString(6, kIdeographicSpace);
    const std::pair<QString, SC::EditedShortcut> editItems[] = {
        {tr("Undo"), SC::Undo}, {tr("Redo"), SC::Redo},   {tr("Copy"), SC::Copy},
        {tr("Cut"), SC::Cut},   {tr("Paste"), SC::Paste}, {tr("Delete"), SC::Delete},
    };
    const std::pair<QString, SC::EditedShortcut> fileItems[] = {
        {tr("Import"), SC::Import}, {tr("Export"), SC::Export}, {tr("Save"), SC::SaveDraft}};
    for (QAction* action : qAsConst(actions)) {
        const QString key = action->data().toString();
        bool done = false;
        for (const auto& item : editItems) {
            if (key == item.first) {
                action->setEnabled(false);
                action->setText(key + four + display(item.second));
                done = true;
            }
        }
        for (const auto& item : fileItems) {
            if (key == item.first) {
                action->setText(key + six + display(item.second));
                done = true;
            }
        }
        if (done)
            continue;
        if (key == tr("NewDraft"))
            action->setText(key + four + display(SC::NewDraft));
        else if (key == tr("Exit"))
            action->setText(key + six + SC::ConstShortcutToDisplayString(SC::Kivo, SC::QuitApplication));
    }
}

// --- Keyboard shortcuts --------------------------------------------------------------------

void CKvMainEditWindow::on_shortcutChanged()
{
    for (QShortcut* shortcut : shortcuts)
        delete shortcut;
    shortcuts.clear();
    if (!nudgeTimer) {
        nudgeTimer = new QTimer(this);
        nudgeTimer->setSingleShot(true);
        nudgeTimer->setInterval(kNudgeStepMs);
        connect(nudgeTimer, &QTimer::timeout, this, [] {
            if (BEngineManager* engine = BEngineManager::Inst())
                engine->saveOperator(QStringLiteral("Nudge left"));
        });
    }
    SC* manager = SC::Instance();
    for (int i = 0; i < SC::EditedShortcutCount; ++i) {
        const auto id = SC::EditedShortcut(i);
        for (QShortcut* shortcut : manager->CreateShortcuts(id, this, Qt::WindowShortcut)) {
            connect(shortcut, &QShortcut::activated, this, [this, id] { emit beforeShortcutTrigger(id); });
            connect(shortcut, &QShortcut::activated, this, [this, id] { runShortcut(id); });
            connect(shortcut, &QShortcut::activated, this, [this, id] { emit shortcutTriggered(id); });
            shortcuts.push_back(shortcut);
        }
    }
}

void CKvMainEditWindow::runShortcut(KvShortCutManager::EditedShortcut id)
{
    QWidget* focus = QApplication::focusWidget();
    const bool captionFocused = focus && focus->property("isCaption").toBool();
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> timeline = engine ? engine->CurTimeline() : QPointer<BTimeline>();
    auto nudge = [this](int key) {
        playerPanel->OnMoveSelectedClipsPosition(static_cast<Qt::Key>(key));
        nudgeTimer->start();
    };
    switch (id) {
    case SC::NewDraft:
        leavePreview();
        exitRoute = 1;
        closedByButton = true;
        close();
        break;
    case SC::SaveDraft: saveWithReminder(); break;
    case SC::Import: browserPanel->importByAction(); break;
    case SC::Export: on_exportClicked(); break;
    case SC::Quit:
        exitRoute = 2;
        closeSensors();
        close();
        break;
    case SC::SplitTool: timelineCommand("SetMode", Q_ARG(int, 1)); break;
    case SC::SelectTool: timelineCommand("SetMode", Q_ARG(int, 0)); break;
    case SC::Split: timelineCommand("on_btn_splite_clicked"); break;
    case SC::Copy: timelineCommand("Copy"); break;
    case SC::Cut: timelineCommand("Cut"); break;
    case SC::Paste: timelineCommand("Paste"); break;
    case SC::Delete:
        // One key press deletes in one place: the browser only while it has
        // the focus, the timeline otherwise.
        if (focus && (focus == browserPanel || browserPanel->isAncestorOf(focus)))
            browserPanel->deleteAllSelectedItems();
        else
            timelineCommand("on_btn_del_clicked");
        break;
    case SC::Undo: timelineWidget->on_btn_undo_clicked(); break;
    case SC::Redo: timelineWidget->on_btn_redo_clicked(); break;
    case SC::SelectAll: timelineCommand("OnSelectAll"); break;
    case SC::NudgeUp: nudge(Qt::Key_Up); break;
    case SC::NudgeDown: nudge(Qt::Key_Down); break;
    case SC::NudgeLeft: nudge(Qt::Key_Left); break;
    case SC::NudgeRight: nudge(Qt::Key_Right); break;
    case SC::PlayAndPause:
        if (captionFocused ||
            (focus && (focus->objectName() == QLatin1String("textEdit") || qobject_cast<QTextEdit*>(focus))))
            break;
        playerPanel->OnPlayFrame();
        break;
    case SC::PreviousFrame:
    case SC::NextFrame:
        if (captionFocused || !timeline)
            break;
        if (timeline->IsEmpty() && !timeline->IsPreviewing())
            break;
        if (id == SC::PreviousFrame)
            timelineCommand("PreviousFrame");
        else
            timelineCommand("NextFrame");
        break;
    case SC::FullScreen: playerPanel->OnShowFullScreen(); break;
    case SC::ExitFullScreen: playerPanel->OnShowNormalScreen(); break;
    case SC::TrackZoomIn: timelineWidget->on_bigSlider_clicked(); break;
    case SC::TrackZoomOut: timelineWidget->on_smallSlider_clicked(); break;
    case SC::TrackAdaption: timelineWidget->on_btn_expandAll_clicked(); break;
    case SC::Mark: timelineCommand("on_btn_mark_clicked"); break;
    case SC::RoughCutInitialPoint: playerPanel->OnSetCurrentTimeForPreviewTrimIn(); break;
    case SC::RoughCutEndPoint: playerPanel->OnSetCurrentTimeForPreviewTrimOut(); break;
    default: break;
    }
}

// --- Hardware switches ------------------------------------------------------------------------

void CKvMainEditWindow::initHardWareSetting()
{
    KvLocalSettings settings(QStringLiteral("hardware_setting"));
    const QString prefix = signedInUserId() + QLatin1Char('-') + utils::GetProjectVersion();
    auto switchOn = [&settings, &prefix](const char* key) {
        const QVariant value = settings.value(QStringLiteral("%1/%2").arg(prefix, QLatin1String(key)));
        return !value.isValid() || value.toString() == QLatin1String("true");
    };
    BEngineManager* engine = BEngineManager::Inst();
    QPointer<BTimeline> main = engine ? engine->MainTimeline() : QPointer<BTimeline>();
    const bool coding = switchOn("hardware_coding");
    if (main)
        main->SetMovieParam(qma::ParamId(qma::MovieParam::HwEncode), coding ? 1 : 0, 0, nullptr);
    const bool decoding = switchOn("hardware_decoding");
    const bool accepted =
        main ? main->SetMovieParam(qma::ParamId(qma::MovieParam::HwDecode), decoding ? 1 : 0, 0, nullptr) : true;
    KLOG_DEBUG("initHardWareSetting is_hardware_decoding_success : {}", accepted ? "true" : "false");
    KLOG_INFO("hardware encoding {}, decoding {}", coding, decoding);
    // A crash report says which hardware paths were on.
    kivo::BCrashReportInfoManager::Inst()->UpdateReportHardwareState(coding ? 1 : 0, decoding ? 1 : 0);
}
