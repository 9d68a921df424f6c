#include "gl/CShaderImp.h"

#include <fstream>

#include "gl/GlLog.h"

namespace {
constexpr int kMaxMessageLength = 2048;
constexpr const char* kObject = "CShaderImp";
}  // namespace

CShaderImp::CShaderImp() = default;

CShaderImp::CShaderImp(const std::string& vertexFile, const std::string& fragmentFile)
{
    m_sources.vertexFiles.push_back(vertexFile);
    m_sources.fragmentFiles.push_back(fragmentFile);
}

CShaderImp::CShaderImp(const std::string& vertexText, const std::string& fragmentText, const std::string& vertexFile,
                       const std::string& fragmentFile)
{
    m_sources.vertexText = vertexText;
    m_sources.fragmentText = fragmentText;
    if (!vertexFile.empty())
        m_sources.vertexFiles.push_back(vertexFile);
    if (!fragmentFile.empty())
        m_sources.fragmentFiles.push_back(fragmentFile);
}

CShaderImp::CShaderImp(const std::string& vertexText, const std::string& fragmentText,
                       const std::vector<std::string>& vertexFiles, const std::vector<std::string>& fragmentFiles)
{
    m_sources.vertexText = vertexText;
    m_sources.fragmentText = fragmentText;
    m_sources.vertexFiles = vertexFiles;
    m_sources.fragmentFiles = fragmentFiles;
}

CShaderImp::~CShaderImp()
{
    if (m_program != 0) {
        glUseProgram(0);
        glDeleteProgram(m_program);
    }
}

int CShaderImp::appendFile(const std::string& path, std::string* out)
{
    std::ifstream in(path);
    if (!in.is_open()) {
        QMA_GL_LOG(qma::kGlLogInfo, kObject, "%s open failed", path.c_str());
        return -1;
    }
    std::string line;
    while (std::getline(in, line)) {
        out->append(line);
        out->push_back('\n');
    }
    out->push_back('\n');
    return 0;
}

int CShaderImp::Init()
{
    int result = 0;
    m_sources.vertexSource += m_sources.vertexText;
    m_sources.fragmentSource += m_sources.fragmentText;
    for (const auto& f : m_sources.vertexFiles)
        result |= appendFile(f, &m_sources.vertexSource);
    for (const auto& f : m_sources.fragmentFiles)
        result |= appendFile(f, &m_sources.fragmentSource);

    // A second Init builds a fresh program; the earlier one must not leak.
    if (m_program != 0)
        glDeleteProgram(m_program);
    m_uniforms.clear();
    m_program = glCreateProgram();
    GLuint vs = compileShader(GL_VERTEX_SHADER, m_sources.vertexSource);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, m_sources.fragmentSource);
    if (vs)
        glAttachShader(m_program, vs);
    if (fs)
        glAttachShader(m_program, fs);
    glLinkProgram(m_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked)
        glValidateProgram(m_program);
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);

    // A shader that did not compile fails the program even where the driver
    // would link without it (a missing fragment stage is legal in core GL).
    if (vs == 0 || fs == 0)
        result |= -1;
    if (!linked) {
        char log[kMaxMessageLength] = {0};
        GLsizei len = 0;
        glGetProgramInfoLog(m_program, kMaxMessageLength, &len, log);
        QMA_GL_LOG(qma::kGlLogInfo, kObject, "glsl program link error,len:%d,(max len:%d),error ms:%s ",
                   static_cast<int>(len), kMaxMessageLength, log);
        result |= -1;
    }
    return result;
}

GLuint CShaderImp::compileShader(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    if (shader == 0 || !glIsShader(shader)) {
        QMA_GL_LOG(qma::kGlLogInfo, kObject, "[error info]: generate shader id error");
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > kMaxMessageLength) {
        QMA_GL_LOG(qma::kGlLogInfo, kObject, "[warn info]: length :%d bigger than MAX_MESSAGE_LENGTH:%d ", length,
                   kMaxMessageLength);
        length = kMaxMessageLength;
    }
    char log[kMaxMessageLength] = {0};
    glGetShaderInfoLog(shader, kMaxMessageLength, nullptr, log);
    QMA_GL_LOG(qma::kGlLogInfo, kObject, "[error info]:build %u error: \n %s ", type, log);
    glDeleteShader(shader);
    return 0;
}

void CShaderImp::Bind() { glUseProgram(m_program); }
void CShaderImp::UnBind() { glUseProgram(0); }

GLint CShaderImp::cachedLocation(const std::string& name)
{
    auto it = m_uniforms.find(name);
    if (it != m_uniforms.end())
        return it->second;
    GLint loc = glGetUniformLocation(m_program, name.c_str());
    if (loc >= 0)
        m_uniforms.emplace(name, loc);
    return loc;
}

GLint CShaderImp::location(const std::string& name) const { return glGetUniformLocation(m_program, name.c_str()); }

void CShaderImp::SetUniform1i(const std::string& name, int v) { glUniform1i(cachedLocation(name), v); }
void CShaderImp::SetUniform1f(const std::string& name, float v) { glUniform1f(cachedLocation(name), v); }
void CShaderImp::SetUniform4f(const std::string& name, float a, float b, float c, float d)
{
    glUniform4f(cachedLocation(name), a, b, c, d);
}
void CShaderImp::SetBool(const std::string& name, bool v) { glUniform1i(location(name), v ? 1 : 0); }
void CShaderImp::SetInt(const std::string& name, int v) { glUniform1i(location(name), v); }
void CShaderImp::SetFloat(const std::string& name, float v) { glUniform1f(location(name), v); }
void CShaderImp::SetVec2(const std::string& name, const float* v) { glUniform2fv(location(name), 1, v); }
void CShaderImp::SetVec2(const std::string& name, float x, float y) { glUniform2f(location(name), x, y); }
void CShaderImp::SetVec3(const std::string& name, const float* v) { glUniform3fv(location(name), 1, v); }
void CShaderImp::SetVec3(const std::string& name, float x, float y, float z) { glUniform3f(location(name), x, y, z); }
void CShaderImp::SetVec4(const std::string& name, const float* v) { glUniform4fv(location(name), 1, v); }
void CShaderImp::SetVec4(const std::string& name, float x, float y, float z, float w)
{
    glUniform4f(location(name), x, y, z, w);
}
void CShaderImp::SetMat2(const std::string& name, const float* m)
{
    glUniformMatrix2fv(location(name), 1, GL_FALSE, m);
}
void CShaderImp::SetMat3(const std::string& name, const float* m)
{
    glUniformMatrix3fv(location(name), 1, GL_FALSE, m);
}
void CShaderImp::SetMat4(const std::string& name, const float* m)
{
    glUniformMatrix4fv(location(name), 1, GL_FALSE, m);
}
void CShaderImp::SetFloats(const std::string& name, const float* v, int count)
{
    glUniform1fv(location(name), count, v);
}
void CShaderImp::ClearUniformBuffer() { m_uniforms.clear(); }
