// The colour-correction passes of one GL context: temperature, hue,
// brightness, contrast, highlights, shadows, saturation and vignette in one
// colour pass, sharpening in a second, and a plain copy when nothing is set.
//
// Shared by the engine's colour step and the effects SDK's colour items, so
// both render a correction the same way. Every call needs the context the
// passes were made in to be current; GL entry points come from GLEW
// (glewInit must have run in the process).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qma_effect {

// The nine adjustments, in hundredths (0 = no change): index in the array
// handed to Render.
enum ColorValue {
    kColorTemp = 0,
    kColorHue,
    kColorBright,
    kColorContrast,
    kColorHighlight,
    kColorShadow,
    kColorSaturation,
    kColorSharpen,
    kColorVignette,
    kColorValueCount
};

enum ColorResult { kColorOk = 0, kColorFailed = 1, kColorNoData = 2 };

struct ColorPassFrame {
    uint32_t inTexture = 0;    // the picture to adjust
    uint32_t outTexture = 0;   // receives the result
    uint32_t tempTexture = 0;  // intermediate of the two-pass case, the size of the output
    uint32_t framebuffer = 0;  // the passes draw through it (colour attachment 0)
    int32_t width = 0;         // frame size: the sharpen pass scales by it
    int32_t height = 0;
    int32_t viewWidth = 0;  // the viewport
    int32_t viewHeight = 0;
    // Texture rectangle of the input; right <= 0 takes the whole frame turned upside down.
    float srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
};

class ColorPasses {
public:
    ColorPasses();
    ~ColorPasses();
    ColorPasses(const ColorPasses&) = delete;
    ColorPasses& operator=(const ColorPasses&) = delete;

    // Builds the screen, colour and sharpen programs: kColorOk, or
    // kColorFailed when one did not build (it is kept with name 0).
    int Init();
    // kColorFailed without an input or intermediate texture or on a GL
    // error; kColorNoData without a frame buffer or output texture.
    int Render(const ColorPassFrame& frame, const int32_t values[kColorValueCount]);

    // Diagnostics: how many programs exist, a program's GL name (0 screen,
    // 1 colour, 2 sharpen), the texture coordinates last uploaded.
    size_t ProgramCount() const;
    uint32_t Program(size_t i) const { return i < 3 ? m_programs[i] : 0; }
    const float* Vertices() const { return m_vertices; }
    // The GL error the last Render ended with (0 for none).
    uint32_t LastError() const { return m_lastError; }

private:
    void setupVertex(const ColorPassFrame& f);
    void runPass(uint32_t program, uint32_t inTexture, uint32_t outTexture, uint32_t framebuffer, int pass,
                 const ColorPassFrame& f, const int32_t* values);

    uint32_t m_programs[3] = {0, 0, 0};
    size_t m_built = 0;
    uint32_t m_vbo = 0;
    uint32_t m_vao = 0;
    float m_vertices[20];
    uint32_t m_lastError = 0;
};

}  // namespace qma_effect
