#include "movie/chromakey/GLShader.h"

#include <string>

#include "log/qmaLog.h"

namespace {
// The GL's info log on one line.
std::string oneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}
}  // namespace

GLuint GLShader::genShader(const char* source, GLenum stage)
{
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        QMA_LOGW("GLShader", "Create shader failed");
        return 0;
    }
    const char* parts[2] = {"#version 330\n", source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        QMA_LOGW("GLShader", "Compile shader failed: %s", oneLine(log).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLShader::GLShader(const char* vertexSource, const char* fragmentSource)
{
    const GLuint vs = genShader(vertexSource, GL_VERTEX_SHADER);
    const GLuint fs = vs ? genShader(fragmentSource, GL_FRAGMENT_SHADER) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) {
        QMA_LOGW("GLShader", "Create program failed");
        glDeleteShader(vs);
        glDeleteShader(fs);
        return;
    }
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        QMA_LOGW("GLShader", "Compile program failed: %s", oneLine(log).c_str());
        glDeleteProgram(program);
        return;
    }
    programId = static_cast<GLint>(program);
}

GLShader::~GLShader()
{
    if (programId >= 0)
        glDeleteProgram(static_cast<GLuint>(programId));
}

void GLShader::Use() const
{
    if (programId >= 0)
        glUseProgram(static_cast<GLuint>(programId));
}

void GLShader::SetBool(const char* name, bool value) const { SetInt(name, value ? 1 : 0); }
void GLShader::SetInt(const char* name, int value) const
{
    glUniform1i(glGetUniformLocation(static_cast<GLuint>(programId), name), value);
}
void GLShader::SetFloat(const char* name, float value) const
{
    glUniform1f(glGetUniformLocation(static_cast<GLuint>(programId), name), value);
}
void GLShader::SetVec2(const char* name, float x, float y) const
{
    glUniform2f(glGetUniformLocation(static_cast<GLuint>(programId), name), x, y);
}
void GLShader::SetVec3(const char* name, float x, float y, float z) const
{
    glUniform3f(glGetUniformLocation(static_cast<GLuint>(programId), name), x, y, z);
}
void GLShader::SetMat3(const char* name, const float* m) const
{
    glUniformMatrix3fv(glGetUniformLocation(static_cast<GLuint>(programId), name), 1, GL_FALSE, m);
}
void GLShader::SetMat4(const char* name, const float* m) const
{
    glUniformMatrix4fv(glGetUniformLocation(static_cast<GLuint>(programId), name), 1, GL_FALSE, m);
}
GLint GLShader::GetAttribLocation(const char* name) const
{
    return glGetAttribLocation(static_cast<GLuint>(programId), name);
}
