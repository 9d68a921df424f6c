// The page's hand-off between the works list and the release dialog: the
// login check, the dialog run over the launcher window, and the hand-off of
// a confirmed publication to the works grid's upload.
#include "BDraftManager.h"
#include "BEngineManager.h"
#include "BExportReleaseDialog.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"
#include "DraftWidgetUtils.h"
#include "DraftWorksWidget.h"
#include "TabBarWidget.h"
#include "WorksWidget.h"

#include <KivoLog.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

std::function<bool()>& registerHook()
{
    static std::function<bool()> hook;
    return hook;
}

std::function<void()>& unregisterHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void DraftWorksWidget::SetEngineRegistration(std::function<bool()> registerEngine,
                                             std::function<void()> unregisterEngine)
{
    registerHook() = std::move(registerEngine);
    unregisterHook() = std::move(unregisterEngine);
}

void DraftWorksWidget::releaseWorks(const QString& id)
{
    KLOG_SCOPE();
    const auto it = worksInfoMap.constFind(id);
    if (it == worksInfoMap.cend())
        return;
    const SSVWorksInfo work = it.value().second;
    if (CheckLoginInfo())
        OpenExportReleaseDialog(work, work.draftId.isEmpty());
}

void DraftWorksWidget::OnReleaseLocalWork(const QString& id, const QString& name, const QString& filePath,
                                          const float& imageRatio, const qint64& duration)
{
    KLOG_SCOPE();
    if (!CheckLoginInfo())
        return;
    SSVWorksInfo work;
    work.id = id;
    work.name = name;
    work.filePath = filePath;
    work.duration = duration;
    work.modifyTime = QDateTime::currentMSecsSinceEpoch();
    work.imageRatio = imageRatio;
    work.status = WorksNotUploaded;
    OpenExportReleaseDialog(work, true);
}

bool DraftWorksWidget::CheckLoginInfo()
{
    kivo::startpage::PublishLoginTexts texts;
    texts.notLoggedIn[0] = tr("You have not logged into your account.");
    texts.notLoggedIn[1] = tr("You can post works after logging in.");
    texts.expired[0] = tr("Account login information is invalid.");
    texts.expired[1] = tr("Please log out and log in again.");
    texts.network[0] = tr("Network exception");
    texts.network[1] = tr("Please check the network and try again");
    texts.service[0] = tr("Service connection failed");
    texts.service[1] = tr("Please restart the software to try");
    return kivo::startpage::CheckPublishLogin(texts,
                                              [this] { emit open_login(QStringLiteral(":/img-back-loginBtn.svg")); });
}

void DraftWorksWidget::OpenExportReleaseDialog(const SSVWorksInfo& work, bool isLocal)
{
    if (!QFileInfo::exists(work.filePath)) {
        CKvReminderWidget::Show(tr("Sorry. This video cannot be found."), this, QString());
        return;
    }
    const QString root = BDraftManager::draftFolderPath();
    const QString worksFolder = QDir(root + QStringLiteral("/works") + QStringLiteral("/%1").arg(work.id)).absolutePath();
    const QString coverPath = root + QStringLiteral("/%1/modifiedCover.jpg").arg(work.draftId);
    bool registered = false;
    if (!BEngineManager::Inst()) {
        if (!registerHook() || !registerHook()()) {
            KLOG_ERROR("Fail to Registerd SDK!");
            return;
        }
        registered = true;
    }
    releasingWorkId = work.id;
    const QString fileName = work.filePath.split(QLatin1Char('/')).last();
    QWidget* launcher = CKvWidgetContainer::GetInstance()->startWindow;
    const QRect rect = launcher ? QRect(0, 0, launcher->width(), launcher->height()) : QRect();
    auto* dialog = new BExportReleaseDialog(work.id, work.draftId, work.filePath, fileName, work.name, coverPath,
                                            worksFolder, QList<ThreeTrip>(), QJsonObject(), work.imageRatio, 0,
                                            work.duration, rect, isLocal, launcher);
    dialog->SetStoreFilePathAttr(work.filePath);
    connect(dialog, &BExportReleaseDialog::sigReleaseSuccess, this, &DraftWorksWidget::flushWorks);
    connect(dialog, &BExportReleaseDialog::sigCoverChanged, this, &DraftWorksWidget::flushWorks);
    connect(dialog, &BExportReleaseDialog::sigCoverChanged, this, &DraftWorksWidget::flush);
    connect(dialog, &BExportReleaseDialog::sigSynMin, this, &DraftWorksWidget::sigReleaseDialogMin);
    connect(dialog, &BExportReleaseDialog::sigSynRecover, this, &DraftWorksWidget::sigReleaseDialogRecover);
    if (launcher)
        dialog->move(launcher->pos());
    releaseDialogRunning = true;
    KLOG_INFO("Release dialog is executing");
    dialog->exec();
    releaseDialogRunning = false;
    if (dialog->exitReason() == 2)
        uploadReleaseVideo(dialog->workId(), dialog->videoPath(), 0);
    else if (isLocal)
        flushWorks();
    delete dialog;
    if (registered && unregisterHook())
        unregisterHook()();
}

void DraftWorksWidget::uploadReleaseVideo(const QString& workId, const QString& filePath, int from)
{
    KLOG_SCOPE();
    releasingWorkId = workId;
    flushWorks();
    tabBarWidget->setWorkWidgetCurrent();
    worksWidget->UploadReleaseVideo(workId, filePath);
    if (from == 1)
        skipNextWorksFlush = true;
}
