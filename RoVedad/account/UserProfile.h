// The signed-in user's profile and login session.
//
// Stand-in until the account module lands: it keeps the member id, the login
// cookie text and the first-open flag in memory only (nothing is read from or
// written to the login files), starts signed out, and is set by whoever signs
// the user in (the tests, for now). Every change of the cookie text emits
// SigCookieReady on the thread that made it.
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <memory>

class UserProfile : public QObject {
    Q_OBJECT
public:
    // The process-wide profile, created on the first call.
    static std::shared_ptr<UserProfile> GetProfile();

    // "none" before any login, "success" while signed in, "logout" after.
    QString GetLoginState() const { return m_loginState; }
    bool IsLogin() const { return m_loginState == QLatin1String("success"); }
    // The member id of the signed-in user; 0 while nobody is signed in.
    qint64 GetMid() const { return m_mid; }
    // The Cookie header text: name=value pieces separated by ";".
    QString GetCookieString() const { return m_cookie; }
    // True until the login information says the program ran before.
    bool IsFirstOpen() const { return m_firstOpen; }
    void SetFirstOpen(bool firstOpen) { m_firstOpen = firstOpen; }

    // The login cookies of the cookie text: split on ";" (empty pieces
    // kept), each piece on "="; a piece of exactly two parts gives one cookie
    // with the parts trimmed, other pieces are skipped. Nothing is decoded.
    QList<QNetworkCookie> getCookie() const;
    static QList<QNetworkCookie> ParseCookie(const QString& cookieText);
    // The value of the first "velt_jct" cookie of the text (the CSRF token);
    // empty when there is none.
    static QString CsrfOf(const QString& cookieText);

    // Signs the user in with the member id and cookie text; emits SigCookieReady.
    void SetLogin(qint64 mid, const QString& cookieText);
    // Forgets the session; emits SigCookieReady.
    void Logout();

    // Whether the stored session is still valid: 0 valid, 1 network failure,
    // 2 not signed in or not readable, 3 service unreachable. The stand-in
    // has no account service to ask: 0 while signed in, 2 otherwise, unless
    // a result was set with SetSessionCheckResult (tests).
    int CheckNetAndCookieValidation() const;
    // -1 returns to the default answer above.
    void SetSessionCheckResult(int result) { m_sessionCheck = result; }

    // Whether the user passed the identity verification of voice cloning, as
    // the web API last answered; -1 until an answer is known.
    int GetIdentification() const { return m_identification; }
    void SetIdentification(int identification) { m_identification = identification; }

signals:
    void SigCookieReady();
    // The user declined the updated user agreement: the program ends.
    void SigOutApp();

private:
    UserProfile() = default;

    QString m_loginState = QStringLiteral("none");
    qint64 m_mid = 0;
    QString m_cookie;
    bool m_firstOpen = true;
    int m_sessionCheck = -1;
    int m_identification = -1;
};
