// Addresses, cookies and log text shared by the web API requests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kivo {
namespace webapi {

// A host setting (BasicVariables::Host) as a root without trailing "/".
// Roots are https; plain http is kept only for a loopback host, and any other
// scheme is replaced by https (with a log line).
QString SecureRoot(const QString& hostKey);
// The member web API root ("api_host").
QString ApiRoot();
// The member site that serves the banners ("member_site").
QString MemberSite();
// The static storage root ("static_host") followed by "/"; it replaces the
// "frix://" prefix of storage addresses.
QString StaticRoot();
// A storage address with its "frix://" prefix replaced by StaticRoot();
// anything else unchanged.
std::string ResolveStorageUrl(const std::string& address);

// Scheme, host, port and path only: what log lines may show of a URL (no
// query, no user information).
QString LoggableUrl(const QUrl& url);
// Whether a Content-Type header value names JSON.
bool IsJsonContentType(const QByteArray& contentType);

// Installs the profile's login cookies for the API root in the shared HTTP
// client on the next event-loop turn of the calling thread. The cookies are
// host-only (the API host alone gets them) and secure when the root is https.
void RefreshCookies();
// The CSRF token of the signed-in profile (its "velt_jct" cookie); empty when
// there is none.
QString Csrf();

}  // namespace webapi
}  // namespace kivo
