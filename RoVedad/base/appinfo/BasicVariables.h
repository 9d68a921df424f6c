// The global address table and the names of the per-user data files.
//
// Hosts are settings (store "hosts" in the config folder) whose defaults are
// the values below; Init() fills the addresses from them once at start-up.
#pragma once

#include <QString>

namespace BasicVariables {

// File names in the local data folder.
extern const QString avatarFile;       // "af.jpg"
extern const QString loginInfoFile;    // "lsi.dat"
extern const QString loginDataFile;    // "lgdd.dat"
extern const QString userProfileFile;  // "upp.dat"
extern const QString sessDataFile;     // "ssdd.dat"
extern const QString upgradeInfoFile;  // "ui.dat"
extern const QString abDataFile;       // "ab.dat"

// Query fragments of the upgrade check.
extern const QString checkUpdateType;  // "&client_type=1"
extern const QString kuvid;            // "&kuvid="

// Addresses, filled by Init() (defaults before it is called).
extern QString package_download_url;
extern QString FandQHtml;
extern QString feedbackHtml;
extern QString privacyUrl;
extern QString protocolUrl;
extern QString customServiceUrl;
extern QString officeSiteUrl;
extern QString onlineTutorialUrl;
extern QString netApi_checkUpdate;
extern QString url_upgradeInfoFromAppStore;
extern QString loginHtml;
extern QString avatarUrl;
extern QString identityCheck;
extern QString oldSDKUrl;
extern QString uatOldSDKUrl;
extern QString ttsCloneUrl;
extern QString ttsCloneProtocolUrl;
extern QString userIDUrl;
extern QString ttvGuideUrl;

// Reads the host settings and fills the addresses. Safe to call again.
void Init();
// Calls Init() once when it has not run yet.
void EnsureInitialized();

// The host setting of that key ("main_site", "member_site", "api_host",
// "static_host", "file_host", "chat_host", "account_site", "office_site",
// "short_link_host", "app_store_lookup"), or its default.
QString Host(const QString& key);

}  // namespace BasicVariables
