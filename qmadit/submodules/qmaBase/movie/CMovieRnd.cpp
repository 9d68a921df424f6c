#include "movie/CMovieRnd.h"

#include "base/CBaseInst.h"
#include "gl/GlLog.h"
#include "movie/QmaShaders.h"

CMovieRnd::CMovieRnd(CBaseInst* inst) : CBaseObject(inst) {}

CMovieRnd::~CMovieRnd()
{
    deleteFrameTextures();
    if (yuvTex[0] != 0)
        glDeleteTextures(3, yuvTex);
    if (frameFbo[0] != 0)
        glDeleteFramebuffers(2, frameFbo);
}

std::string CMovieRnd::vertexSource() const { return VS_MOVIE_STRING; }
std::string CMovieRnd::fragmentSource() const { return FS_MOVIE_STRING; }

void CMovieRnd::deleteFrameTextures()
{
    if (frameTex[0] != 0)
        glDeleteTextures(2, frameTex);
    frameTex[0] = frameTex[1] = 0;
    if (bgTex != 0)
        glDeleteTextures(1, &bgTex);
    bgTex = 0;
}

int CMovieRnd::Init(int, int64_t, void*)
{
    delete m_program;
    m_program = new CShaderImp(vertexSource(), fragmentSource(), "", "");
    if (m_program->Init() != 0) {
        delete m_program;
        m_program = nullptr;
        m_ready = false;
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR)
            QMA_GL_LOG(qma::kGlLogInfo, GetObjectName(), "Create video render gl error. GL_ERR_CODE:%d, %s ", err,
                       reinterpret_cast<const char*>(glewGetErrorString(err)));
        return QMA_ERR_FAILED;
    }
    if (frameFbo[0] == 0)
        glGenFramebuffers(2, frameFbo);
    glEnable(GL_BLEND);
    // Item programs write premultiplied colour, so opacity counts once.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_ready = true;
    return 0;
}

int CMovieRnd::SetRndSize(int width, int height, float sx, float sy)
{
    if (bgTex != 0)
        glDeleteTextures(1, &bgTex);
    bgTex = 0;
    return CBaseOpengl::SetRndSize(width, height, sx, sy);
}

int CMovieRnd::setVectPos()
{
    if (m_program == nullptr)
        return QMA_ERR_NODATA;
    return CBaseOpengl::setVectPos();
}

int CMovieRnd::RendMovieData(qmaVideoData*, AVFrame* picture)
{
    if (picture == nullptr)
        return QMA_ERR_POINTER;
    return QMA_ERR_NOTIMPL;
}

void CMovieRnd::clearBuffer(int i)
{
    const long long c = GetBaseInst() ? GetBaseInst()->m_llCanvasColor : 0;
    const float r = float((c >> 16) & 0xFF) / 255.0f, g = float((c >> 8) & 0xFF) / 255.0f, b = float(c & 0xFF) / 255.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo[i]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex[i], 0);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_clearPending[i] = false;
}

int CMovieRnd::SwitchFbo(int width, int height, bool clear) { return switchFbo(width, height, clear, false); }

int CMovieRnd::BeginFrame(int width, int height) { return switchFbo(width, height, true, true); }

int CMovieRnd::switchFbo(int width, int height, bool clear, bool lazy)
{
    if (!m_ready && Init(0, 0, nullptr) != 0)
        return QMA_ERR_FAILED;
    if (width > 0 && (width != m_rndWidth || height != m_rndHeight)) {
        deleteFrameTextures();
        m_rndWidth = width;
        m_rndHeight = height;
    }
    if (frameTex[0] == 0) {
        glGenTextures(2, frameTex);
        for (GLuint t : frameTex)
            bindTexture(nullptr, m_rndWidth * 4, m_rndHeight, 4, t);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (clear) {
        for (int i = 0; i < 2; ++i) {
            if (lazy)
                m_clearPending[i] = true;
            else
                clearBuffer(i);
        }
        // Frame after frame the composition starts in the other buffer, so that
        // drawing a frame does not wait for the read-back of the one before.
        fboIndex = lazy ? m_nFrames++ % 2 : 0;
    } else {
        // The buffer left becomes what the next item reads; both hold the
        // canvas colour at least.
        if (m_clearPending[fboIndex % 2])
            clearBuffer(fboIndex % 2);
        ++fboIndex;
        if (m_clearPending[fboIndex % 2])
            clearBuffer(fboIndex % 2);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo[fboIndex % 2]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex[fboIndex % 2], 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? 0 : QMA_ERR_FAILED;
}

bool CMovieRnd::PrepareTarget(bool covered)
{
    const int i = fboIndex % 2;
    if (!m_clearPending[i])
        return false;
    if (covered) {
        // The item paints every pixel: the clear would only be overwritten.
        m_clearPending[i] = false;
        return true;
    }
    clearBuffer(i);
    return false;
}

void CMovieRnd::ClearTarget() { clearBuffer(fboIndex % 2); }

void CMovieRnd::FinishFrame()
{
    if (m_clearPending[fboIndex % 2])
        clearBuffer(fboIndex % 2);
}
