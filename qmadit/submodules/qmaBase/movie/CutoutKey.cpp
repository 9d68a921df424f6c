#include "movie/CutoutKey.h"

#include <algorithm>

#include "gl/CShaderImp.h"
#include "gl/GlObjects.h"
#include "gl/GlQuad.h"
#include "qmaCoreApi.h"

namespace {
// x, y, z, u, v: v is 1 at the bottom edge.
const float kQuad[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
}  // namespace

GLuint qmaCreateCutoutTexture(int width, int height) { return qmaNewTexture(width, height, GL_RGBA8, GL_NEAREST); }

CutoutKey::CutoutKey(float toleranceScale) : m_scale(toleranceScale) { fillRGBValue(); }

CutoutKey::~CutoutKey() { Release(); }

void CutoutKey::Release()
{
    delete program;
    program = nullptr;
    if (m_vertexBuffer)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
    m_vertexBuffer = m_vertexArray = m_fbo = 0;
}

int CutoutKey::SetParam(int id, int value)
{
    switch (id) {
    case QMA_IPARAM_CUTOUT_COLOR:
        cutoutColor = value;
        fillRGBValue();
        break;
    case QMA_IPARAM_CUTOUT_DIFF:
        cutoutDiff = value;
        fillRGBValue();
        break;
    case QMA_IPARAM_CUTOUT_EDGE: cutoutEdge = value; break;
    default: break;
    }
    return 0;
}

int CutoutKey::GetParam(int id, int* out) const
{
    if (!out)
        return 0;
    switch (id) {
    case QMA_IPARAM_CUTOUT_COLOR: *out = cutoutColor; break;
    case QMA_IPARAM_CUTOUT_DIFF: *out = cutoutDiff; break;
    case QMA_IPARAM_CUTOUT_EDGE: *out = cutoutEdge; break;
    default: break;
    }
    return 0;
}

void CutoutKey::RGB2HSL(int r, int g, int b, double& h, double& s, double& l)
{
    const double R = r / 255.0, G = g / 255.0, B = b / 255.0;
    const double mx = std::max(R, std::max(G, B)), mn = std::min(R, std::min(G, B));
    l = (mx + mn) / 2;
    if (mx == mn) {
        h = s = 0;
        return;
    }
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double dR = ((mx - R) / 6 + d / 2) / d;
    const double dG = ((mx - G) / 6 + d / 2) / d;
    const double dB = ((mx - B) / 6 + d / 2) / d;
    if (R == mx)
        h = dB - dG;
    else if (G == mx)
        h = 1.0 / 3 + dR - dB;
    else
        h = 2.0 / 3 + dG - dR;
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
}

void CutoutKey::fillRGBValue()
{
    double h = 0, s = 0, l = 0;
    RGB2HSL(cutoutColor & 0xFF, (cutoutColor >> 8) & 0xFF, (cutoutColor >> 16) & 0xFF, h, s, l);
    const float t = static_cast<float>(cutoutDiff) * m_scale;
    hslRange[0] = std::max(static_cast<float>(h) - t / 40, 0.0f);
    hslRange[1] = std::min(static_cast<float>(h) + t / 40, 1.0f);
    hslRange[2] = std::max(static_cast<float>(s) - t / 100, 0.0f);
    hslRange[3] = std::min(static_cast<float>(s) + t / 100, 1.0f);
    hslRange[4] = std::max(static_cast<float>(l) - t / 100, 0.0f);
    hslRange[5] = std::min(static_cast<float>(l) + t / 100, 1.0f);
}

int CutoutKey::createShader(const char* vertex, const char* fragment, const char* owner)
{
    program = qmaBuildProgram(vertex, fragment, owner);
    if (program == nullptr)
        return QMA_ERR_FAILED;
    qma::UploadQuad(m_vertexArray, m_vertexBuffer, kQuad, program->GetProgram());
    glBindVertexArray(0);
    return 0;
}

void CutoutKey::begin(int width, int height)
{
    if (m_fbo == 0)
        glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    program->Bind();
    glBindVertexArray(m_vertexArray);
    glActiveTexture(GL_TEXTURE0);
    program->SetUniform1i("smpVideo", 0);
}

bool CutoutKey::attach(GLuint target)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void CutoutKey::draw(GLuint source, int work, int width, int height)
{
    program->SetUniform1i("nWork", work);
    program->SetUniform1i("nTexW", width);
    program->SetUniform1i("nTexH", height);
    if (work == 0) {
        // Tolerance 0 sends the fixed window, which no colour falls into.
        static const float kFixed[6] = {0, 0, 0.5f, 0.7f, 0, 0};
        const float* r = cutoutDiff != 0 ? hslRange : kFixed;
        program->SetUniform1f("fMinR", r[0]);
        program->SetUniform1f("fMaxR", r[1]);
        program->SetUniform1f("fMinG", r[2]);
        program->SetUniform1f("fMaxG", r[3]);
        program->SetUniform1f("fMinB", r[4]);
        program->SetUniform1f("fMaxB", r[5]);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}
