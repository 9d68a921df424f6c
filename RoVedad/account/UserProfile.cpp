#include "UserProfile.h"

#include <mutex>

std::shared_ptr<UserProfile> UserProfile::GetProfile()
{
    static std::once_flag once;
    static std::shared_ptr<UserProfile> profile;
    std::call_once(once, [] { profile.reset(new UserProfile()); });
    return profile;
}

namespace {
// The pieces of a cookie text that have exactly one "=", as trimmed pairs.
template <typename F>
void forEachPair(const QString& text, F&& f)
{
    if (text.isEmpty())
        return;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        if (!f(parts[0].trimmed(), parts[1].trimmed()))
            return;
    }
}
}  // namespace

QList<QNetworkCookie> UserProfile::ParseCookie(const QString& cookieText)
{
    QList<QNetworkCookie> cookies;
    forEachPair(cookieText, [&cookies](const QString& name, const QString& value) {
        cookies.append(QNetworkCookie(name.toUtf8(), value.toUtf8()));
        return true;
    });
    return cookies;
}

QString UserProfile::CsrfOf(const QString& cookieText)
{
    QString token;
    forEachPair(cookieText, [&token](const QString& name, const QString& value) {
        if (name != QLatin1String("velt_jct"))
            return true;
        token = value;
        return false;
    });
    return token;
}

QList<QNetworkCookie> UserProfile::getCookie() const { return ParseCookie(m_cookie); }

void UserProfile::SetLogin(qint64 mid, const QString& cookieText)
{
    m_mid = mid;
    m_cookie = cookieText;
    m_loginState = QStringLiteral("success");
    emit SigCookieReady();
}

void UserProfile::Logout()
{
    m_mid = 0;
    m_cookie.clear();
    m_loginState = QStringLiteral("logout");
    emit SigCookieReady();
}

int UserProfile::CheckNetAndCookieValidation() const
{
    if (m_sessionCheck >= 0)
        return m_sessionCheck;
    return IsLogin() ? 0 : 2;
}
