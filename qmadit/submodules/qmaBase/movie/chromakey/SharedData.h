// Pooled GL objects of the chroma-key kit. One SharedDataManager belongs to
// one engine (its GL context, see Of) and lends textures and frame buffers
// for the duration of a pass; the one vertex buffer and vertex array are
// shared by every pass. Pooled textures filter linearly and clamp at the
// edges. lockData blocks until the pool is free; giving back takes the same
// lock. The manager and everything it lent are freed with the engine, on the
// thread that holds its GL context.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <mutex>
#include <vector>

class CBaseInst;

// A texture name with its size. The constructor gives the texture RGBA
// storage of that size (unless it already has it); Wrap names a texture
// whose content must survive.
struct TextureData {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    TextureData() = default;
    TextureData(GLuint name, int w, int h);
    static TextureData Wrap(GLuint name, int w, int h);
};

enum class SharedDataType { Texture = 0, FrameBuffer = 1, VertexBuffer = 2 };

class SharedDataManager {
public:
    SharedDataManager() = default;
    ~SharedDataManager();
    SharedDataManager(const SharedDataManager&) = delete;
    SharedDataManager& operator=(const SharedDataManager&) = delete;

    // The pool of the engine, made on first use (on its GL thread); null for
    // a null engine.
    static SharedDataManager* Of(CBaseInst* inst);

    // A free pooled texture or frame buffer, marked in use (a new one when all
    // are lent); the shared vertex buffer (never marked). 0 when the GL gives
    // no name.
    GLuint lockData(SharedDataType kind);
    // Gives a texture or frame buffer back; nothing for the vertex buffer or
    // an unknown name.
    void unlockData(SharedDataType kind, GLuint name);
    // The vertex array every pass binds.
    GLuint VertexArray();

    size_t TextureCount() const;
    size_t FrameBufferCount() const;

private:
    struct Entry {
        GLuint name;
        bool inUse;
    };
    mutable std::mutex m_lock;
    std::vector<Entry> m_textures;
    std::vector<Entry> m_frameBuffers;
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
};

// Borrows one pooled object for a scope.
class SharedDataGuard {
public:
    SharedDataGuard(SharedDataManager& pool, SharedDataType kind) : m_pool(pool), m_kind(kind)
    {
        m_name = pool.lockData(kind);
    }
    ~SharedDataGuard() { m_pool.unlockData(m_kind, m_name); }
    SharedDataGuard(const SharedDataGuard&) = delete;
    SharedDataGuard& operator=(const SharedDataGuard&) = delete;
    GLuint Data() const { return m_name; }

private:
    SharedDataManager& m_pool;
    SharedDataType m_kind;
    GLuint m_name = 0;
};
