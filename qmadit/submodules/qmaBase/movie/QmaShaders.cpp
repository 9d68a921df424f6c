#include "movie/QmaShaders.h"

#define QMA_GLSL(...) "#version 330 core\n" #__VA_ARGS__ "\n"

const char* const VS_VIDEO_STRING =
    QMA_GLSL(in vec3 aVertexPos; in vec2 aTexturPos; out vec2 aTexCoord; uniform mat4 matTransvs; void main() {
        gl_Position = matTransvs * vec4(aVertexPos, 1.0);
        aTexCoord = aTexturPos;
    });

const char* const FS_VIDEO_STRING = QMA_GLSL(
    in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D sampleY; uniform sampler2D sampleU;
    uniform sampler2D sampleV; uniform sampler2D sampleM; uniform sampler2D sampleC; uniform int nVideoMask = 0;
    uniform int nVideoCutout = 0; uniform int nColorSpace = 709; uniform int nVideoFlipX = 0;
    uniform int nVideoFlipY = 0; uniform float fVideoAlpha = 1.0; uniform vec2 cropX = vec2(0.0, 1.0);
    uniform vec2 cropY = vec2(0.0, 1.0); void main() {
        vec2 t = aTexCoord;
        vec2 p = t;
        if (nVideoFlipY > 0)
            p.y = 1.0 - t.y;
        if (nVideoFlipX > 0)
            p.x = 1.0 - t.x;
        vec4 c;
        if (nColorSpace <= 1) {
            c = texture(sampleY, p);
        } else {
            float y = texture(sampleY, p).x - 16.0 / 255.0;
            float u = texture(sampleU, p).x - 128.0 / 255.0;
            float v = texture(sampleV, p).x - 128.0 / 255.0;
            if (nColorSpace == 601)
                c = vec4(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u, 1.0);
            else if (nColorSpace == 2020)
                c = vec4(1.164 * y + 1.4746 * v, 1.164 * y - 0.1645 * u - 0.5713 * v,
                         1.164 * y + 1.8814 * u - 0.0001 * v, 1.0);
            else
                c = vec4(1.1644 * y + 1.7926 * v, 1.1644 * y - 0.2132 * u - 0.5330 * v, 1.1644 * y + 2.1124 * u, 1.0);
        }
        float alpha = c.a;
        if (nVideoMask > 0)
            alpha = min(alpha, texture(sampleM, p).x);
        if (nVideoCutout > 0)
            alpha = min(alpha, texture(sampleC, p).x);
        if (t.x < cropX.x || t.x > cropX.y || t.y < cropY.x || t.y > cropY.y)
            alpha = 0.0;
        // Textures hold straight alpha; the output is premultiplied, to be blended
        // with (ONE, ONE_MINUS_SRC_ALPHA) so that opacity counts once.
        rndColor = vec4(clamp(c.rgb, 0.0, 1.0) * alpha, alpha) * fVideoAlpha;
    });

const char* const VS_MOVIE_STRING = QMA_GLSL(in vec3 aVertexPos; in vec2 aTexturPos; out vec2 aTexCoord; void main() {
    gl_Position = vec4(aVertexPos, 1.0);
    aTexCoord = aTexturPos;
});

const char* const FS_MOVIE_STRING =
    QMA_GLSL(in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D sampleY; uniform sampler2D sampleU;
             uniform sampler2D sampleV; uniform sampler2D sampleB; uniform int nSrcTex = 0; void main() {
                 if (nSrcTex == 0) {
                     float y = texture(sampleY, aTexCoord).x;
                     float u = texture(sampleU, aTexCoord).x - 0.5;
                     float v = texture(sampleV, aTexCoord).x - 0.5;
                     rndColor = vec4(y + 1.540 * v, y - 0.459 * v - 0.183 * u, y + 1.816 * u, 1.0);
                 } else {
                     rndColor = vec4(texture(sampleB, aTexCoord).rgb, 1.0);
                 }
             });

static const char* const kCutoutVs = QMA_GLSL(in vec3 aVertexPos; in vec2 aTexturPos; out vec2 aTexCoord; void main() {
    gl_Position = vec4(aVertexPos, 1.0);
    aTexCoord = aTexturPos;
});

static const char* const kCutoutFs =
    QMA_GLSL(in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D smpVideo; uniform float fMinR; uniform float fMaxR;
             uniform float fMinG; uniform float fMaxG; uniform float fMinB; uniform float fMaxB; uniform int nWork;
             uniform int nTexW; uniform int nTexH; void main() {
                 vec2 s = vec2(aTexCoord.x, 1.0 - aTexCoord.y);
                 vec2 texel = vec2(1.0 / float(max(nTexW, 1)), 1.0 / float(max(nTexH, 1)));
                 if (nWork == 0) {
                     vec3 c = texture(smpVideo, s).rgb;
                     float mx = max(c.r, max(c.g, c.b));
                     float mn = min(c.r, min(c.g, c.b));
                     float d = mx - mn;
                     float l = (mx + mn) / 2.0;
                     float h = 0.0;
                     float sat = 0.0;
                     if (d > 0.0) {
                         sat = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
                         float dr = ((mx - c.r) / 6.0 + d / 2.0) / d;
                         float dg = ((mx - c.g) / 6.0 + d / 2.0) / d;
                         float db = ((mx - c.b) / 6.0 + d / 2.0) / d;
                         if (c.r == mx)
                             h = db - dg;
                         else if (c.g == mx)
                             h = 1.0 / 3.0 + dr - db;
                         else
                             h = 2.0 / 3.0 + dg - dr;
                         if (h < 0.0)
                             h += 1.0;
                         if (h > 1.0)
                             h -= 1.0;
                     }
                     bool keyed = fMinR <= h && h <= fMaxR && fMinG <= sat && sat <= fMaxG && fMinB <= l && l <= fMaxB;
                     rndColor = keyed ? vec4(0.0) : vec4(1.0);
                 } else if (nWork == 1) {
                     float a = 0.0;
                     for (int j = -4; j <= 4; ++j)
                         for (int i = -4; i <= 4; ++i)
                             a += texture(smpVideo, s + vec2(float(i), float(j)) * texel).a;
                     rndColor = a <= 30.0 ? vec4(0.0) : vec4(1.0, 1.0, 1.0, a / 81.0);
                 } else {
                     vec4 sum = vec4(0.0);
                     for (int j = -1; j <= 1; ++j)
                         for (int i = -1; i <= 1; ++i)
                             sum += texture(smpVideo, s + vec2(float(i), float(j)) * texel);
                     rndColor = sum / 9.0;
                 }
             });

const char* const VS_VIDEOCUTOUT_STRING = kCutoutVs;
const char* const FS_VIDEOCUTOUT_STRING = kCutoutFs;
const char* const VS_MASKCUTOUT_STRING = kCutoutVs;
const char* const FS_MASKCUTOUT_STRING = kCutoutFs;

// The mask and blur programs read the quad from attribute locations 0 and 1,
// so that one vertex array serves both.
const char* const VS_MASK_STRING =
    QMA_GLSL(layout(location = 0) in vec3 aVertexPos; layout(location = 1) in vec2 aTexturPos; out vec2 aTexCoord;
             uniform mat4 matTransvs; void main() {
                 vec4 p = matTransvs * vec4(aVertexPos, 1.0);
                 // The placement is worked out with the picture's top at +1; the coverage
                 // texture keeps the picture texture's rows (its first row is the top).
                 gl_Position = vec4(p.x, -p.y, p.z, p.w);
                 aTexCoord = aTexturPos;
             });

// Coverage is the raster's first channel weighted by its alpha; "u_maskType"
// is set (-1) by the mask item and not needed by this text.
const char* const FS_MASK_STRING =
    QMA_GLSL(in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D sampleM; uniform int u_maskType = -1; void main() {
        vec4 m = texture(sampleM, aTexCoord);
        float cover = m.r * m.a;
        rndColor = vec4(cover, cover, cover, 1.0);
    });

// Full-frame pass that keeps the texture's rows (v is 1 at the bottom of the quad).
const char* const VS_GAUSSIANBLUR_STRING = QMA_GLSL(
    layout(location = 0) in vec3 aVertexPos; layout(location = 1) in vec2 aTexturPos; out vec2 aTexCoord; void main() {
        gl_Position = vec4(aVertexPos, 1.0);
        aTexCoord = vec2(aTexturPos.x, 1.0 - aTexturPos.y);
    });

// One axis of the separable blur: u_filter[0] weighs the centre and
// u_filter[i] each of the two samples i taps away (taps u_radius / 8 pixels
// apart from a radius of 9 on, one pixel apart below); the sum is divided by
// the weights it used, so a fully covered area stays fully covered. Each tap
// averages four samples across its own span, so that spread taps give a
// smooth ramp rather than steps.
const char* const FS_GAUSSIANBLUR_STRING = QMA_GLSL(
    in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D inputImageTexture; uniform int u_imageWidth;
    uniform int u_imageHeight; uniform int u_mode; uniform float u_radius; uniform float u_filter[9]; void main() {
        vec2 texel = vec2(1.0 / float(max(u_imageWidth, 1)), 1.0 / float(max(u_imageHeight, 1)));
        vec2 dir = (u_mode == 0 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y)) * (u_radius >= 9.0 ? u_radius * 0.125 : 1.0);
        float centre = 0.0;
        for (int k = 0; k < 4; ++k)
            centre += texture(inputImageTexture, aTexCoord + dir * ((float(k) + 0.5) / 4.0 - 0.5)).x;
        float sum = u_filter[0] * centre * 0.25;
        float weight = u_filter[0];
        for (int i = 1; i < 9; ++i) {
            float tap = 0.0;
            for (int k = 0; k < 4; ++k) {
                vec2 d = dir * (float(i) + (float(k) + 0.5) / 4.0 - 0.5);
                tap += texture(inputImageTexture, aTexCoord + d).x + texture(inputImageTexture, aTexCoord - d).x;
            }
            sum += u_filter[i] * tap * 0.25;
            weight += 2.0 * u_filter[i];
        }
        float v = weight > 0.0 ? sum / weight : texture(inputImageTexture, aTexCoord).x;
        rndColor = vec4(v, v, v, 1.0);
    });

const char* const VS_MAKER_STRING = kCutoutVs;

const char* const FS_MAKER_STRING =
    QMA_GLSL(in vec2 aTexCoord; out vec4 rndColor; uniform sampler2D smpTexture; void main() {
        vec3 c = texture(smpTexture, aTexCoord).rgb;
        float y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
        float cb = (c.b - y) / 1.8556;
        float cr = (c.r - y) / 1.5748;
        rndColor = vec4(cb * 224.0 / 255.0 + 128.0 / 255.0, cr * 224.0 / 255.0 + 128.0 / 255.0,
                        y * 219.0 / 255.0 + 16.0 / 255.0, 1.0);
    });
