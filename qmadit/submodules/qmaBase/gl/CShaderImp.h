// A GLSL program assembled from in-memory text and source files, with a cache
// of uniform locations. Every call needs the OpenGL context the program was
// made in to be current on the calling thread.
#pragma once

#include <GL/glew.h>

#include <string>
#include <unordered_map>
#include <vector>

struct ShaderProgramSource {
    std::vector<std::string> vertexFiles;
    std::vector<std::string> fragmentFiles;
    std::string vertexSource;    // assembled vertex shader text
    std::string fragmentSource;  // assembled fragment shader text
    std::string vertexText;      // placed before the vertex files' contents
    std::string fragmentText;    // placed before the fragment files' contents
};

class CShaderImp {
public:
    CShaderImp();
    CShaderImp(const std::string& vertexFile, const std::string& fragmentFile);
    CShaderImp(const std::string& vertexText, const std::string& fragmentText, const std::string& vertexFile,
               const std::string& fragmentFile);
    CShaderImp(const std::string& vertexText, const std::string& fragmentText,
               const std::vector<std::string>& vertexFiles, const std::vector<std::string>& fragmentFiles);
    virtual ~CShaderImp();

    CShaderImp(const CShaderImp&) = delete;
    CShaderImp& operator=(const CShaderImp&) = delete;

    // Assembles, compiles and links; 0 on success, non-zero on any failure
    // (a missing file, a compile or a link error).
    int Init();
    void Bind();
    void UnBind();

    // Setters through the location cache.
    void SetUniform1i(const std::string& name, int v);
    void SetUniform1f(const std::string& name, float v);
    void SetUniform4f(const std::string& name, float a, float b, float c, float d);

    // Setters that look the location up every time.
    void SetBool(const std::string& name, bool v);
    void SetInt(const std::string& name, int v);
    void SetFloat(const std::string& name, float v);
    void SetVec2(const std::string& name, const float* v);
    void SetVec2(const std::string& name, float x, float y);
    void SetVec3(const std::string& name, const float* v);
    void SetVec3(const std::string& name, float x, float y, float z);
    void SetVec4(const std::string& name, const float* v);
    void SetVec4(const std::string& name, float x, float y, float z, float w);
    void SetMat2(const std::string& name, const float* m);
    void SetMat3(const std::string& name, const float* m);
    void SetMat4(const std::string& name, const float* m);
    void SetFloats(const std::string& name, const float* v, int count);
    void ClearUniformBuffer();

    GLuint GetProgram() const { return m_program; }
    const ShaderProgramSource& GetSources() const { return m_sources; }
    // Number of entries in the location cache (diagnostics and tests).
    size_t CachedUniforms() const { return m_uniforms.size(); }

private:
    static GLuint compileShader(GLenum type, const std::string& source);
    static int appendFile(const std::string& path, std::string* out);
    GLint cachedLocation(const std::string& name);
    GLint location(const std::string& name) const;

    GLuint m_program = 0;
    ShaderProgramSource m_sources;
    std::unordered_map<std::string, GLint> m_uniforms;
};
