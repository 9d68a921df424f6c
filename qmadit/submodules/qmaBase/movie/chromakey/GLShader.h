// One GLSL program of the chroma-key kit: compiled from a vertex and a
// fragment source (each prefixed with "#version 330"), linked, and fed
// uniforms looked up by name at every call. A source that does not compile
// or a program that does not link leaves the object invalid (IsValid false,
// programId -1) and writes one warning to the engine log with the GL's info
// log; nothing is thrown. Every call needs the GL context the program was
// made in to be current on the calling thread.
#pragma once

#include <GL/glew.h>

class GLShader {
public:
    GLShader(const char* vertexSource, const char* fragmentSource);
    ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    bool IsValid() const { return programId >= 0; }
    void Use() const;
    void SetBool(const char* name, bool value) const;
    void SetInt(const char* name, int value) const;
    void SetFloat(const char* name, float value) const;
    void SetVec2(const char* name, float x, float y) const;
    void SetVec3(const char* name, float x, float y, float z) const;
    void SetMat3(const char* name, const float* m) const;
    void SetMat4(const char* name, const float* m) const;
    GLint GetAttribLocation(const char* name) const;

    // The linked program's name; -1 when building failed.
    GLint programId = -1;

    // Compiles one stage; the shader's name, or 0 on failure (logged).
    static GLuint genShader(const char* source, GLenum stage);
};
