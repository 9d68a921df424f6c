#include "CWidgetRender.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QtGlobal>

#include <cstring>
#include <fstream>

#include "KivoLog.h"

namespace {

const char* const kVertexShader =
    "#version 330 core\n"
    "in  vec3 aVertexPos;in  vec2 aTexturPos;out vec2 aTexCoord;uniform mat4 uMVP;void main(void) {gl_Position = "
    "uMVP * vec4(aVertexPos.xyz, 1.0);aTexCoord = aTexturPos;}";
const char* const kFragmentShader =
    "#version 330 core\n"
    "uniform     sampler2D   sampleRGB;in          vec2        aTexCoord;out         vec4        rndColor;void "
    "main() {vec4  rgb;rgb = texture(sampleRGB, aTexCoord);rndColor = vec4(rgb.r, rgb.g, rgb.b, rgb.a);}";

// A triangle strip of (x, y, z, s, t): texture row 0 at the top (y = 1).
const GLfloat kQuad[20] = {
    -1.f, -1.f, 0.f, 0.f, 1.f,  //
    1.f,  -1.f, 0.f, 1.f, 1.f,  //
    -1.f, 1.f,  0.f, 0.f, 0.f,  //
    1.f,  1.f,  0.f, 1.f, 0.f,  //
};

}  // namespace

CWidgetRender::CWidgetRender() : m_vertexText(kVertexShader), m_fragmentText(kFragmentShader)
{
    std::memcpy(m_quad, kQuad, sizeof(m_quad));
    initializeOpenGLFunctions();
}

CWidgetRender::~CWidgetRender()
{
    delete m_program;
    m_program = nullptr;
    if (m_vertexBuffer) {
        glDeleteBuffers(1, &m_vertexBuffer);
    }
    // The textures and the copy framebuffer go too: the textures live in the
    // share group of every preview and would outlast the widget otherwise.
    if (m_frameTexture) {
        glDeleteTextures(1, &m_frameTexture);
    }
    if (m_backupTexture) {
        glDeleteTextures(1, &m_backupTexture);
    }
    if (m_copyFbo) {
        glDeleteFramebuffers(1, &m_copyFbo);
    }
}

int CWidgetRender::init()
{
    m_source.vertexSource = m_vertexText;
    m_source.fragmentSource = m_fragmentText;
    if (createShader(m_source) != 0) {
        KLOG_ERROR("CWidgetRender::Init createShader failed");
        return -1;
    }
    if (!m_copyFbo) {
        glGenFramebuffers(1, &m_copyFbo);
    }
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::Init fail, GL_ERR_CODE:{}", err);
        return -1;
    }
    return 0;
}

int CWidgetRender::createShader(const ShaderProgramSource& source)
{
    m_program = new QOpenGLShaderProgram();
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, source.vertexSource.c_str());
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, source.fragmentSource.c_str());
    if (m_program->link()) {
        m_program->bind();
        return 0;
    }
    KLOG_DEBUG("CShaderImp: glsl program link error");
    delete m_program;
    m_program = nullptr;
    return -1;
}

void CWidgetRender::setLinearClamp()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

int CWidgetRender::rendView(GLuint fbo, const unsigned char* pixels, int width, int height, GLuint targetTexture,
                            int viewWidth, int viewHeight, bool keepBackup)
{
    if (!m_frameTexture) {
        glGenTextures(1, &m_frameTexture);
    }
    glBindTexture(GL_TEXTURE_2D, m_frameTexture);
    setLinearClamp();
    // Same size as the last frame: the storage stays and only the pixels
    // change; a new size re-specifies the texture.
    if (width == m_frameWidth && height == m_frameHeight) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        m_frameWidth = width;
        m_frameHeight = height;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return rendData(fbo, m_frameTexture, targetTexture, width, height, viewWidth, viewHeight, keepBackup);
}

int CWidgetRender::rendData(GLuint fbo, GLuint texture, GLuint targetTexture, int width, int height, int viewWidth,
                            int viewHeight, bool keepBackup)
{
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::RendData fail, GL_ERR_CODE:{}", err);
        return -1;
    }
    if (texture == 0) {
        if (!m_backupTexture) {
            return -1;
        }
        KLOG_WARN("CWidgetRender::RendData Use Bak Texture");
        texture = m_backupTexture;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (targetTexture != 0) {
        glBindTexture(GL_TEXTURE_2D, targetTexture);
        setLinearClamp();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, viewWidth, viewHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
    }
    glViewport(0, 0, viewWidth, viewHeight);
    (void)draw(texture, viewWidth, viewHeight);

    if (texture != m_backupTexture && keepBackup) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_copyFbo);
        if (!m_backupTexture) {
            glGenTextures(1, &m_backupTexture);
        }
        glBindTexture(GL_TEXTURE_2D, m_backupTexture);
        setLinearClamp();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, m_backupTexture, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT1);
        glClearColor(m_clearColor.redF(), m_clearColor.greenF(), m_clearColor.blueF(), m_clearColor.alphaF());
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (GLenum err = pendingError()) {
            KLOG_WARN("CWidgetRender::RendData fail, GL_ERR_CODE:{}", err);
            return static_cast<int>(err);
        }
    }
    return 0;
}

void CWidgetRender::calculateTextSize(int& width, int& height, int viewWidth, int viewHeight)
{
    const float tw = static_cast<float>(width);
    const float th = static_cast<float>(height);
    const float vw = static_cast<float>(viewWidth);
    const float vh = static_cast<float>(viewHeight);
    if (vh / th > vw / tw) {
        width = viewWidth;
        height = static_cast<int>(th * (vw / tw) + 0.5f);
    } else {
        height = viewHeight;
        width = static_cast<int>(tw * (vh / th) + 0.5f);
    }
}

int CWidgetRender::draw(GLuint texture, int viewWidth, int viewHeight)
{
    glClearColor(m_clearColor.redF(), m_clearColor.greenF(), m_clearColor.blueF(), m_clearColor.alphaF());
    glClear(GL_COLOR_BUFFER_BIT);
    if (!m_program) {
        return -1;
    }
    m_program->bind();
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::draw fail, GL_ERR_CODE:{}", err);
        return -1;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint tw = 0;
    GLint th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    if (tw <= 0 || th <= 0 || viewWidth <= 0 || viewHeight <= 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        m_program->release();
        return -1;  // nothing to fit: the clear stands
    }
    int fw = tw;
    int fh = th;
    calculateTextSize(fw, fh, viewWidth, viewHeight);
    // Mipmaps serve a picture drawn at less than half the frame's size. The
    // owners keep the canvas at the widget's size, so most frames are drawn
    // at their own size or larger, and a frame a little larger than the view
    // (the canvas not yet resized after the widget) loses nothing to linear
    // filtering of level 0: no mipmaps are built for them (building them is
    // a full pass over the frame, and on a software rasteriser a new shader).
    if (fw * 2 < tw || fh * 2 < th) {
        genMipMap(texture);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        setLinearClamp();
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::draw fail, GL_ERR_CODE:{}", err);
        return -1;
    }

    QMatrix4x4 mvp;
    mvp.scale(static_cast<float>(fw) / static_cast<float>(viewWidth),
              static_cast<float>(fh) / static_cast<float>(viewHeight), 1.f);
    m_program->setUniformValue("uMVP", mvp);
    m_program->setUniformValue("sampleRGB", 0);
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::RendData fail, GL_ERR_CODE:{}", err);
        return -1;
    }
    (void)setVectPos();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program->release();
    return 0;
}

int CWidgetRender::setVectPos()
{
    auto failed = [this] {
        if (GLenum err = pendingError()) {
            KLOG_WARN("CBaseOpengl::setVectPos fail, GL_ERR_CODE:{}", err);
            return true;
        }
        return false;
    };
    if (failed()) {
        return -1;
    }
    if (!m_vertexBuffer) {
        glGenBuffers(1, &m_vertexBuffer);
        if (failed() || failed()) {
            return -1;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    if (failed()) {
        return -1;
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof(m_quad), m_quad, GL_STATIC_DRAW);
    if (failed()) {
        return -1;
    }
    const GLuint program = m_program ? m_program->programId() : 0;
    const GLint pos = glGetAttribLocation(program, "aVertexPos");
    if (pos >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(pos));
        glVertexAttribPointer(static_cast<GLuint>(pos), 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    }
    if (failed()) {
        return -1;
    }
    const GLint tex = glGetAttribLocation(program, "aTexturPos");
    if (tex >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(tex));
        glVertexAttribPointer(static_cast<GLuint>(tex), 2, GL_FLOAT, GL_FALSE, 20,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(12)));
    }
    if (failed()) {
        return -1;
    }
    return 0;
}

void CWidgetRender::genMipMap(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::genMipMap fail, GL_ERR_CODE:{}", err);
    }
}

void CWidgetRender::copyFramebufferTex(int width, int height, GLuint texture)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (GLenum err = pendingError()) {
        KLOG_WARN("CWidgetRender::RendData fail, GL_ERR_CODE:{}", err);
        return;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

int CWidgetRender::getFileContent(const std::string& path, std::string& out)
{
    std::ifstream in(path);
    if (!in.is_open()) {
        qDebug("CShaderImp %s open failed\n", path.c_str());
        return -1;
    }
    std::string line;
    while (std::getline(in, line)) {
        out += line;
        out += '\n';
    }
    out += '\n';
    return 0;
}
