// Saves the OpenGL state a foreign renderer may change (the effects SDK
// draws on the engine's context and restores nothing) and puts it back when
// the guard goes: bindings of frame buffers, program, vertex array, buffers
// and the textures of units 0-7, the active unit, viewport, scissor, blend,
// depth, cull, colour mask, clear colour and pixel-store alignment.
// Canvas thread only, with the engine's context current.
#pragma once

#include <GL/glew.h>

class GlStateGuard {
public:
    GlStateGuard();
    ~GlStateGuard();
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

private:
    static constexpr int kUnits = 8;
    GLint m_drawFbo = 0, m_readFbo = 0, m_program = 0, m_vertexArray = 0, m_arrayBuffer = 0;
    GLint m_activeTexture = GL_TEXTURE0;
    GLint m_textures[kUnits] = {};
    GLint m_viewport[4] = {};
    GLint m_scissorBox[4] = {};
    GLboolean m_scissor = GL_FALSE, m_blend = GL_FALSE, m_depth = GL_FALSE, m_cull = GL_FALSE;
    GLint m_blendRgb = GL_FUNC_ADD, m_blendAlpha = GL_FUNC_ADD;
    GLint m_srcRgb = GL_ONE, m_dstRgb = GL_ZERO, m_srcAlpha = GL_ONE, m_dstAlpha = GL_ZERO;
    GLboolean m_colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat m_clearColor[4] = {};
    GLint m_packAlignment = 4, m_unpackAlignment = 4;
};
