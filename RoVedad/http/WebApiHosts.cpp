#include "WebApiHosts.h"

#include "BasicVariables.h"
#include "KvHttp.h"
#include "UserProfile.h"

#include <KivoLog.h>

#include <QHostAddress>
#include <QTimer>

namespace kivo {
namespace webapi {

namespace {
bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
}  // namespace

QString SecureRoot(const QString& hostKey)
{
    const QString root = BasicVariables::Host(hostKey);
    QUrl url(root);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host())))
        return root;
    KLOG_WARN("host setting {} is not an https address; https is used", hostKey.toStdString());
    if (url.host().isEmpty())
        url = QUrl(QStringLiteral("https://") + root);
    url.setScheme(QStringLiteral("https"));
    QString fixed = url.toString();
    while (fixed.endsWith(QLatin1Char('/')))
        fixed.chop(1);
    return fixed;
}

QString ApiRoot() { return SecureRoot(QStringLiteral("api_host")); }

QString MemberSite() { return SecureRoot(QStringLiteral("member_site")); }

QString StaticRoot() { return SecureRoot(QStringLiteral("static_host")) + QLatin1Char('/'); }

std::string ResolveStorageUrl(const std::string& address)
{
    static const std::string prefix = "frix://";
    if (address.compare(0, prefix.size(), prefix) != 0)
        return address;
    return StaticRoot().toStdString() + address.substr(prefix.size());
}

QString LoggableUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

bool IsJsonContentType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

void RefreshCookies()
{
    QList<QNetworkCookie> cookies = UserProfile::GetProfile()->getCookie();
    const QUrl root(ApiRoot() + QLatin1Char('/'));
    const bool secure = root.scheme() == QLatin1String("https");
    for (QNetworkCookie& c : cookies)
        c.setSecure(secure);
    QTimer::singleShot(0, [cookies, root] { kivo::Http::SetCookiesFromUrl(cookies, root); });
}

QString Csrf() { return UserProfile::CsrfOf(UserProfile::GetProfile()->GetCookieString()); }

}  // namespace webapi
}  // namespace kivo
