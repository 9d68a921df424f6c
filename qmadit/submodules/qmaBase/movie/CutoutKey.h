// The colour key shared by a video item's colour cutout (CItemVideoCutout)
// and the video mask (CItemMaskVideo): the three settings (key colour
// 0x00BBGGRR, tolerance, edge), the hue/saturation/lightness window they
// give, and the passes of the cutout program: key (nWork 0), 9 x 9 denoise
// into coverage (nWork 1) and 3 x 3 smoothing (nWork 2). Every pass keeps the
// texture's row order: the program samples at (x, 1 - y) over a quad whose
// texture coordinate v is 1 at the bottom, so any number of passes leaves the
// coverage upright against the picture.
//
// The GL objects (program, quad, frame buffer) are made on first use on the
// thread that holds the engine's context and deleted by Release (or the
// destructor) on that thread.
#pragma once

#include <GL/glew.h>

#include <cstdint>

class CShaderImp;

class CutoutKey {
public:
    // toleranceScale: the share of the tolerance that widens the window (0.5
    // for the cutout, 1 for the video mask).
    explicit CutoutKey(float toleranceScale);
    ~CutoutKey();
    CutoutKey(const CutoutKey&) = delete;
    CutoutKey& operator=(const CutoutKey&) = delete;

    // 0x10079 colour, 0x1007A tolerance, 0x1007B edge; other ids ignored. 0.
    int SetParam(int id, int value);
    // The same ids into *out (nothing written for a null out). 0.
    int GetParam(int id, int* out) const;

    // The byte colour as hue, saturation and lightness in 0..1.
    static void RGB2HSL(int r, int g, int b, double& h, double& s, double& l);
    // Recomputes the window from the colour and the tolerance.
    void fillRGBValue();

    // Builds the program and the quad; 0, or QMA_ERR_FAILED with a warning
    // logged under owner's name.
    int createShader(const char* vertex, const char* fragment, const char* owner);
    // Binds the key's frame buffer, program and quad for passes of width x
    // height pixels, blending with (source alpha, zero). The caller keeps the
    // GL state it needs (GlPassState).
    void begin(int width, int height);
    // Attaches target to the key's frame buffer; false when it is not complete.
    bool attach(GLuint target);
    // Draws source through the pass `work` into the attached target; the key
    // pass (0) also sends the window.
    void draw(GLuint source, int work, int width, int height);
    void Release();

    int32_t cutoutColor = -1;
    int32_t cutoutDiff = 0;
    int32_t cutoutEdge = 0;
    float hslRange[6] = {0, 0, 0, 0, 0, 0};
    CShaderImp* program = nullptr;

private:
    float m_scale;
    GLuint m_vertexBuffer = 0;
    GLuint m_vertexArray = 0;
    GLuint m_fbo = 0;
};

// A new RGBA texture of that size without data, nearest filtering, clamped
// at the edges; 0 when the GL gives none.
GLuint qmaCreateCutoutTexture(int width, int height);
