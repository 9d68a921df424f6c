#include "movie/chromakey/ChromaFilters.h"

#include <algorithm>
#include <cmath>

#include "movie/chromakey/ChromaShaders.h"

using namespace chromakey;

namespace {
// Four vertices of position x, y, z, w and texture u, v, then 32 zero bytes.
const float kDefaultVertices[32] = {1, 1, 0,  1, 1, 1, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1,
                                    0, 0, -1, 1, 0, 1, 0, 1,  0, 0, 0, 0, 0,  0,  0, 0};
const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}  // namespace

BaseFilter::BaseFilter(SharedDataManager& pool, const char* vertex, const char* fragment) : m_pool(pool)
{
    if (fragment)
        m_shader.reset(new GLShader(vertex, fragment));
}

BaseFilter::~BaseFilter() = default;

void BaseFilter::SetProperty(FilterParam, float) {}

bool BaseFilter::IsValid() const { return !m_shader || m_shader->IsValid(); }

void BaseFilter::drawQuad(const GLShader& shader, GLuint vertexBuffer)
{
    const GLint position = shader.GetAttribLocation("position");
    const GLint coordinate = shader.GetAttribLocation("inputTextureCoordinate");
    glBindVertexArray(m_pool.VertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kDefaultVertices), kDefaultVertices, GL_STREAM_DRAW);
    if (position >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(position), 4, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(static_cast<GLuint>(position));
    }
    if (coordinate >= 0) {
        glVertexAttribPointer(static_cast<GLuint>(coordinate), 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(static_cast<GLuint>(coordinate));
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
}

void BaseFilter::Render(const TextureData& input, const TextureData& output)
{
    if (!m_shader || !m_shader->IsValid())
        return;
    SharedDataGuard vertices(m_pool, SharedDataType::VertexBuffer);
    SharedDataGuard frameBuffer(m_pool, SharedDataType::FrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Data());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output.id, 0);
    m_shader->Use();
    m_shader->SetInt("inputImageTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input.id);
    drawQuad(*m_shader, vertices.Data());
    glFlush();
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- Gaussian ----

GaussianFilter::GaussianFilter(SharedDataManager& pool, bool isHorizontal)
    : BaseFilter(pool, GaussianVertexShaderString, GaussianFragmentShaderString), horizontal(isHorizontal)
{}

void GaussianFilter::SetProperty(FilterParam param, float value)
{
    if (param == FilterParam::Radius)
        radius = value;
}

void GaussianFilter::Render(const TextureData& input, const TextureData& output)
{
    if (!m_shader->IsValid())
        return;
    if (radius == 0)
        radius = 1e-8f;
    m_shader->Use();
    if (horizontal)
        m_shader->SetFloat("texelWidthOffset", input.width > 0 ? radius * 3 / input.width : 0);
    else
        m_shader->SetFloat("texelHeightOffset", input.height > 0 ? radius * 3 / input.height : 0);
    BaseFilter::Render(input, output);
}

TwoPassGaussianFilter::TwoPassGaussianFilter(SharedDataManager& pool)
    : BaseFilter(pool, nullptr, nullptr), m_horizontal(pool, true), m_vertical(pool, false)
{}

void TwoPassGaussianFilter::SetProperty(FilterParam param, float value)
{
    if (param != FilterParam::Radius)
        return;
    m_vertical.SetProperty(param, value);
    m_horizontal.SetProperty(param, value);
}

bool TwoPassGaussianFilter::IsValid() const { return m_horizontal.IsValid() && m_vertical.IsValid(); }

void TwoPassGaussianFilter::Render(const TextureData& input, const TextureData& output)
{
    SharedDataGuard temp(m_pool, SharedDataType::Texture);
    const TextureData between(temp.Data(), output.width, output.height);
    m_horizontal.Render(input, between);
    // The vertical offsets are measured in the input's pixels, also when the
    // output is smaller than the input.
    m_vertical.Render(TextureData::Wrap(between.id, input.width, input.height), output);
}

// ---- colour mask ----

ColorMattingFilter::ColorMattingFilter(SharedDataManager& pool)
    : BaseFilter(pool, DefaultVertexShaderString, ColorMattingFragmentShaderString),
      m_tableShader(new GLShader(DefaultVertexShaderString, ColorDistanceTableFragmentShaderString))
{}

ColorMattingFilter::~ColorMattingFilter()
{
    if (m_table)
        glDeleteTextures(1, &m_table);
}

bool ColorMattingFilter::IsValid() const { return BaseFilter::IsValid() && m_tableShader->IsValid(); }

void ColorMattingFilter::buildTable(int viewWidth, int viewHeight)
{
    if (m_table && m_tableColor[0] == red && m_tableColor[1] == green && m_tableColor[2] == blue)
        return;
    if (m_table == 0) {
        glGenTextures(1, &m_table);
        glBindTexture(GL_TEXTURE_3D, m_table);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_R16F, kTableSize, kTableSize, kTableSize, 0, GL_RED, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    float lab[3];
    ChromaKeyLab(red, green, blue, lab);
    SharedDataGuard vertices(m_pool, SharedDataType::VertexBuffer);
    SharedDataGuard frameBuffer(m_pool, SharedDataType::FrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.Data());
    glViewport(0, 0, kTableSize, kTableSize);
    m_tableShader->Use();
    m_tableShader->SetVec3("originLab", lab[0], lab[1], lab[2]);
    m_tableShader->SetFloat("tableSize", float(kTableSize));
    for (int z = 0; z < kTableSize; ++z) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_table, 0, z);
        m_tableShader->SetFloat("tableBlue", float(z) / float(kTableSize - 1));
        drawQuad(*m_tableShader, vertices.Data());
    }
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewWidth, viewHeight);
    m_tableColor[0] = red, m_tableColor[1] = green, m_tableColor[2] = blue;
}

void ColorMattingFilter::SetProperty(FilterParam param, float value)
{
    switch (param) {
    case FilterParam::PositionX: positionX = value; break;
    case FilterParam::PositionY: positionY = value; break;
    case FilterParam::Tolerance: tolerance = value; break;
    case FilterParam::Softness: softness = value; break;
    case FilterParam::Red: red = value; break;
    case FilterParam::Green: green = value; break;
    case FilterParam::Blue: blue = value; break;
    default: break;
    }
}

void ChromaKeyLab(float red, float green, float blue, float lab[3])
{
    auto linear = [](double c) { return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92; };
    const double r = linear(red) * 100, g = linear(green) * 100, b = linear(blue) * 100;
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 95.047;
    const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 100.0;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 108.883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    lab[0] = static_cast<float>((116 * fy - 16) / 100);
    lab[1] = static_cast<float>(0.5 + 500 * (fx - fy) / 254);
    lab[2] = static_cast<float>(0.5 + 200 * (fy - fz) / 254);
}

void ColorMattingFilter::Render(const TextureData& input, const TextureData& output)
{
    if (!IsValid())
        return;
    // The distances of all colours to the key colour are worked out once per
    // key colour, into a table the mask pass reads with linear filtering.
    if (tolerance != 0)
        buildTable(output.width, output.height);
    m_shader->Use();
    m_shader->SetInt("distanceTable", 1);
    m_shader->SetFloat("tableSize", float(kTableSize));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, m_table);
    glActiveTexture(GL_TEXTURE0);
    m_shader->SetVec3("originColor", red, green, blue);
    m_shader->SetFloat("positionX", positionX);
    m_shader->SetFloat("positionY", 1 - positionY);
    m_shader->SetFloat("tolerance", tolerance);
    m_shader->SetFloat("softness", softness);
    m_shader->SetInt("isColorInput", 1);
    BaseFilter::Render(input, output);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE0);
}

ColorMattingMaskFilter::ColorMattingMaskFilter(SharedDataManager& pool)
    : BaseFilter(pool, nullptr, nullptr), m_color(pool), m_blur(pool)
{}

void ColorMattingMaskFilter::SetProperty(FilterParam param, float value)
{
    if (param == FilterParam::Tolerance)
        tolerance = value;
    if (param == FilterParam::Radius)
        radius = value;
    if (param == FilterParam::Radius)
        m_blur.SetProperty(param, value);
    else
        m_color.SetProperty(param, value);
}

bool ColorMattingMaskFilter::IsValid() const { return m_color.IsValid() && m_blur.IsValid(); }

void ColorMattingMaskFilter::Render(const TextureData& input, const TextureData& output)
{
    // Without a radius the blur would copy its input: it is left out.
    if (tolerance == 0 || radius == 0) {
        m_color.Render(input, output);
        return;
    }
    // The blur is wide and smooth (its taps lie 3 x radius pixels apart): it
    // is worked out on a grid up to four times coarser, so that a tap step
    // stays at least three quarters of a grid cell, and read back with linear
    // filtering by the colour pass at the full size.
    const float step = radius * 3;
    const int coarse = std::max(1, std::min(4, static_cast<int>(step / 0.75f)));
    const int w = std::max(1, output.width / coarse), h = std::max(1, output.height / coarse);
    SharedDataGuard temp(m_pool, SharedDataType::Texture);
    const TextureData blurred(temp.Data(), w, h);
    glViewport(0, 0, w, h);
    m_blur.Render(input, blurred);
    glViewport(0, 0, output.width, output.height);
    m_color.Render(blurred, output);
}

// ---- chroma key ----

ChromaMattingFilter::ChromaMattingFilter(SharedDataManager& pool)
    : BaseFilter(pool, DefaultVertexShaderString, AreaLightingFragmentShaderString), m_mask(pool)
{}

void ChromaMattingFilter::SetProperty(FilterParam param, float value)
{
    switch (param) {
    case FilterParam::Tolerance: tolerance = value; break;
    case FilterParam::Red: red = value; break;
    case FilterParam::Green: green = value; break;
    case FilterParam::Blue: blue = value; break;
    default: break;
    }
    m_mask.SetProperty(param, value);
}

bool ChromaMattingFilter::IsValid() const { return BaseFilter::IsValid() && m_mask.IsValid(); }

void ChromaMattingFilter::Render(const TextureData& input, const TextureData& output)
{
    if (tolerance == 0) {
        m_mask.Render(input, output);
        return;
    }
    if (!m_shader->IsValid())
        return;
    SharedDataGuard temp(m_pool, SharedDataType::Texture);
    const TextureData mask(temp.Data(), input.width, input.height);
    m_mask.Render(input, mask);
    m_shader->Use();
    m_shader->SetInt("maskTexture", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask.id);
    m_shader->SetVec3("maskColor", 0, 0, 0);
    m_shader->SetVec3("originColor", red, green, blue);
    m_shader->SetMat3("rotation", kIdentity3);
    m_shader->SetMat3("normalizeMat", kIdentity3);
    glActiveTexture(GL_TEXTURE0);
    BaseFilter::Render(input, output);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}
