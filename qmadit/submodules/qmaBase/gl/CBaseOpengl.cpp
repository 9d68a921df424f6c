#include "gl/CBaseOpengl.h"

#include "gl/GlLog.h"
#include "gl/GlQuad.h"

namespace {
constexpr int kErrFailed = static_cast<int>(0x80100001);
constexpr int kErrNothing = static_cast<int>(0x80000007);
}  // namespace

CBaseOpengl::CBaseOpengl() = default;

CBaseOpengl::~CBaseOpengl()
{
    delete m_program;
    m_program = nullptr;
    if (m_vertexBuffer != 0)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray != 0)
        glDeleteVertexArrays(1, &m_vertexArray);
}

int CBaseOpengl::SetRndSize(int width, int height, float fx, float fy)
{
    m_rndWidth = width;
    m_rndHeight = height;
    m_rndFactorX = fx;
    m_rndFactorY = fy;
    return 0;
}

int CBaseOpengl::RendData(qmaVideoData*) { return kErrFailed; }

int CBaseOpengl::createProgramByFile(const char* vertexFile, const char* fragmentFile)
{
    if (m_program == nullptr)
        m_program = new CShaderImp(vertexFile ? vertexFile : "", fragmentFile ? fragmentFile : "");
    m_program->Init();
    return 0;
}

int CBaseOpengl::createProgramByFileList(const std::string& vertexText, const std::string& fragmentText,
                                         const std::vector<std::string>& vertexFiles,
                                         const std::vector<std::string>& fragmentFiles)
{
    if (m_program == nullptr)
        m_program = new CShaderImp(vertexText, fragmentText, vertexFiles, fragmentFiles);
    m_program->Init();
    return 0;
}

int CBaseOpengl::setVectPos()
{
    if (m_program == nullptr)
        return kErrNothing;
    qma::UploadQuad(m_vertexArray, m_vertexBuffer, m_quad, m_program->GetProgram());
    return 0;
}

static void setPlainTextureParams()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void CBaseOpengl::bindTexture(const void* data, int rowBytes, int height, int channels, GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    setPlainTextureParams();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (channels == 1) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, rowBytes, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    } else {
        const int width = channels > 0 ? rowBytes / channels : rowBytes / 4;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CBaseOpengl::bindTexStrd(const void* data, int width, int height, int rowLength, GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    setPlainTextureParams();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void CBaseOpengl::checkOpenGLError()
{
    for (GLenum err = glGetError(); err != GL_NO_ERROR; err = glGetError())
        QMA_GL_LOG(qma::kGlLogInfo, "CBaseOpengl", "Error: 0x%x", err);
}

void qmaGLClearError()
{
    while (glGetError() != GL_NO_ERROR) {
    }
}

bool qmaGL_LogCall(const char* function, const char* file, int line)
{
    const GLenum err = glGetError();
    if (err == GL_NO_ERROR)
        return true;
    QMA_GL_LOG(qma::kGlLogInfo, "CBaseOpengl", "[OpenGL Error] error:0x%x (%s,%s,%d) ", err, function ? function : "",
               file ? file : "", line);
    return false;
}
