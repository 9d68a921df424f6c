// GL textures and frame buffers of the render kit, their manual use count,
// the allocation front door and the per-context frame-buffer pool.
//
// Use counts are separate from the shared pointers that own the objects: a
// pooled frame buffer whose count drops to 0 goes back to the pool of the
// current context; a retained one stays with its owner. GL names are deleted
// only by Release. An "origin" name is owned elsewhere and never deleted.
// Texture names are 32-bit throughout.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace rendix {

class Ref {
public:
    explicit Ref(bool retain = false) : m_retain(retain) {}
    virtual ~Ref() = default;
    virtual void IncreaseRef(uint64_t count) { m_refCount += count; }
    virtual void DecreaseRef() { --m_refCount; }
    virtual uint64_t GetRefCount() const { return m_refCount; }
    virtual void SetRetain(bool retain) { m_retain = retain; }
    bool IsRetained() const { return m_retain; }

protected:
    uint64_t m_refCount = 1;
    bool m_retain;
};

class Texture {
public:
    Texture() = default;
    Texture(uint32_t id_, uint32_t width_, uint32_t height_, bool flipY_ = false, bool sourceFlag_ = false)
        : id(id_), width(width_), height(height_), flipY(flipY_), sourceFlag(sourceFlag_)
    {}
    // A new owned RGBA (or alpha-only) texture; empty without a current context.
    static std::shared_ptr<Texture> Create(uint32_t width, uint32_t height, bool alpha);
    // Wraps a caller's texture without owning it; no GL call.
    static std::shared_ptr<Texture> CreateWithOriginTexture(uint32_t name, uint32_t width, uint32_t height);
    bool operator==(const Texture& o) const { return id == o.id && isOrigin == o.isOrigin; }
    // Flushes GL, deletes an owned name, takes the new one.
    void SetOriginTexture(uint32_t name);
    // Flushes GL; a record of the same name that does not own it.
    std::shared_ptr<Texture> ConvertToOriginTexture() const;
    // Deletes an owned, non-zero name.
    void Release();

    uint32_t id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool isOrigin = false;
    bool originReplaced = false;
    bool flipY = false;
    bool sourceFlag = false;
};

class FrameBuffer : public Ref, public std::enable_shared_from_this<FrameBuffer> {
public:
    FrameBuffer(uint32_t frameBuffer_, uint32_t texture_, uint32_t width_, uint32_t height_, bool retain)
        : Ref(retain), width(width_), height(height_), frameBuffer(frameBuffer_), texture(texture_)
    {}
    // Gives the buffer back to the current context's pool when its count reaches 0.
    void DecreaseRef() override;

    static std::shared_ptr<FrameBuffer> Create(uint32_t width, uint32_t height, bool retain, bool withTexture);
    static std::shared_ptr<FrameBuffer> CreateWithTexture(const std::shared_ptr<Texture>& texture, bool retain,
                                                          bool ownsTexture);
    static std::shared_ptr<FrameBuffer> CreateWithOriginFrameBuffer(uint32_t name, uint32_t width, uint32_t height);
    // Uses a caller's texture as colour attachment (attached at once when `attach`).
    void BindOriginTexture(uint64_t name, uint32_t width, uint32_t height, bool attach);
    void SetOriginFrameBuffer(uint64_t name, uint32_t width, uint32_t height);
    std::shared_ptr<Texture> GetAttachedTexture() const;
    void Release();
    bool IsValid() const { return texture != 0 && width != 0 && height != 0; }
    // A retained view of the same GL names that owns neither.
    std::shared_ptr<FrameBuffer> ConvertToOriginFrameBuffer() const;
    // mask bit 1 colour, 2 depth, 4 stencil; leaves the buffer bound.
    void Clear(float red, float green, float blue, float alpha, uint32_t mask);
    // Draws this buffer's texture into target with the pool's copy renderer.
    void CopyTo(const std::shared_ptr<FrameBuffer>& target);

    uint32_t width;
    uint32_t height;
    uint32_t frameBuffer;
    bool isOrigin = false;
    bool isExternal = false;
    bool textureIsOrigin = false;
    uint32_t texture;
    bool engineFlag = false;
    bool sourceFlag = false;
    bool ownsTexture = true;
};

class GLAllocationManager {
public:
    static std::shared_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, bool alpha)
    {
        return Texture::Create(width, height, alpha);
    }
    static std::shared_ptr<Texture> CreateWithOriginTexture(uint32_t name, uint32_t width, uint32_t height)
    {
        return Texture::CreateWithOriginTexture(name, width, height);
    }
    static void Release(const std::shared_ptr<Texture>& texture)
    {
        if (texture)
            texture->Release();
    }
    static std::shared_ptr<FrameBuffer> Create(uint32_t width, uint32_t height, bool retain, bool withTexture);
    static std::shared_ptr<FrameBuffer> CreateWithTexture(const std::shared_ptr<Texture>& texture, bool retain,
                                                          bool ownsTexture);
    static std::shared_ptr<FrameBuffer> CreateWithOriginFrameBuffer(uint32_t name, uint32_t width, uint32_t height);
    static void BindOriginTexture(const std::shared_ptr<FrameBuffer>& fb, uint32_t name, uint32_t width,
                                  uint32_t height)
    {
        if (fb)
            fb->BindOriginTexture(name, width, height, true);
    }
    static uint32_t createTexture2D(uint32_t width, uint32_t height, bool flag, uint32_t value, bool alphaOnly,
                                    const void* pixels);
};

// Free frame buffers of one GL context, by size and by whether they own a
// texture; obtained from the front, given back to the back.
class FrameBufferPool {
public:
    static std::shared_ptr<FrameBufferPool> FromCurrentContext();
    // Releases the free buffers of the current context's pool and forgets the pool.
    static void ReleaseCurrent();

    // With `withoutTexture` the buffer has no texture of its own until
    // BindOriginTexture. Its count is at least 1. Empty when none can be made.
    std::shared_ptr<FrameBuffer> ObtainFrameBuffer(uint32_t width, uint32_t height, bool withoutTexture,
                                                   const char* file = nullptr, int line = 0);
    void ReleaseFrameBuffer(const std::shared_ptr<FrameBuffer>& fb);
    bool CheckExists(const std::shared_ptr<FrameBuffer>& fb) const;
    static uint32_t GetHash(uint32_t width, uint32_t height) { return (width << 16) + height; }
    // Buffers made by this pool so far (for tests and benchmarks).
    uint64_t createdCount() const { return m_created; }

private:
    // Keyed by the whole size (width high, height low), so no two sizes share a queue.
    using Queues = std::map<uint64_t, std::deque<std::shared_ptr<FrameBuffer>>>;
    void releaseAll();
    Queues m_freeWithTexture;
    Queues m_freeWithoutTexture;
    uint64_t m_created = 0;
};

}  // namespace rendix
