// The help commands offered by the launcher, the main editing window and the
// storyline editor: web pages in the system browser, the About and user
// agreement dialogs, and the feedback page's request to upload the logs.
//
// Until the embedded browser exists, the FAQ, feedback, privacy and
// mobile-app pages open in the system browser (http/https addresses, or a
// page of the resource folder). A page's request to upload the logs is
// honoured only from the configured FAQ or feedback origin and only after
// the user agrees.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class BHelpMgr : public QObject {
    Q_OBJECT
public:
    // The window that asks for a command; its dialogs are parented to it.
    enum FromPage { StartWindow = 0, MainEditWindow = 1, StoryLineFrame = 2 };

    // The manager, made again if it was destroyed.
    static QPointer<BHelpMgr> GetInstance();
    // The registered window of a page code; null for another code.
    static QWidget* FromPageToWidget(int page);

    void on_FQBtn_clicked(FromPage page);
    void on_feedbackBtn_clicked(FromPage page);
    void on_privacyBtn_clicked(FromPage page);
    void on_protocolBtn_clicked(FromPage page);
    void on_downloadMobileBtn_clicked(FromPage page);
    void on_checkUpdateBtn_clicked(FromPage page);
    void on_aboutBtn_clicked(FromPage page);
    void on_customerServiceBtn_clicked();
    void on_officialSiteBtn_clicked();
    void on_onlineTutorialBtn_clicked();
    void on_thirdPartyBtn_clicked() {}

    // The local mobile-app page: "file://<resource folder>/res/html/downloadMobile.html".
    QUrl mobilePageUrl() const;
    // The log and dump files a log upload would send: never the session,
    // login or cookie files.
    static QStringList LogFilesForUpload();

signals:
    void closeDlg();
    // A log upload was confirmed and started (the upload itself belongs to
    // the crash and log reporting, which only logs here for now).
    void logUploadStarted(int fileCount);

public slots:
    // A message of a hosted page, with the address of the page that sent it.
    // Only "submit_log-..." from the FAQ or feedback origin is acted on.
    void OnCefAppMsgReceived(const QString& message, const QUrl& origin);

private:
    BHelpMgr();
    bool isTrustedOrigin(const QUrl& origin) const;
    bool userConfirmsUpload(QWidget* parent) const;

    const QString m_faqTitle;
    const QString m_mobileTitle;
    const QSize m_mobileSize{354, 300};
    const QString m_privacyTitle;
    const QString m_aboutBackground;
    const QString m_aboutTitle;
    const QSize m_aboutSize{354, 300};
    const QString m_feedbackTitle;
};
