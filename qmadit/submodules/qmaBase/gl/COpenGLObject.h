// Pools of reusable scratch textures, one per key (in practice one per engine
// instance). A COpenGLObject registers its key for its lifetime; any code that
// knows the key borrows a texture with GetTempTextureItem and gives it back by
// dropping the shared pointer. All borrowing and releasing for one key happens
// on the thread that has that engine's OpenGL context current.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

struct CTextureItem {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
};

class CTexturePool {
public:
    explicit CTexturePool(int maxLevel);
    ~CTexturePool();

    CTexturePool(const CTexturePool&) = delete;
    CTexturePool& operator=(const CTexturePool&) = delete;

    // A texture of that size and format: the oldest free one re-specified, or a new one.
    CTextureItem* GetTextureItem(int width, int height, int channels, int filter);
    CTextureItem* allocTextureItem(int width, int height, int channels, int filter);
    void reallocTextureItem(CTextureItem* item, int width, int height, int channels, int filter);
    // Returns an item to the back of the free queue (ignored when null or without texture).
    void Add(CTextureItem* item);
    void releaseAll();
    static GLenum getFormatByChannel(int channels);

    int AllocCount() const { return m_allocCount; }
    int MaxLevel() const { return m_maxLevel; }
    size_t FreeCount() const { return m_freeItems.size(); }

private:
    int m_allocCount = 0;
    int m_maxLevel;
    std::deque<CTextureItem*> m_freeItems;
};

// A borrowed texture; gives it back to its pool (or deletes it when it has none)
// when the last shared pointer goes.
class CTextureItemWrapper {
public:
    CTextureItemWrapper(CTextureItem* item, CTexturePool* pool) : m_item(item), m_pool(pool) {}
    ~CTextureItemWrapper();
    CTextureItemWrapper(const CTextureItemWrapper&) = delete;
    CTextureItemWrapper& operator=(const CTextureItemWrapper&) = delete;

    CTextureItem* Item() const { return m_item; }
    GLuint Texture() const { return m_item ? m_item->texture : 0; }

private:
    CTextureItem* m_item;
    CTexturePool* m_pool;
};

struct CPoolItem {
    int refCount = 0;
    std::shared_ptr<CTexturePool> pool;
};

class COpenGLObject {
public:
    explicit COpenGLObject(void* key);
    virtual ~COpenGLObject();
    COpenGLObject(const COpenGLObject&) = delete;
    COpenGLObject& operator=(const COpenGLObject&) = delete;

    static void Register(void* key);
    static void UnRegister(void* key);
    static void* GetKey(void* key) { return key; }
    // An empty pointer (and a log line) when the key has no pool.
    static std::shared_ptr<CTextureItemWrapper> GetTempTextureItem(void* key, int width, int height, int channels,
                                                                   int filter);
    // The key's pool, or null (diagnostics and tests).
    static std::shared_ptr<CTexturePool> GetPool(void* key);

    static constexpr int kPoolMaxLevel = 30;

private:
    void* m_key;
    static std::map<int64_t, CPoolItem*> m_mapPoolItems;
    static std::mutex m_poolMutex;
};
