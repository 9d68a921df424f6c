// Common base of the engine's OpenGL renderers: one program, a full-viewport
// quad in a vertex buffer (with its own vertex array object, as a core-profile
// context needs), the render size and texture upload helpers.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "gl/CShaderImp.h"

struct qmaVideoData;

class CBaseOpengl {
public:
    CBaseOpengl();
    virtual ~CBaseOpengl();

    CBaseOpengl(const CBaseOpengl&) = delete;
    CBaseOpengl& operator=(const CBaseOpengl&) = delete;

    virtual int SetRndSize(int width, int height, float fx, float fy);
    // Draws one frame; the base has nothing to draw and answers 0x80100001.
    virtual int RendData(qmaVideoData* frame);
    // Build the program (once) and run its Init; failures only reach the log.
    virtual int createProgramByFile(const char* vertexFile, const char* fragmentFile);
    virtual int createProgramByFileList(const std::string& vertexText, const std::string& fragmentText,
                                        const std::vector<std::string>& vertexFiles,
                                        const std::vector<std::string>& fragmentFiles);
    // Uploads the quad and binds "aVertexPos" / "aTexturPos"; 0x80000007 without a program.
    virtual int setVectPos();
    // Fills a texture: one channel as GL_RED, anything else as GL_RGBA of
    // rowBytes / channels pixels. data may be null (storage only).
    virtual void bindTexture(const void* data, int rowBytes, int height, int channels, GLuint texture);
    // Fills a one-channel plane whose rows are rowLength pixels apart.
    virtual void bindTexStrd(const void* data, int width, int height, int rowLength, GLuint texture);
    // Drains glGetError, logging each code.
    virtual void checkOpenGLError();

    CShaderImp* GetProgram() const { return m_program; }
    GLuint GetVertexBuffer() const { return m_vertexBuffer; }

protected:
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
    // x, y, z, u, v per vertex, drawn as a triangle strip; v = 0 at the top.
    float m_quad[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
    int m_rndWidth = 0;
    int m_rndHeight = 0;
    float m_rndFactorX = 1.0f;
    float m_rndFactorY = 1.0f;
    CShaderImp* m_program = nullptr;
};

// Reads glGetError until it answers 0.
void qmaGLClearError();
// Reads one error; logs it with the call's text and place and answers false,
// or answers true when there was none.
bool qmaGL_LogCall(const char* function, const char* file, int line);

#define QMA_GL_CALL(x)                                                                                                 \
    do {                                                                                                               \
        qmaGLClearError();                                                                                             \
        x;                                                                                                             \
        qmaGL_LogCall(#x, __FILE__, __LINE__);                                                                         \
    } while (0)
