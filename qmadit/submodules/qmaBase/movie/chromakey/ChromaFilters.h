// The filters of the chroma-key kit. A BaseFilter draws its program over a
// full-frame quad from an input texture into an output texture, through a
// frame buffer lent by the engine's pool; the caller's viewport must match
// the output size. GaussianFilter blurs along one axis, TwoPassGaussianFilter
// along both, ColorMattingFilter draws the colour-distance mask,
// ColorMattingMaskFilter blurs and then masks, ChromaMattingFilter masks and
// then composites. Building a filter compiles its programs; IsValid tells
// whether all of them (and those of the filters it owns) built. All calls
// run on the thread that holds the engine's GL context.
#pragma once

#include <memory>

#include "movie/chromakey/GLShader.h"
#include "movie/chromakey/SharedData.h"

enum class FilterParam {
    PositionX = 0,
    PositionY = 1,
    Tolerance = 2,
    Softness = 3,
    Red = 4,
    Green = 5,
    Blue = 6,
    Radius = 7
};

// The colour (0..1 each) in CIE Lab (D65), normalised as the colour-mask
// program compares colours: (L / 100, 0.5 + a / 254, 0.5 + b / 254).
void ChromaKeyLab(float red, float green, float blue, float lab[3]);

class BaseFilter {
public:
    // A null fragment source: the filter has no program of its own.
    BaseFilter(SharedDataManager& pool, const char* vertex, const char* fragment);
    virtual ~BaseFilter();
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    // The shared pass: the filter's program over the quad from input to output.
    virtual void Render(const TextureData& input, const TextureData& output);
    virtual void SetProperty(FilterParam param, float value);
    virtual bool IsValid() const;

protected:
    // Draws the quad through the shader (its attributes "position" and
    // "inputTextureCoordinate") from the pool's vertex buffer.
    void drawQuad(const GLShader& shader, GLuint vertexBuffer);

    SharedDataManager& m_pool;
    std::unique_ptr<GLShader> m_shader;
};

class GaussianFilter : public BaseFilter {
public:
    GaussianFilter(SharedDataManager& pool, bool horizontal);
    void Render(const TextureData& input, const TextureData& output) override;
    void SetProperty(FilterParam param, float value) override;

    bool horizontal;
    float radius = 0;
};

class TwoPassGaussianFilter : public BaseFilter {
public:
    explicit TwoPassGaussianFilter(SharedDataManager& pool);
    void Render(const TextureData& input, const TextureData& output) override;
    void SetProperty(FilterParam param, float value) override;
    bool IsValid() const override;

private:
    GaussianFilter m_horizontal;
    GaussianFilter m_vertical;
};

// The distance of a pixel to the key colour comes from a table of the
// distances of a 64-cubed grid of colours, built on the GPU whenever the key
// colour changes and read with linear filtering.
class ColorMattingFilter : public BaseFilter {
public:
    explicit ColorMattingFilter(SharedDataManager& pool);
    ~ColorMattingFilter() override;
    void Render(const TextureData& input, const TextureData& output) override;
    void SetProperty(FilterParam param, float value) override;
    bool IsValid() const override;

    static constexpr int kTableSize = 64;
    float positionX = 0.5f, positionY = 0.5f;
    float red = 0, green = 0, blue = 0;
    float tolerance = 0.5f, softness = 0.5f;

private:
    // Makes the table for the current key colour; leaves the viewport at
    // viewWidth x viewHeight.
    void buildTable(int viewWidth, int viewHeight);

    std::unique_ptr<GLShader> m_tableShader;
    GLuint m_table = 0;
    float m_tableColor[3] = {-1, -1, -1};
};

class ColorMattingMaskFilter : public BaseFilter {
public:
    explicit ColorMattingMaskFilter(SharedDataManager& pool);
    void Render(const TextureData& input, const TextureData& output) override;
    void SetProperty(FilterParam param, float value) override;
    bool IsValid() const override;

    float tolerance = 0;
    float radius = 0;

private:
    ColorMattingFilter m_color;
    TwoPassGaussianFilter m_blur;
};

class ChromaMattingFilter : public BaseFilter {
public:
    explicit ChromaMattingFilter(SharedDataManager& pool);
    void Render(const TextureData& input, const TextureData& output) override;
    void SetProperty(FilterParam param, float value) override;
    bool IsValid() const override;

    float tolerance = 0;
    float red = 0, green = 0, blue = 0;

private:
    ColorMattingMaskFilter m_mask;
};
