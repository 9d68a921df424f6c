#include "HttpDataComponent.h"

#include "HttpRequest.h"

CHttpDataComponent::~CHttpDataComponent()
{
    // Requests that were never answered: their handlers find the registry
    // gone and do nothing, so they are released here.
    for (auto& live : m_live)
        live.first->deleteLater();
}

std::shared_ptr<CHttpResponse> CHttpDataComponent::ResponseFor(const CHttpRequest* request) const
{
    const auto it = m_live.find(const_cast<CHttpRequest*>(request));
    return it == m_live.end() ? nullptr : it->second.lock();
}

void CHttpDataComponent::DeleteRequest(CHttpRequest* request)
{
    const auto it = m_live.find(request);
    if (it == m_live.end())
        return;
    m_live.erase(it);
    request->deleteLater();
}
