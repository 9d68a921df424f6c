// The login flow behind an avatar button.
//
// Stand-in until the account module lands: a click on the button, and
// PopupLoginDlg, tell the user with a toast that signing in is not available
// yet; ChangeAvatar shows a picture on the button. The manager is a Qt child
// of its button. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;

class BLoginManager : public QObject {
    Q_OBJECT
public:
    // page: the window the button belongs to (BHelpMgr::FromPage: 0 launcher,
    // 1 main editing window, 2 storyline frame).
    BLoginManager(QPushButton* button, int page);

    // Shows the picture at path (a file or a resource) on the button; a file
    // picture is cut to a centred circle. An unreadable picture changes nothing.
    void ChangeAvatar(const QString& path);
    // Opens the login dialog.
    void PopupLoginDlg();

    // The picture last shown on the button.
    QString avatarPath() const { return m_avatar; }

signals:
    // The login dialog was asked for (a toast said it is not available).
    void loginRequested();

private:
    void onClicked();

    QPointer<QPushButton> m_button;
    int m_page = 0;
    QString m_avatar;
};
