// The registry of web API request types.
//
// A request centre owns one registry (always through a std::shared_ptr: the
// registry hands out weak references to itself) and registers each request
// type once with its URL, its method and its response type. Callers then work
// by type only:
//
//     auto& req = center->registry->RequestResolver<CReqKivoV2Cats>();
//     req.tp = 3;
//     QObject::connect(&req, &CHttpRequest::SigResponse, this, &Me::onCats);
//     req.Request();
//     ...
//     void Me::onCats(int code, const std::string&) {
//         auto rsp = registry->GetResponse<CRspKivoV2Cats>().lock();
//         if (code == 0 && rsp && rsp->Succeeded()) use(rsp->vecCategories());
//     }
//
// The registry owns every request it creates: an answered request leaves the
// live map right after its SigResponse and is deleted later (deleteLater), so
// callers hold it by reference only until Request() and may not keep it. One
// response object per response type is created at registration and lives as
// long as the registry; every answer of that type is parsed into it just
// before SigResponse. A second registration of a type keeps the first.
// Everything here runs on the GUI thread; nothing is locked.
#pragma once

#include "HttpResponse.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

class CHttpRequest;

// A type-erased value holder: copies clone the held value; Value<T>() returns
// a copy of the held T and throws std::bad_cast for any other T.
class Any {
public:
    Any() = default;
    template <typename T>
    Any(T value) : m_ptr(new Derived<T>(std::move(value))), m_type(typeid(T))
    {}
    Any(const Any& other) : m_ptr(other.m_ptr ? other.m_ptr->Clone() : nullptr), m_type(other.m_type) {}
    Any& operator=(const Any& other)
    {
        if (this != &other) {
            m_ptr.reset(other.m_ptr ? other.m_ptr->Clone() : nullptr);
            m_type = other.m_type;
        }
        return *this;
    }
    Any(Any&&) = default;
    Any& operator=(Any&&) = default;

    bool IsNull() const { return !m_ptr; }
    template <typename T>
    T Value() const
    {
        if (!m_ptr || m_type != std::type_index(typeid(T)))
            throw std::bad_cast();
        return dynamic_cast<const Derived<T>&>(*m_ptr).value;
    }

    struct Base {
        virtual ~Base() = default;
        virtual Base* Clone() const = 0;
    };
    template <typename T>
    struct Derived : Base {
        explicit Derived(T v) : value(std::move(v)) {}
        Base* Clone() const override { return new Derived<T>(value); }
        T value;
    };

private:
    std::unique_ptr<Base> m_ptr;
    std::type_index m_type = std::type_index(typeid(void));
};

class CHttpDataComponent : public std::enable_shared_from_this<CHttpDataComponent> {
public:
    CHttpDataComponent() = default;
    CHttpDataComponent(const CHttpDataComponent&) = delete;
    CHttpDataComponent& operator=(const CHttpDataComponent&) = delete;
    ~CHttpDataComponent();

    // Registers Req with its response type Rsp, URL and method (POST when
    // post is true, else GET). Throws std::bad_weak_ptr when no shared_ptr
    // owns the registry.
    template <typename Req, typename Rsp>
    void RegisterRequest(const std::string& url, bool post)
    {
        std::weak_ptr<CHttpDataComponent> self = shared_from_this();
        std::function<Req&()> factory = [url, post, self]() -> Req& {
            auto registry = self.lock();
            auto* req = new Req(url, post, self, nullptr);
            registry->m_live[req] = registry->GetResponse<Rsp>();
            return *req;
        };
        m_factories.emplace(typeid(Req).name(), Any(std::move(factory)));
        m_responses.emplace(typeid(Rsp).name(), std::make_shared<Rsp>());
        m_urls.emplace(typeid(Req).name(), url);
    }

    // A new request of type Req, entered in the live map. Throws
    // std::logic_error for a type this registry never registered.
    template <typename Req>
    Req& RequestResolver()
    {
        const auto it = m_factories.find(typeid(Req).name());
        if (it == m_factories.end())
            throw std::logic_error(std::string("web API request type not registered: ") + typeid(Req).name());
        return it->second.Value<std::function<Req&()>>()();
    }

    // The shared response object of type Rsp; empty for an unregistered type.
    template <typename Rsp>
    std::weak_ptr<Rsp> GetResponse() const
    {
        const auto it = m_responses.find(typeid(Rsp).name());
        if (it == m_responses.end())
            return std::weak_ptr<Rsp>();
        return std::dynamic_pointer_cast<Rsp>(it->second);
    }

    // The URL registered for Req (empty when not registered).
    template <typename Req>
    std::string UrlOf() const
    {
        const auto it = m_urls.find(typeid(Req).name());
        return it == m_urls.end() ? std::string() : it->second;
    }

    // The response object linked to a live request (empty when the request
    // is not live or its response is gone).
    std::shared_ptr<CHttpResponse> ResponseFor(const CHttpRequest* request) const;
    // Takes an answered request out of the live map and deletes it once
    // control returns to the event loop. Requests not in the map are left alone.
    void DeleteRequest(CHttpRequest* request);
    // Requests created and not yet answered.
    size_t LiveRequestCount() const { return m_live.size(); }
    size_t RegisteredCount() const { return m_factories.size(); }

private:
    std::map<std::string, Any> m_factories;
    std::map<CHttpRequest*, std::weak_ptr<CHttpResponse>> m_live;
    std::map<std::string, std::shared_ptr<CHttpResponse>> m_responses;
    std::map<std::string, std::string> m_urls;
};
