#include "codec/GlYuvReadback.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "gl/CShaderImp.h"

namespace {

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 pos;
void main() { gl_Position = vec4(pos, 0.0, 1.0); }
)";

// Target: (w / 2) x (3 h). Rows [0, 2h): luma, two rows per picture row
// (left half, then right half). Rows [2h, 2h + h/2): Cb. Then Cr. One draw
// per plane keeps the shader free of branches that differ within a draw, and
// only shifts and masks index the texels (integer division is slow on
// software rasterisers).
const char* const kFragment = R"(#version 330 core
uniform sampler2D src;
uniform int plane;    // 0 luma, 1 Cb, 2 Cr
uniform int halfW;    // w / 2
uniform int rowBase;  // first target row of the plane
out vec4 color;
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float v;
    if (plane == 0) {
        vec3 c = texelFetch(src, ivec2(p.x + (p.y & 1) * halfW, p.y >> 1), 0).rgb;
        v = (16.0 + 219.0 * dot(c, kLuma)) / 255.0;
    } else {
        ivec2 s = ivec2(p.x, p.y - rowBase) << 1;
        vec3 c = (texelFetch(src, s, 0).rgb + texelFetch(src, s + ivec2(1, 0), 0).rgb +
                  texelFetch(src, s + ivec2(0, 1), 0).rgb + texelFetch(src, s + ivec2(1, 1), 0).rgb) * 0.25;
        float y = dot(c, kLuma);
        float d = plane == 2 ? (c.r - y) / 1.5748 : (c.b - y) / 1.8556;
        v = (128.0 + 224.0 * d) / 255.0;
    }
    color = vec4(v, 0.0, 0.0, 1.0);
}
)";

}  // namespace

GlYuvReadback::~GlYuvReadback()
{
    if (m_tex)
        glDeleteTextures(1, &m_tex);
    if (m_fbo)
        glDeleteFramebuffers(1, &m_fbo);
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    delete m_program;
}

int GlYuvReadback::setup(int w, int h)
{
    if (!m_program) {
        m_program = new CShaderImp(kVertex, kFragment, std::string(), std::string());
        if (m_program->Init() != 0) {
            m_failed = true;
            return -1;
        }
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vbo);
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGenFramebuffers(1, &m_fbo);
    }
    if (m_w != w || m_h != h) {
        if (m_tex)
            glDeleteTextures(1, &m_tex);
        glGenTextures(1, &m_tex);
        glBindTexture(GL_TEXTURE_2D, m_tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w / 2, 3 * h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_tex, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete)
            return -1;
        m_w = w;
        m_h = h;
    }
    return 0;
}

int GlYuvReadback::Read(GLuint texture, int w, int h, AVFrame* dst)
{
    if (m_failed || !texture || !dst || w <= 0 || h <= 0 || (w & 1) || (h & 1) || dst->width != w || dst->height != h ||
        dst->format != AV_PIX_FMT_YUV420P)
        return -1;
    // The caller's state is put back afterwards.
    GLint prevFbo = 0, prevReadFbo = 0, prevProgram = 0, prevVao = 0, prevTex = 0, prevActive = 0;
    GLint viewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevReadFbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &prevProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &prevActive);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTex);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST),
                    scissor = glIsEnabled(GL_SCISSOR_TEST);

    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    int r = setup(w, h);
    if (r == 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        m_program->Bind();
        m_program->SetInt("src", 0);
        m_program->SetInt("halfW", w / 2);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(m_vao);
        // Luma, Cb, Cr: each plane is one viewport of the target.
        const int rows[3][2] = {{0, 2 * h}, {2 * h, h / 2}, {2 * h + h / 2, h / 2}};
        for (int plane = 0; plane < 3; ++plane) {
            glViewport(0, rows[plane][0], w / 2, rows[plane][1]);
            m_program->SetInt("plane", plane);
            m_program->SetInt("rowBase", rows[plane][0]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }

        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        const int cw = w / 2, ch = h / 2;
        if (dst->linesize[0] == w && dst->linesize[1] == cw && dst->linesize[2] == cw) {
            glReadPixels(0, 0, cw, 2 * h, GL_RED, GL_UNSIGNED_BYTE, dst->data[0]);
            glReadPixels(0, 2 * h, cw, ch, GL_RED, GL_UNSIGNED_BYTE, dst->data[1]);
            glReadPixels(0, 2 * h + ch, cw, ch, GL_RED, GL_UNSIGNED_BYTE, dst->data[2]);
        } else {
            m_staging.resize((size_t)w * h * 3 / 2);
            glReadPixels(0, 0, cw, 3 * h, GL_RED, GL_UNSIGNED_BYTE, m_staging.data());
            const uint8_t* s = m_staging.data();
            for (int y = 0; y < h; ++y)
                std::memcpy(dst->data[0] + (size_t)y * dst->linesize[0], s + (size_t)y * w, (size_t)w);
            s += (size_t)w * h;
            for (int p = 1; p <= 2; ++p, s += (size_t)cw * ch)
                for (int y = 0; y < ch; ++y)
                    std::memcpy(dst->data[p] + (size_t)y * dst->linesize[p], s + (size_t)y * cw, (size_t)cw);
        }
        if (glGetError() != GL_NO_ERROR)
            r = -1;
    }

    glBindVertexArray((GLuint)prevVao);
    glUseProgram((GLuint)prevProgram);
    glBindTexture(GL_TEXTURE_2D, (GLuint)prevTex);
    glActiveTexture((GLenum)prevActive);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)prevFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)prevReadFbo);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (blend)
        glEnable(GL_BLEND);
    if (depth)
        glEnable(GL_DEPTH_TEST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    return r;
}
