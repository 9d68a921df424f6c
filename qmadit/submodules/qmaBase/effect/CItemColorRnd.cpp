#include "effect/CItemColorRnd.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/CBaseInst.h"
#include "gl/CShaderImp.h"
#include "log/qmaLog.h"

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

namespace {

struct CShaderDesc {
  const char* vs;
  const char* fs;
};

const CShaderDesc screen_shader_desc = {qma_color::VS_COLOR_SCREEN_STRING, qma_color::FS_COLOR_SCREEN_STRING};
const CShaderDesc shader_descs[2] = {
    {qma_color::VS_COLOR_SCREEN_STRING, qma_color::FS_COLOR_RND_STRING},
    {qma_color::VS_COLOR_SHARPEN_STRING, qma_color::FS_COLOR_SHARPEN_STRING},
};

float hundredths(const qmaColorProp* p, int i) { return static_cast<float>(p->values[i]) / 100.0f; }

void setUniformColor(CShaderImp* s, qmaVideoData*, qmaColorProp* p) {
  s->SetFloat("fColorTemp", hundredths(p, QMA_COLOR_TEMP));
  s->SetFloat("fColorHue", hundredths(p, QMA_COLOR_HUE));
  s->SetFloat("fColorSaturation", hundredths(p, QMA_COLOR_SATURATION));
  s->SetFloat("fColorBright", hundredths(p, QMA_COLOR_BRIGHT));
  s->SetFloat("fColorContrast", hundredths(p, QMA_COLOR_CONTRAST));
  s->SetFloat("fColorHighLight", hundredths(p, QMA_COLOR_HIGHLIGHT));
  s->SetFloat("fColorShadow", hundredths(p, QMA_COLOR_SHADOW));
  s->SetFloat("fColorVignette", hundredths(p, QMA_COLOR_VIGNETTE));
}

void setUniformSharpen(CShaderImp* s, qmaVideoData* vd, qmaColorProp* p) {
  s->SetFloat("intensity", hundredths(p, QMA_COLOR_SHARPEN));
  const float w = static_cast<float>(vd->nWidth), h = static_cast<float>(vd->nHeight);
  const float shorter = std::min(w, h);
  // The shorter side is always presented as 1080 texels.
  const float scale = shorter > 0 ? 1080.0f / shorter : 1.0f;
  s->SetFloat("inputWidth", w * scale);
  s->SetFloat("inputHeight", h * scale);
}

const CItemColorRnd::UniformSetter funcsUniformColor[2] = {setUniformColor, setUniformSharpen};

}  // namespace

CItemColorRnd* CItemColorRnd::instance = nullptr;
CItemColorRnd* g_qmaInstColor = nullptr;

CItemColorRnd::CItemColorRnd() {
  static const float kQuad[20] = {-1, -1, 0, 0, 1, 1, -1, 0, 1, 1, -1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
  std::memcpy(m_vertices, kQuad, sizeof(m_vertices));
}

CItemColorRnd::~CItemColorRnd() {
  if (m_vbo != 0) glDeleteBuffers(1, &m_vbo);
  if (m_vao != 0) glDeleteVertexArrays(1, &m_vao);
  for (CShaderImp* s : m_shaders) delete s;
  m_shaders.clear();
  delete m_screenShader;
  m_screenShader = nullptr;
}

CItemColorRnd* CItemColorRnd::getInstance(int reserved, qmaColorData* data) {
  if (instance) return instance;
  instance = new CItemColorRnd();
  g_qmaInstColor = instance;
  // A renderer whose programs failed stays the shared one; its Rend then
  // reports the GL error of the failed pass.
  instance->Init(reserved, data);
  return instance;
}

int CItemColorRnd::createShader(const char* vs, const char* fs, CShaderImp*& out) {
  out = new CShaderImp(vs, fs, std::vector<std::string>(), std::vector<std::string>());
  return out->Init();
}

int CItemColorRnd::Init(int, qmaColorData*) {
  if (createShader(screen_shader_desc.vs, screen_shader_desc.fs, m_screenShader) != 0) return QMA_ERR_FAILED;
  for (int i = 0; i < 2; ++i) {
    qmaLogPrint(QMA_LOG_INFO, "ColorRender", 88, "Compiling Color Shader %d \n", i);
    CShaderImp* s = nullptr;
    const int r = createShader(shader_descs[i].vs, shader_descs[i].fs, s);
    m_shaders.push_back(s);
    if (r != 0) return QMA_ERR_FAILED;
  }
  return 0;
}

void CItemColorRnd::updateFilterLink(qmaVideoData* vd, qmaColorProp* p, std::vector<FilterNode>* nodes) {
  const int* v = p->values;
  bool active[2];
  active[0] = v[QMA_COLOR_TEMP] || v[QMA_COLOR_HUE] || v[QMA_COLOR_SATURATION] || v[QMA_COLOR_BRIGHT] ||
              v[QMA_COLOR_CONTRAST] || v[QMA_COLOR_HIGHLIGHT] || v[QMA_COLOR_SHADOW] || v[QMA_COLOR_VIGNETTE];
  active[1] = v[QMA_COLOR_SHARPEN] != 0;
  int count = 0, last = -1;
  for (int i = 0; i < 2 && i < static_cast<int>(m_shaders.size()); ++i) {
    if (active[i]) {
      ++count;
      last = i;
    }
  }
  const GLuint in = vd->nTexture, out = vd->nCanvasTex;
  const GLuint temp = static_cast<GLuint>(p->values[QMA_COLOR_TEXTEMP]);
  if (count == 0) {
    nodes->push_back({m_screenShader, in, out, nullptr});
  } else if (count == 1) {
    nodes->push_back({m_shaders[last], in, out, funcsUniformColor[last]});
  } else {
    nodes->push_back({m_shaders[0], in, temp, setUniformColor});
    nodes->push_back({m_shaders[1], temp, out, setUniformSharpen});
  }
}

int CItemColorRnd::setupVertex(const RECTF* rect, const RECTF*, int width, int height) {
  if (m_vao == 0) glGenVertexArrays(1, &m_vao);
  if (m_vbo == 0) glGenBuffers(1, &m_vbo);
  if (rect && rect->right > 0) {
    const float uv[8] = {rect->left, rect->top, rect->right, rect->top, rect->left, rect->bottom, rect->right, rect->bottom};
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
  GLint posLoc = 0, texLoc = 1;
  if (m_screenShader && m_screenShader->GetProgram() != 0) {
    posLoc = glGetAttribLocation(m_screenShader->GetProgram(), "aVertexPos");
    texLoc = glGetAttribLocation(m_screenShader->GetProgram(), "aTexturPos");
    if (posLoc < 0) posLoc = 0;
    if (texLoc < 0) texLoc = 1;
  }
  glEnableVertexAttribArray(static_cast<GLuint>(posLoc));
  glVertexAttribPointer(static_cast<GLuint>(posLoc), 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(static_cast<GLuint>(texLoc));
  glVertexAttribPointer(static_cast<GLuint>(texLoc), 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
  glViewport(0, 0, width, height);
  return 0;
}

void CItemColorRnd::runNode(const FilterNode& node, qmaVideoData* vd, qmaColorProp* prop) {
  CShaderImp* s = node.shader;
  const GLuint program = s ? s->GetProgram() : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(vd->nCanvasFbo));
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, node.outTexture, 0);
  if (program == 0) {
    // A program that failed to build: nothing is drawn, and the error
    // below tells the caller.
    glUseProgram(0);
    return;
  }
  s->Bind();
  s->SetInt("inputImageTexture", 0);
  if (node.setUniform) node.setUniform(s, vd, prop);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, node.inTexture);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  s->UnBind();
}

void CItemColorRnd::renderShader(int inTex, int outTex, int fbo, CShaderImp* shader, qmaVideoData* vd,
                                 qmaColorProp* prop, UniformSetter setter) {
  qmaVideoData copy = *vd;
  copy.nCanvasFbo = static_cast<uint32_t>(fbo);
  runNode({shader, static_cast<GLuint>(inTex), static_cast<GLuint>(outTex), setter}, &copy, prop);
}

int CItemColorRnd::Rend(qmaVideoData* vd, qmaColorProp* prop) {
  if (!vd || !prop) return QMA_ERR_POINTER;
  if (vd->nTexture == 0 || prop->values[QMA_COLOR_TEXTEMP] == 0) return QMA_ERR_FAILED;
  glDisable(GL_BLEND);
  const RECTF crop = {vd->fSrcLeft, vd->fSrcTop, vd->fSrcRight, vd->fSrcBottom};
  setupVertex(&crop, nullptr, vd->nPosW, vd->nPosH);
  if (vd->nCanvasFbo == 0 || vd->nCanvasTex == 0) {
    qmaLogPrint(QMA_LOG_INFO, "ColorRender", 130, "RendTex or TexRGBA is 0");
    return QMA_ERR_NODATA;
  }
  std::vector<FilterNode> nodes;
  updateFilterLink(vd, prop, &nodes);
  for (const FilterNode& n : nodes) runNode(n, vd, prop);
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    qmaLogPrint(QMA_LOG_INFO, "ColorRender", 146, "Render RGB fail, GL_ERR_CODE:%d, %s ", static_cast<int>(err),
                reinterpret_cast<const char*>(glewGetErrorString(err)));
    return QMA_ERR_FAILED;
  }
  return 0;
}

CItemColorRnd* CItemColorRnd::sharedRenderer() const { return m_owner ? m_owner->m_pColorRnd : instance; }

CItemColorRnd* CItemColorRnd::makeSharedRenderer(int reserved, qmaColorData* data) {
  if (!m_owner) return getInstance(reserved, data);
  if (!m_owner->m_pColorRnd) {
    auto* r = new CItemColorRnd();
    // As for the process's renderer: one whose programs failed stays, and
    // its Rend reports the GL error.
    r->Init(reserved, data);
    m_owner->m_pColorRnd = r;
  }
  return m_owner->m_pColorRnd;
}

int qmaCreateColorRnd(void** table, CBaseInst* inst) {
  if (!table) return QMA_ERR_POINTER;
  std::memset(table, 0, sizeof(void*) * 4);
  auto* handle = new CItemColorRnd();
  handle->setOwner(inst);
  table[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(QMA_COLOR_TABLE_VERSION));
  table[1] = handle;
  table[2] = reinterpret_cast<void*>(&qmaColor_Init);
  table[3] = reinterpret_cast<void*>(&qmaColor_Rend);
  return 0;
}

int qmaCreateColorRnd(void** table, int) { return qmaCreateColorRnd(table, static_cast<CBaseInst*>(nullptr)); }

int qmaDestroyColorRnd(void** table) {
  if (!table || !table[1]) return QMA_ERR_POINTER;
  delete static_cast<CItemColorRnd*>(table[1]);
  table[1] = nullptr;
  return 0;
}

int qmaColor_Init(void* handle, int reserved, qmaColorData* data) {
  if (!handle) return QMA_ERR_POINTER;
  static_cast<CItemColorRnd*>(handle)->makeSharedRenderer(reserved, data);
  return 0;
}

int qmaColor_Rend(void* handle, qmaVideoData* vd, qmaColorProp* prop) {
  CItemColorRnd* renderer = handle ? static_cast<CItemColorRnd*>(handle)->sharedRenderer() : nullptr;
  if (!renderer) return QMA_ERR_POINTER;
  return renderer->Rend(vd, prop);
}
