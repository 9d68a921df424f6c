// Keeps the GL state that an off-screen texture pass changes and puts it back
// when the pass is done: the bound framebuffer, the viewport, the blending
// switch and factors, the clear colour, the program, the vertex array, the
// array buffer and the active texture unit. Passes that attach their own
// texture to a framebuffer of their own declare one of these first, so that
// the item drawing after them finds the track's target as it left it.
// Construct and destroy on the thread that holds the GL context.
#pragma once

#include <GL/glew.h>

class GlPassState {
public:
    GlPassState()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_fbo);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        m_blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_srcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_dstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_srcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &m_dstAlpha);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clear);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_unit);
    }
    ~GlPassState()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_fbo));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        if (m_blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFuncSeparate(m_srcRgb, m_dstRgb, m_srcAlpha, m_dstAlpha);
        glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
        // A program or vertex array deleted while bound dies once the pass
        // replaced it: it is not bound again.
        glUseProgram(glIsProgram(static_cast<GLuint>(m_program)) ? static_cast<GLuint>(m_program) : 0);
        glBindVertexArray(glIsVertexArray(static_cast<GLuint>(m_vao)) ? static_cast<GLuint>(m_vao) : 0);
        glBindBuffer(GL_ARRAY_BUFFER,
                     glIsBuffer(static_cast<GLuint>(m_arrayBuffer)) ? static_cast<GLuint>(m_arrayBuffer) : 0);
        glActiveTexture(static_cast<GLenum>(m_unit));
    }
    GlPassState(const GlPassState&) = delete;
    GlPassState& operator=(const GlPassState&) = delete;

private:
    GLint m_fbo = 0;
    GLint m_viewport[4] = {0, 0, 0, 0};
    GLboolean m_blend = GL_FALSE;
    GLint m_srcRgb = GL_ONE, m_dstRgb = GL_ZERO, m_srcAlpha = GL_ONE, m_dstAlpha = GL_ZERO;
    GLfloat m_clear[4] = {0, 0, 0, 0};
    GLint m_program = 0;
    GLint m_vao = 0;
    GLint m_arrayBuffer = 0;
    GLint m_unit = GL_TEXTURE0;
};
