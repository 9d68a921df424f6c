#include "framebuffer/FrameBuffer.h"

#include <mutex>
#include <unordered_map>

#include "renderer/Renderer.h"
#include "util/RendixUtil.h"

namespace rendix {

namespace {
void setTextureParameters(const GLFunctions* gl)
{
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
}  // namespace

// ---- Texture -------------------------------------------------------------------------

std::shared_ptr<Texture> Texture::Create(uint32_t width, uint32_t height, bool alpha)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return nullptr;
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    setTextureParameters(gl);
    // A core context has no GL_ALPHA format; one red channel stands for it.
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(width), GLsizei(height), 0, format, GL_UNSIGNED_BYTE,
                     nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return std::make_shared<Texture>(name, width, height);
}

std::shared_ptr<Texture> Texture::CreateWithOriginTexture(uint32_t name, uint32_t width, uint32_t height)
{
    auto t = std::make_shared<Texture>(name, width, height);
    t->isOrigin = true;
    return t;
}

void Texture::SetOriginTexture(uint32_t name)
{
    RendixEngine::GLFlush();
    if (!isOrigin && id != 0)
        if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
            gl->glDeleteTextures(1, &id);
    id = name;
    originReplaced = true;
    // The new name belongs to the caller: never delete it.
    isOrigin = true;
}

std::shared_ptr<Texture> Texture::ConvertToOriginTexture() const
{
    RendixEngine::GLFlush();
    auto t = std::make_shared<Texture>(id, width, height, false, sourceFlag);
    t->isOrigin = true;
    return t;
}

void Texture::Release()
{
    if (isOrigin || id == 0)
        return;
    if (const GLFunctions* gl = TGFXUtils::currentGLFunctions())
        gl->glDeleteTextures(1, &id);
    id = 0;
}

// ---- FrameBuffer ---------------------------------------------------------------------

void FrameBuffer::DecreaseRef()
{
    if (m_retain || m_refCount == 0)
        return;
    if (--m_refCount == 0)
        FrameBufferPool::FromCurrentContext()->ReleaseFrameBuffer(shared_from_this());
}

std::shared_ptr<FrameBuffer> FrameBuffer::Create(uint32_t width, uint32_t height, bool retain, bool withTexture)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return nullptr;
    GLuint fbo = 0;
    gl->glGenFramebuffers(1, &fbo);
    if (!fbo)
        return nullptr;
    GLuint texture = 0;
    if (withTexture) {
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        setTextureParameters(gl);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    return std::make_shared<FrameBuffer>(fbo, texture, width, height, retain);
}

std::shared_ptr<FrameBuffer> FrameBuffer::CreateWithTexture(const std::shared_ptr<Texture>& texture, bool retain,
                                                            bool ownsTexture)
{
    if (!texture)
        return nullptr;
    auto fb = Create(texture->width, texture->height, retain, false);
    if (!fb)
        return nullptr;
    fb->texture = texture->id;
    if (texture->isOrigin) {
        fb->ownsTexture = false;
        fb->textureIsOrigin = true;
    } else {
        fb->textureIsOrigin = false;
        fb->ownsTexture = ownsTexture;
    }
    return fb;
}

std::shared_ptr<FrameBuffer> FrameBuffer::CreateWithOriginFrameBuffer(uint32_t name, uint32_t width, uint32_t height)
{
    auto fb = std::make_shared<FrameBuffer>(name, 0, width, height, false);
    fb->ownsTexture = false;
    fb->isExternal = true;
    // The adopted name is the caller's: never delete it.
    fb->isOrigin = true;
    return fb;
}

void FrameBuffer::BindOriginTexture(uint64_t name, uint32_t width_, uint32_t height_, bool attach)
{
    width = width_;
    height = height_;
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!textureIsOrigin && texture != 0 && ownsTexture && gl)
        gl->glDeleteTextures(1, &texture);
    texture = uint32_t(name);
    ownsTexture = false;
    textureIsOrigin = true;
    if (attach && gl) {
        TGFXUtils::glCheckError();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        TGFXUtils::glCheckError();
    }
}

void FrameBuffer::SetOriginFrameBuffer(uint64_t name, uint32_t width_, uint32_t height_)
{
    width = width_;
    height = height_;
    isOrigin = true;
    isExternal = true;
    frameBuffer = uint32_t(name);
}

std::shared_ptr<Texture> FrameBuffer::GetAttachedTexture() const
{
    auto t = std::make_shared<Texture>(texture, width, height, false, sourceFlag);
    t->isOrigin = textureIsOrigin;
    return t;
}

void FrameBuffer::Release()
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!isOrigin) {
        if (gl && frameBuffer)
            gl->glDeleteFramebuffers(1, &frameBuffer);
        frameBuffer = 0;
    }
    if (!textureIsOrigin && ownsTexture) {
        if (gl && texture)
            gl->glDeleteTextures(1, &texture);
        texture = 0;
    }
}

std::shared_ptr<FrameBuffer> FrameBuffer::ConvertToOriginFrameBuffer() const
{
    auto view = std::make_shared<FrameBuffer>(frameBuffer, texture, width, height, true);
    view->isOrigin = true;
    view->textureIsOrigin = true;  // a view never deletes the texture it shows
    view->ownsTexture = false;
    return view;
}

void FrameBuffer::Clear(float red, float green, float blue, float alpha, uint32_t mask)
{
    const GLFunctions* gl = TGFXUtils::currentGLFunctions();
    if (!gl)
        return;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    gl->glClearColor(red, green, blue, alpha);
    GLbitfield bits = 0;
    if (mask & 1)
        bits |= GL_COLOR_BUFFER_BIT;
    if (mask & 2)
        bits |= GL_DEPTH_BUFFER_BIT;
    if (mask & 4)
        bits |= GL_STENCIL_BUFFER_BIT;
    if (bits) {
        gl->glViewport(0, 0, GLsizei(width), GLsizei(height));
        gl->glClear(bits);
    }
}

void FrameBuffer::CopyTo(const std::shared_ptr<FrameBuffer>& target)
{
    auto copier = RendererPool::FromCurrentContext()->ObtainCopyRenderer();
    copier->SetInput(shared_from_this());
    copier->SetOutput(target);
    copier->Render();
    copier->DecreaseRef();
}

// ---- GLAllocationManager -------------------------------------------------------------------

std::shared_ptr<FrameBuffer> GLAllocationManager::Create(uint32_t width, uint32_t height, bool retain, bool withTexture)
{
    auto fb = FrameBuffer::Create(width, height, retain, withTexture);
    if (fb)
        PelluxVRamCalculator::onAllocate(int(fb->frameBuffer), int(width), int(height), 0, false);
    return fb;
}

std::shared_ptr<FrameBuffer> GLAllocationManager::CreateWithTexture(const std::shared_ptr<Texture>& texture,
                                                                    bool retain, bool ownsTexture)
{
    if (!texture)
        return nullptr;
    if (texture->isOrigin) {
        auto fb = FrameBuffer::Create(texture->width, texture->height, retain, true);
        if (!fb)
            return nullptr;
        PelluxVRamCalculator::onAllocate(int(fb->frameBuffer), int(texture->width), int(texture->height), 0, false);
        fb->BindOriginTexture(texture->id, texture->width, texture->height, true);
        return fb;
    }
    auto fb = FrameBuffer::CreateWithTexture(texture, retain, ownsTexture);
    if (fb)
        PelluxVRamCalculator::onAllocate(int(fb->frameBuffer), int(texture->width), int(texture->height), 0, false);
    return fb;
}

std::shared_ptr<FrameBuffer> GLAllocationManager::CreateWithOriginFrameBuffer(uint32_t name, uint32_t width,
                                                                              uint32_t height)
{
    return FrameBuffer::CreateWithOriginFrameBuffer(name, width, height);
}

uint32_t GLAllocationManager::createTexture2D(uint32_t width, uint32_t height, bool flag, uint32_t value,
                                              bool alphaOnly, const void* pixels)
{
    const uint32_t name = TGFXUtils::createTexture2D(width, height, flag, value, alphaOnly, pixels);
    if (pixels && name)
        PelluxVRamCalculator::onAllocate(int(name + 1101), int(width), int(height), 0, true);
    return name;
}

// ---- FrameBufferPool -------------------------------------------------------------------

namespace {
std::mutex g_poolLock;
std::unordered_map<void*, std::shared_ptr<FrameBufferPool>> g_pools;

uint64_t sizeKey(uint32_t width, uint32_t height) { return uint64_t(width) << 32 | height; }
}  // namespace

std::shared_ptr<FrameBufferPool> FrameBufferPool::FromCurrentContext()
{
    std::lock_guard<std::mutex> lock(g_poolLock);
    auto& pool = g_pools[currentNativeContext()];
    if (!pool)
        pool = std::make_shared<FrameBufferPool>();
    return pool;
}

void FrameBufferPool::ReleaseCurrent()
{
    std::lock_guard<std::mutex> lock(g_poolLock);
    auto it = g_pools.find(currentNativeContext());
    if (it == g_pools.end())
        return;
    it->second->releaseAll();
    g_pools.erase(it);
}

void FrameBufferPool::releaseAll()
{
    for (Queues* queues : {&m_freeWithTexture, &m_freeWithoutTexture})
        for (auto& q : *queues)
            for (auto& fb : q.second)
                fb->Release();
    m_freeWithTexture.clear();
    m_freeWithoutTexture.clear();
}

std::shared_ptr<FrameBuffer> FrameBufferPool::ObtainFrameBuffer(uint32_t width, uint32_t height, bool withoutTexture,
                                                                const char*, int)
{
    for (;;) {
        auto& queue = (withoutTexture ? m_freeWithoutTexture : m_freeWithTexture)[sizeKey(width, height)];
        if (queue.empty()) {
            auto fb = GLAllocationManager::Create(width, height, false, !withoutTexture);
            if (!fb)
                return nullptr;
            ++m_created;
            queue.push_back(fb);
        }
        std::shared_ptr<FrameBuffer> fb = queue.front();
        queue.pop_front();
        if (fb->GetRefCount() == 0)
            fb->IncreaseRef(1);
        if (fb->frameBuffer != 0) {
            fb->sourceFlag = false;
            return fb;
        }
        // Its GL frame buffer was released while it waited: ask again.
        withoutTexture = false;
    }
}

void FrameBufferPool::ReleaseFrameBuffer(const std::shared_ptr<FrameBuffer>& fb)
{
    if (!fb || fb->frameBuffer == 0 || CheckExists(fb))
        return;
    // A buffer without a texture of its own (one made to take a caller's
    // texture, whether or not it got one) is only handed out as such.
    const bool borrowed = fb->textureIsOrigin || fb->texture == 0;
    (borrowed ? m_freeWithoutTexture : m_freeWithTexture)[sizeKey(fb->width, fb->height)].push_back(fb);
}

bool FrameBufferPool::CheckExists(const std::shared_ptr<FrameBuffer>& fb) const
{
    for (const Queues* queues : {&m_freeWithTexture, &m_freeWithoutTexture})
        for (const auto& q : *queues)
            for (const auto& other : q.second)
                if (other->frameBuffer == fb->frameBuffer)
                    return true;
    return false;
}

}  // namespace rendix
