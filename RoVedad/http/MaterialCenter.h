// The centre of the member web API's material, music, search, font,
// text-to-speech, voice-clone, A/B and gray-release requests.
//
// CHttpMaterialCenter::GetInstance()->registry has the 25 request types of
// these services registered with their URLs (the API root, "api_host", and
// the path) and methods. The centre keeps the shared HTTP client supplied
// with the profile's login cookies (for the API host only), again on every
// UserProfile::SigCookieReady. Created on first use, on the GUI thread, and
// never destroyed.
#pragma once

#include "FontGrayAbRequests.h"
#include "HttpDataComponent.h"
#include "MaterialRequests.h"
#include "MusicRequests.h"
#include "SearchRequests.h"
#include "TtsRequests.h"

class CHttpMaterialCenter {
public:
    static CHttpMaterialCenter* GetInstance();
    static CHttpMaterialCenter* CreateInstance();
    // Registers the request types.
    void Init();

    std::shared_ptr<CHttpDataComponent> registry;

private:
    CHttpMaterialCenter();
};
