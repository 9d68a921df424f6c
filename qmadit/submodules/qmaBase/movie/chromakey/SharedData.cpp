#include "movie/chromakey/SharedData.h"

#include "base/CBaseInst.h"

TextureData::TextureData(GLuint name, int w, int h) : id(name), width(w), height(h)
{
    if (name == 0 || w <= 0 || h <= 0)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    GLint haveW = 0, haveH = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &haveW);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &haveH);
    if (haveW != w || haveH != h)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TextureData TextureData::Wrap(GLuint name, int w, int h)
{
    TextureData t;
    t.id = name;
    t.width = w;
    t.height = h;
    return t;
}

SharedDataManager* SharedDataManager::Of(CBaseInst* inst)
{
    if (!inst)
        return nullptr;
    if (!inst->m_pChromaPool)
        inst->m_pChromaPool = new SharedDataManager();
    return inst->m_pChromaPool;
}

SharedDataManager::~SharedDataManager()
{
    for (const Entry& e : m_textures)
        glDeleteTextures(1, &e.name);
    for (const Entry& e : m_frameBuffers)
        glDeleteFramebuffers(1, &e.name);
    if (m_vertexBuffer)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
}

GLuint SharedDataManager::lockData(SharedDataType kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (kind == SharedDataType::VertexBuffer) {
        if (m_vertexBuffer == 0)
            glGenBuffers(1, &m_vertexBuffer);
        return m_vertexBuffer;
    }
    std::vector<Entry>& pool = kind == SharedDataType::Texture ? m_textures : m_frameBuffers;
    for (Entry& e : pool)
        if (!e.inUse) {
            e.inUse = true;
            return e.name;
        }
    GLuint name = 0;
    if (kind == SharedDataType::Texture) {
        glGenTextures(1, &name);
        if (name == 0)
            return 0;
        // Clamped: a blur near one edge must not take in the opposite edge.
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        glGenFramebuffers(1, &name);
        if (name == 0)
            return 0;
    }
    pool.push_back({name, true});
    return name;
}

void SharedDataManager::unlockData(SharedDataType kind, GLuint name)
{
    if (kind == SharedDataType::VertexBuffer || name == 0)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Entry>& pool = kind == SharedDataType::Texture ? m_textures : m_frameBuffers;
    for (Entry& e : pool)
        if (e.name == name) {
            e.inUse = false;
            return;
        }
}

GLuint SharedDataManager::VertexArray()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_vertexArray == 0)
        glGenVertexArrays(1, &m_vertexArray);
    return m_vertexArray;
}

size_t SharedDataManager::TextureCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_textures.size();
}

size_t SharedDataManager::FrameBufferCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frameBuffers.size();
}
