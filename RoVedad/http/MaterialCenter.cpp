#include "MaterialCenter.h"

#include "CSingleton.h"
#include "UserProfile.h"
#include "WebApiHosts.h"

CHttpMaterialCenter* CHttpMaterialCenter::GetInstance()
{
    return CSingleton<CHttpMaterialCenter>::GetInstance(std::function<CHttpMaterialCenter*()>(CreateInstance));
}

CHttpMaterialCenter* CHttpMaterialCenter::CreateInstance()
{
    auto* center = new CHttpMaterialCenter();
    center->Init();
    return center;
}

CHttpMaterialCenter::CHttpMaterialCenter() : registry(std::make_shared<CHttpDataComponent>())
{
    RegisterTtsMetaTypes();
    kivo::webapi::RefreshCookies();
    auto profile = UserProfile::GetProfile();
    QObject::connect(profile.get(), &UserProfile::SigCookieReady, profile.get(), &kivo::webapi::RefreshCookies,
                     Qt::DirectConnection);
}

void CHttpMaterialCenter::Init()
{
    const std::string root = kivo::webapi::ApiRoot().toStdString();
    auto& r = *registry;
    constexpr bool GET = false;
    constexpr bool POST = true;
    r.RegisterRequest<CReqBgmPlay, CRspBgmPlay>(root + "/x/material/bgm/play", GET);
    r.RegisterRequest<CReqKivoPre, CRspKivoPre>(root + "/x/material/kivo/v2/pre", GET);
    r.RegisterRequest<CReqKivoV2List, CRspKivoV2List>(root + "/x/material/kivo/v2/list", GET);
    r.RegisterRequest<CReqKivoRoraZederList, CRspKivoRoraZederList>(
        root + "/x/creative-tool/kivo/pc/rorazeder/material/list", GET);
    r.RegisterRequest<CReqBgmCutList, CRspBgmCutList>(root + "/x/material/bgm/kivo/list", GET);
    r.RegisterRequest<CReqKivoV2Cats, CRspKivoV2Cats>(root + "/x/material/kivo/v2/cats", GET);
    r.RegisterRequest<CReqKivoViews, CRspKivoViews>(root + "/x/material/kivo/views", GET);
    r.RegisterRequest<CReqBgmView, CRspBgmView>(root + "/x/material/bgm/view", GET);
    r.RegisterRequest<CReqHotwords, CRspHotwords>(root + "/x/material/kivo/v2/hotwords", GET);
    r.RegisterRequest<CReqCollectionView, CRspCollectionView>(root + "/x/material/kivo/v2/cats", GET);
    r.RegisterRequest<CReqBgmCutPre, CRspBgmCutPre>(root + "/x/material/bgm/kivo/pre", GET);
    r.RegisterRequest<CReqVideoSearch, CRspVideoSearch>(root + "/x/material/kivo/video/search", GET);
    r.RegisterRequest<CReqBgmSearch, CRspBgmSearch>(root + "/x/material/bgm/kivo/search", GET);
    r.RegisterRequest<CReqTagsSearch, CRspTagsSearch>(root + "/x/material/kivo/tags/search", GET);
    r.RegisterRequest<CReqTextToSpeechTimbreCategory, CRspTextToSpeechTimbreCategory>(root + "/x/mvp/material/list",
                                                                                      GET);
    r.RegisterRequest<CReqTextToSpeechCategory, CRspTextToSpeechCategory>(root + "/x/creative-tool/kivo/pc/tts/list",
                                                                          GET);
    r.RegisterRequest<CReqFontMaterial, CRspFontMaterial>(root + "/x/material/kivo/list", GET);
    r.RegisterRequest<CReqGray, CRspGray>(root + "/x/vupre/mvp/pc/deltype/gray", GET);
    r.RegisterRequest<CReqAB, CRspAB>(root + "/x/creative-tool/common/abtest", GET);
    r.RegisterRequest<CReqTTSCloneList, CRspTTSCloneList>(root + "/x/creative-tool/kivo/voice/list/v2", GET);
    r.RegisterRequest<CReqDeleteTTSClone, CRspDeleteTTSClone>(root + "/x/creative-tool/digital/voice/delete", GET);
    r.RegisterRequest<CReqRenameTTSClone, CRspRenameTTSClone>(root + "/x/creative-tool/kivo/pc/voice/rename", POST);
    r.RegisterRequest<CReqTTSCloneTask, CRspTTSCloneTask>(root + "/x/creative-tool/kivo/pc/voice-clone/task", POST);
    r.RegisterRequest<CReqTTSCloneTaskResult, CRspTTSCloneTaskResult>(
        root + "/x/creative-tool/kivo/pc/voice-clone/task/result", GET);
    r.RegisterRequest<CReqTTSCloneTaskSave, CRspTTSCloneTaskSave>(root + "/x/creative-tool/kivo/pc/voice/save", POST);
}
