#include "BHelpMgr.h"

#include "BaseCustomDialog.h"
#include "BasicVariables.h"
#include "CKvCommonDialogs.h"
#include "CKvReminderWidget.h"
#include "CKvWidgetContainer.h"
#include "KvWidgetUtils.h"
#include "PosUtil.h"
#include "ProjectInfo.h"
#include "SensorsDataManager.h"
#include "resources_path.h"

#include <KivoLog.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<BHelpMgr> g_manager;
constexpr int kCloseAfterUploadMs = 1200;

// A small frameless dialog of the application: a title, a text and a close
// button, centred on its parent.
class HelpDialog : public BaseCustomDialog {
public:
    HelpDialog(const QString& title, const QString& text, const QSize& size, const QString& background, QWidget* parent)
        : BaseCustomDialog(parent)
    {
        setObjectName(QStringLiteral("HelpDialog"));
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
        setFixedSize(size);
        if (!background.isEmpty())
            setStyleSheet(QStringLiteral("QDialog#HelpDialog{border-image:url(%1);}").arg(background));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        auto* caption = new QLabel(title, this);
        caption->setObjectName(QStringLiteral("labelText"));
        auto* body = new QLabel(text, this);
        body->setObjectName(QStringLiteral("labelInfo"));
        body->setWordWrap(true);
        body->setTextFormat(Qt::RichText);
        body->setTextInteractionFlags(Qt::TextBrowserInteraction);
        body->setOpenExternalLinks(false);
        connect(body, &QLabel::linkActivated, this, [](const QString& link) { kivo::OpenExternalUrl(QUrl(link)); });
        auto* close = new QPushButton(tr("OK"), this);
        close->setObjectName(QStringLiteral("btnOk"));
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(caption);
        layout->addWidget(body, 1);
        layout->addWidget(close, 0, Qt::AlignRight);
        if (parent) {
            QRect frame = rect();
            frame.moveCenter(parent->frameGeometry().center());
            move(frame.topLeft());
        }
    }
};

// The crash and log reporting's upload is not here yet: it is logged.
void ZipLogDumpAndUpload(const QStringList& files)
{
    KLOG_INFO("log upload requested: {} files (the uploader is not available yet)", files.size());
}

}  // namespace

BHelpMgr::BHelpMgr()
    : m_faqTitle(tr("F&&Q")),
      m_mobileTitle(tr("KIVO mobile")),
      m_privacyTitle(tr("Privacy policy")),
      m_aboutBackground(QStringLiteral(":/img_back_downloadMobile.svg")),
      m_aboutTitle(tr("About")),
      m_feedbackTitle(tr("Feedback"))
{
    BasicVariables::EnsureInitialized();
}

QPointer<BHelpMgr> BHelpMgr::GetInstance()
{
    if (!g_manager)
        g_manager = new BHelpMgr();
    return g_manager;
}

QWidget* BHelpMgr::FromPageToWidget(int page) { return CKvWidgetContainer::GetInstance()->WindowOfPage(page); }

QUrl BHelpMgr::mobilePageUrl() const
{
    return QUrl(QStringLiteral("file:///") + kivo::ResourceUtil::GetResourceDir() +
                QStringLiteral("/res/html/downloadMobile.html"));
}

void BHelpMgr::on_FQBtn_clicked(FromPage page)
{
    KLOG_INFO("open FAQ page from page {}", int(page));
    kivo::OpenExternalUrl(QUrl(BasicVariables::FandQHtml));
}

void BHelpMgr::on_feedbackBtn_clicked(FromPage page)
{
    KLOG_SCOPE();
    KLOG_INFO("open feedback page from page {}", int(page));
    kivo::OpenExternalUrl(QUrl(BasicVariables::feedbackHtml));
}

void BHelpMgr::on_privacyBtn_clicked(FromPage) { kivo::OpenExternalUrl(QUrl(BasicVariables::privacyUrl)); }

void BHelpMgr::on_protocolBtn_clicked(FromPage page)
{
    HelpDialog dialog(tr("User protocol"),
                      tr("Using KIVO means that you agree to the <a href=\"%1\">user agreement</a>.")
                          .arg(BasicVariables::protocolUrl.toHtmlEscaped()),
                      QSize(354, 300), QString(), FromPageToWidget(page));
    dialog.SetMaskRadius(10);
    dialog.exec();
}

void BHelpMgr::on_downloadMobileBtn_clicked(FromPage)
{
    kivo::OpenLocalPage(mobilePageUrl(), kivo::ResourceUtil::GetResourceDir());
}

void BHelpMgr::on_checkUpdateBtn_clicked(FromPage page)
{
    KLOG_INFO("update check asked; not available yet");
    CKvReminderWidget::Show(tr("Not available yet"), FromPageToWidget(page));
}

void BHelpMgr::on_aboutBtn_clicked(FromPage page)
{
    HelpDialog dialog(m_aboutTitle,
                      tr("KIVO %1\nCopyright © the KIVO authors. All rights reserved.")
                          .arg(ProjectInfo::GetProjectVersion())
                          .toHtmlEscaped()
                          .replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                      m_aboutSize, m_aboutBackground, FromPageToWidget(page));
    dialog.exec();
}

void BHelpMgr::on_customerServiceBtn_clicked() { kivo::OpenExternalUrl(QUrl(BasicVariables::customServiceUrl)); }

void BHelpMgr::on_officialSiteBtn_clicked() { kivo::OpenExternalUrl(QUrl(BasicVariables::officeSiteUrl)); }

void BHelpMgr::on_onlineTutorialBtn_clicked() { kivo::OpenExternalUrl(QUrl(BasicVariables::onlineTutorialUrl)); }

QStringList BHelpMgr::LogFilesForUpload()
{
    const QStringList userData = {BasicVariables::loginInfoFile, BasicVariables::loginDataFile,
                                  BasicVariables::sessDataFile, BasicVariables::userProfileFile};
    QStringList files;
    for (const QString& folder : {PosUtil::GetLogPos(), PosUtil::GetDumpPos()}) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks)) {
            const QString name = info.fileName();
            if (userData.contains(name) || name.contains(QLatin1String("cookie"), Qt::CaseInsensitive))
                continue;
            files << info.absoluteFilePath();
        }
    }
    return files;
}

bool BHelpMgr::isTrustedOrigin(const QUrl& origin) const
{
    if (!origin.isValid())
        return false;
    for (const QString& page : {BasicVariables::FandQHtml, BasicVariables::feedbackHtml}) {
        const QUrl trusted(page);
        if (origin.scheme() == trusted.scheme() && origin.host() == trusted.host() &&
            origin.port(443) == trusted.port(443))
            return true;
    }
    return false;
}

bool BHelpMgr::userConfirmsUpload(QWidget* parent) const
{
    CKvMsgDialog dialog(tr("Feedback"), tr("Send the editor's log files to help us look into your problem?"), parent,
                        true);
    dialog.setProperty("kivoRole", QStringLiteral("logUploadConfirm"));
    return dialog.exec() == 1;
}

void BHelpMgr::OnCefAppMsgReceived(const QString& message, const QUrl& origin)
{
    const int dash = message.indexOf(QLatin1Char('-'));
    if (message.isEmpty() || dash < 0)
        return;
    if (message.left(dash) != QLatin1String("submit_log"))
        return;
    if (!isTrustedOrigin(origin)) {
        KLOG_WARN("log upload request from {} ignored: not the FAQ or feedback page",
                  origin.toDisplayString().toStdString());
        return;
    }
    QPointer<BHelpMgr> self(this);
    if (!userConfirmsUpload(FromPageToWidget(MainEditWindow)) || !self)
        return;
    SensorsDataManager::GetInstance()->AddEvent("editor.homepage.feedback.confirm.click", false);
    QTimer::singleShot(kCloseAfterUploadMs, this, [] { KLOG_INFO("log upload started; feedback pages done"); });
    const QStringList files = LogFilesForUpload();
    ZipLogDumpAndUpload(files);
    emit logUploadStarted(files.size());
}
