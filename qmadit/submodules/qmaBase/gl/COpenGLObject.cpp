#include "gl/COpenGLObject.h"

#include "gl/GlLog.h"

std::map<int64_t, CPoolItem*> COpenGLObject::m_mapPoolItems;
std::mutex COpenGLObject::m_poolMutex;

namespace {
int64_t keyValue(void* key) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(key)); }

void specify(CTextureItem* item, int width, int height, int channels, int filter)
{
    const GLenum format = CTexturePool::getFormatByChannel(channels);
    glBindTexture(GL_TEXTURE_2D, item->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    item->width = width;
    item->height = height;
    item->channels = channels;
    glBindTexture(GL_TEXTURE_2D, 0);
}
}  // namespace

CTexturePool::CTexturePool(int maxLevel) : m_maxLevel(maxLevel) {}

CTexturePool::~CTexturePool() { releaseAll(); }

GLenum CTexturePool::getFormatByChannel(int channels)
{
    switch (channels) {
    case 1: return GL_RED;
    case 2: return GL_RG;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

CTextureItem* CTexturePool::GetTextureItem(int width, int height, int channels, int filter)
{
    if (!m_freeItems.empty()) {
        CTextureItem* item = m_freeItems.front();
        reallocTextureItem(item, width, height, channels, filter);
        m_freeItems.pop_front();
        return item;
    }
    const int previous = m_allocCount++;
    if (previous >= m_maxLevel)
        QMA_GL_LOG(qma::kGlLogInfo, "CTexturePool", "alloc count %d > max level:%d, width:%d,height:%d", m_allocCount,
                   m_maxLevel, width, height);
    return allocTextureItem(width, height, channels, filter);
}

CTextureItem* CTexturePool::allocTextureItem(int width, int height, int channels, int filter)
{
    auto* item = new CTextureItem;
    glGenTextures(1, &item->texture);
    glBindTexture(GL_TEXTURE_2D, item->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    specify(item, width, height, channels, filter);
    return item;
}

void CTexturePool::reallocTextureItem(CTextureItem* item, int width, int height, int channels, int filter)
{
    if (item != nullptr)
        specify(item, width, height, channels, filter);
}

void CTexturePool::Add(CTextureItem* item)
{
    if (item != nullptr && item->texture != 0)
        m_freeItems.push_back(item);
}

void CTexturePool::releaseAll()
{
    QMA_GL_LOG(qma::kGlLogInfo, "CTexturePool", "deque release resize:%d", static_cast<int>(m_freeItems.size()));
    while (!m_freeItems.empty()) {
        CTextureItem* item = m_freeItems.front();
        m_freeItems.pop_front();
        glDeleteTextures(1, &item->texture);
        delete item;
    }
}

CTextureItemWrapper::~CTextureItemWrapper()
{
    if (m_item == nullptr)
        return;
    if (m_pool != nullptr) {
        if (m_item->texture != 0)
            m_pool->Add(m_item);
        else
            delete m_item;
    } else {
        glDeleteTextures(1, &m_item->texture);
        delete m_item;
    }
}

COpenGLObject::COpenGLObject(void* key) : m_key(key) { Register(key); }

COpenGLObject::~COpenGLObject() { UnRegister(m_key); }

void COpenGLObject::Register(void* key)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    auto it = m_mapPoolItems.find(keyValue(key));
    if (it != m_mapPoolItems.end()) {
        ++it->second->refCount;
        return;
    }
    auto* entry = new CPoolItem;
    entry->refCount = 1;
    entry->pool = std::make_shared<CTexturePool>(kPoolMaxLevel);
    m_mapPoolItems.emplace(keyValue(key), entry);
}

void COpenGLObject::UnRegister(void* key)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    auto it = m_mapPoolItems.find(keyValue(key));
    if (it == m_mapPoolItems.end())
        return;
    CPoolItem* entry = it->second;
    if (entry->refCount-- <= 1) {
        entry->pool.reset();
        delete entry;
        m_mapPoolItems.erase(it);
    }
}

std::shared_ptr<CTexturePool> COpenGLObject::GetPool(void* key)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    auto it = m_mapPoolItems.find(keyValue(key));
    return it == m_mapPoolItems.end() ? nullptr : it->second->pool;
}

std::shared_ptr<CTextureItemWrapper> COpenGLObject::GetTempTextureItem(void* key, int width, int height, int channels,
                                                                       int filter)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    auto it = m_mapPoolItems.find(keyValue(key));
    if (it == m_mapPoolItems.end()) {
        QMA_GL_LOG(qma::kGlLogInfo, "COpenGLObject", "[warn info], no such texture pool");
        return nullptr;
    }
    CTexturePool* pool = it->second->pool.get();
    return std::make_shared<CTextureItemWrapper>(pool->GetTextureItem(width, height, channels, filter), pool);
}
