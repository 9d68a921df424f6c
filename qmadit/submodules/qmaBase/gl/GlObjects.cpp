#include "gl/GlObjects.h"

#include "gl/CShaderImp.h"
#include "gl/GlLog.h"

CShaderImp* qmaBuildProgram(const char* vertex, const char* fragment, const char* owner)
{
    auto* program = new CShaderImp(vertex, fragment, "", "");
    if (program->Init() == 0)
        return program;
    delete program;
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR)
        QMA_GL_LOG(qma::kGlLogWarn, owner, "Create video render gl error. GL_ERR_CODE:%d, %s", err,
                   reinterpret_cast<const char*>(glewGetErrorString(err)));
    return nullptr;
}

void qmaTextureStorage(GLuint texture, int width, int height, GLenum internalFormat, GLenum filter)
{
    const GLenum format = internalFormat == GL_R8 ? GL_RED : GL_RGBA;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint qmaNewTexture(int width, int height, GLenum internalFormat, GLenum filter)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    if (t != 0)
        qmaTextureStorage(t, width, height, internalFormat, filter);
    return t;
}
