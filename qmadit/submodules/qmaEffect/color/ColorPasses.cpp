#include "color/ColorPasses.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace qma_color {

const char* VS_COLOR_SCREEN_STRING = R"(#version 330 core
layout(location = 0) in vec3 aVertexPos;
layout(location = 1) in vec2 aTexturPos;
out vec2 vTexCoord;
void main() {
  gl_Position = vec4(aVertexPos, 1.0);
  vTexCoord = aTexturPos;
}
)";

const char* FS_COLOR_SCREEN_STRING = R"(#version 330 core
in vec2 vTexCoord;
out vec4 fragColor;
uniform sampler2D inputImageTexture;
void main() {
  fragColor = texture(inputImageTexture, vTexCoord);
}
)";

// Every adjustment is neutral at 0, so a zero uniform leaves its step out
// exactly rather than approximately.
const char* FS_COLOR_RND_STRING = R"(#version 330 core
in vec2 vTexCoord;
out vec4 fragColor;
uniform sampler2D inputImageTexture;
uniform float fColorTemp;
uniform float fColorHue;
uniform float fColorBright;
uniform float fColorContrast;
uniform float fColorHighLight;
uniform float fColorShadow;
uniform float fColorSaturation;
uniform float fColorVignette;
const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec3 rotateHue(vec3 c, float turn) {
  // Rotation about the grey axis in YIQ space.
  const mat3 toYiq = mat3(0.299, 0.596, 0.211, 0.587, -0.274, -0.523, 0.114, -0.322, 0.312);
  const mat3 toRgb = mat3(1.0, 1.0, 1.0, 0.956, -0.272, -1.106, 0.621, -0.647, 1.703);
  vec3 yiq = toYiq * c;
  float a = turn * 3.14159265;
  float ca = cos(a), sa = sin(a);
  yiq = vec3(yiq.x, yiq.y * ca - yiq.z * sa, yiq.y * sa + yiq.z * ca);
  return toRgb * yiq;
}

void main() {
  vec4 src = texture(inputImageTexture, vTexCoord);
  vec3 c = src.rgb;
  if (fColorTemp != 0.0) c += vec3(0.1, 0.02, -0.1) * fColorTemp;
  if (fColorHue != 0.0) c = rotateHue(c, fColorHue);
  if (fColorBright != 0.0) c += vec3(0.25 * fColorBright);
  if (fColorContrast != 0.0) c = (c - 0.5) * (1.0 + fColorContrast) + 0.5;
  float l = dot(clamp(c, 0.0, 1.0), kLuma);
  if (fColorHighLight != 0.0) c += vec3(0.25 * fColorHighLight * smoothstep(0.5, 1.0, l));
  if (fColorShadow != 0.0) c += vec3(0.25 * fColorShadow * (1.0 - smoothstep(0.0, 0.5, l)));
  if (fColorSaturation != 0.0) {
    float g = dot(c, kLuma);
    c = mix(vec3(g), c, 1.0 + fColorSaturation);
  }
  if (fColorVignette != 0.0) {
    float d = distance(vTexCoord, vec2(0.5)) / 0.7071;
    c *= 1.0 - fColorVignette * smoothstep(0.3, 1.0, d);
  }
  fragColor = vec4(clamp(c, 0.0, 1.0), src.a);
}
)";

const char* VS_COLOR_SHARPEN_STRING = R"(#version 330 core
layout(location = 0) in vec3 aVertexPos;
layout(location = 1) in vec2 aTexturPos;
uniform float inputWidth;
uniform float inputHeight;
out vec2 vTexCoord;
out vec2 vStep;
void main() {
  gl_Position = vec4(aVertexPos, 1.0);
  vTexCoord = aTexturPos;
  vStep = vec2(1.0 / max(inputWidth, 1.0), 1.0 / max(inputHeight, 1.0));
}
)";

// Unsharp mask over the four direct neighbours.
const char* FS_COLOR_SHARPEN_STRING = R"(#version 330 core
in vec2 vTexCoord;
in vec2 vStep;
out vec4 fragColor;
uniform sampler2D inputImageTexture;
uniform float intensity;
void main() {
  vec4 center = texture(inputImageTexture, vTexCoord);
  if (intensity == 0.0) {
    fragColor = center;
    return;
  }
  vec3 around = texture(inputImageTexture, vTexCoord + vec2(vStep.x, 0.0)).rgb +
                texture(inputImageTexture, vTexCoord - vec2(vStep.x, 0.0)).rgb +
                texture(inputImageTexture, vTexCoord + vec2(0.0, vStep.y)).rgb +
                texture(inputImageTexture, vTexCoord - vec2(0.0, vStep.y)).rgb;
  float k = intensity * 2.0;
  vec3 c = center.rgb * (1.0 + 4.0 * k) - around * k;
  fragColor = vec4(clamp(c, 0.0, 1.0), center.a);
}
)";

}  // namespace qma_color

namespace qma_effect {

namespace {

GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const char* vs, const char* fs)
{
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    GLuint program = 0;
    if (v && f) {
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (v)
        glDeleteShader(v);
    if (f)
        glDeleteShader(f);
    return program;
}

void setFloat(GLuint program, const char* name, float value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

float hundredths(const int32_t* v, int i) { return static_cast<float>(v[i]) / 100.0f; }

void setUniformColor(GLuint p, const ColorPassFrame&, const int32_t* v)
{
    setFloat(p, "fColorTemp", hundredths(v, kColorTemp));
    setFloat(p, "fColorHue", hundredths(v, kColorHue));
    setFloat(p, "fColorSaturation", hundredths(v, kColorSaturation));
    setFloat(p, "fColorBright", hundredths(v, kColorBright));
    setFloat(p, "fColorContrast", hundredths(v, kColorContrast));
    setFloat(p, "fColorHighLight", hundredths(v, kColorHighlight));
    setFloat(p, "fColorShadow", hundredths(v, kColorShadow));
    setFloat(p, "fColorVignette", hundredths(v, kColorVignette));
}

void setUniformSharpen(GLuint p, const ColorPassFrame& f, const int32_t* v)
{
    setFloat(p, "intensity", hundredths(v, kColorSharpen));
    const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    const float shorter = std::min(w, h);
    // The shorter side is always presented as 1080 texels.
    const float scale = shorter > 0 ? 1080.0f / shorter : 1.0f;
    setFloat(p, "inputWidth", w * scale);
    setFloat(p, "inputHeight", h * scale);
}

}  // namespace

ColorPasses::ColorPasses()
{
    static const float kQuad[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
    std::memcpy(m_vertices, kQuad, sizeof(m_vertices));
}

ColorPasses::~ColorPasses()
{
    if (m_vbo != 0)
        glDeleteBuffers(1, &m_vbo);
    if (m_vao != 0)
        glDeleteVertexArrays(1, &m_vao);
    for (GLuint p : m_programs)
        if (p != 0)
            glDeleteProgram(p);
}

int ColorPasses::Init()
{
    static const char* const kSources[3][2] = {
        {qma_color::VS_COLOR_SCREEN_STRING, qma_color::FS_COLOR_SCREEN_STRING},
        {qma_color::VS_COLOR_SCREEN_STRING, qma_color::FS_COLOR_RND_STRING},
        {qma_color::VS_COLOR_SHARPEN_STRING, qma_color::FS_COLOR_SHARPEN_STRING},
    };
    for (m_built = 0; m_built < 3; ++m_built) {
        m_programs[m_built] = link(kSources[m_built][0], kSources[m_built][1]);
        if (m_programs[m_built] == 0) {
            ++m_built;
            return kColorFailed;
        }
    }
    return kColorOk;
}

size_t ColorPasses::ProgramCount() const { return m_built; }

void ColorPasses::setupVertex(const ColorPassFrame& f)
{
    if (m_vao == 0)
        glGenVertexArrays(1, &m_vao);
    if (m_vbo == 0)
        glGenBuffers(1, &m_vbo);
    if (f.srcRight > 0) {
        const float uv[8] = {f.srcLeft, f.srcTop,    f.srcRight, f.srcTop,
                             f.srcLeft, f.srcBottom, f.srcRight, f.srcBottom};
        for (int i = 0; i < 4; ++i) {
            m_vertices[i * 5 + 3] = uv[i * 2];
            m_vertices[i * 5 + 4] = uv[i * 2 + 1];
        }
    } else {
        static const float fixed[8] = {0, 1, 1, 1, 0, 0, 1, 0};
        for (int i = 0; i < 4; ++i) {
            m_vertices[i * 5 + 3] = fixed[i * 2];
            m_vertices[i * 5 + 4] = fixed[i * 2 + 1];
        }
    }
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(m_vertices), m_vertices, GL_STATIC_DRAW);
    // Every program puts aVertexPos at 0 and aTexturPos at 1.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
    glViewport(0, 0, f.viewWidth, f.viewHeight);
}

void ColorPasses::runPass(uint32_t program, uint32_t inTexture, uint32_t outTexture, uint32_t framebuffer, int pass,
                          const ColorPassFrame& f, const int32_t* values)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outTexture, 0);
    if (program == 0) {
        // A program that failed to build draws nothing.
        glUseProgram(0);
        return;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "inputImageTexture"), 0);
    if (pass == 1)
        setUniformColor(program, f, values);
    else if (pass == 2)
        setUniformSharpen(program, f, values);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, inTexture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

int ColorPasses::Render(const ColorPassFrame& f, const int32_t values[kColorValueCount])
{
    if (f.inTexture == 0 || f.tempTexture == 0)
        return kColorFailed;
    glDisable(GL_BLEND);
    setupVertex(f);
    if (f.framebuffer == 0 || f.outTexture == 0)
        return kColorNoData;
    const int32_t* v = values;
    const bool colour = v[kColorTemp] || v[kColorHue] || v[kColorSaturation] || v[kColorBright] || v[kColorContrast] ||
                        v[kColorHighlight] || v[kColorShadow] || v[kColorVignette];
    const bool sharpen = v[kColorSharpen] != 0;
    if (colour && sharpen) {
        runPass(m_programs[1], f.inTexture, f.tempTexture, f.framebuffer, 1, f, v);
        runPass(m_programs[2], f.tempTexture, f.outTexture, f.framebuffer, 2, f, v);
    } else if (colour || sharpen) {
        const int pass = colour ? 1 : 2;
        runPass(m_programs[pass], f.inTexture, f.outTexture, f.framebuffer, pass, f, v);
    } else {
        runPass(m_programs[0], f.inTexture, f.outTexture, f.framebuffer, 0, f, v);
    }
    m_lastError = glGetError();
    return m_lastError == GL_NO_ERROR ? kColorOk : kColorFailed;
}

}  // namespace qma_effect
