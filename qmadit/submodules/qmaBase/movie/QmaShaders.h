// GLSL sources of the programs that the timeline items and the movie renderer
// share. Every program is "#version 330 core"; the quad programs take the
// attributes "aVertexPos" (vec3) and "aTexturPos" (vec2).
#pragma once

// Item program: "matTransvs" places the quad; the fragment stage draws an RGBA
// texture or three YUV planes, applies flips, mask/cutout coverage and the crop
// window, and writes premultiplied colour scaled by "fVideoAlpha".
extern const char* const VS_VIDEO_STRING;
extern const char* const FS_VIDEO_STRING;
// Movie program: full-viewport quad; YUV planes (full range) or "sampleB".
extern const char* const VS_MOVIE_STRING;
extern const char* const FS_MOVIE_STRING;
// Colour cutout: key, denoise and smooth passes chosen by "nWork". Every pass
// samples at (x, 1 - y) of a quad whose v is 1 at the bottom, so each keeps
// the source's rows.
extern const char* const VS_VIDEOCUTOUT_STRING;
extern const char* const FS_VIDEOCUTOUT_STRING;
extern const char* const VS_MASKCUTOUT_STRING;
extern const char* const FS_MASKCUTOUT_STRING;
// Mask: the shape raster "sampleM", placed by "matTransvs", into coverage
// (first channel) in the picture texture's row order.
extern const char* const VS_MASK_STRING;
extern const char* const FS_MASK_STRING;
// Separable nine-tap blur of the first channel ("u_mode" 0 horizontal, 1 vertical).
extern const char* const VS_GAUSSIANBLUR_STRING;
extern const char* const FS_GAUSSIANBLUR_STRING;
// Export conversion: BT.709 limited-range luma into blue, Cb/Cr into red/green.
extern const char* const VS_MAKER_STRING;
extern const char* const FS_MAKER_STRING;
