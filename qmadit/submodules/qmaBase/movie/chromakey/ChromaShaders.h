// GLSL sources of the chroma-key filter kit, without their "#version" line
// (GLShader puts "#version 330" in front). The vertex stages take the
// attributes "position" (vec4) and "inputTextureCoordinate" (vec4).
#pragma once

namespace chromakey {

// Passes the position through and the texture coordinate on as "textureCoordinate".
extern const char* const DefaultVertexShaderString;
// A plain copy of "inputImageTexture" (kept for completeness; no filter uses it).
extern const char* const DefaultFragmentShaderString;
// 25-tap Gaussian along ("texelWidthOffset", "texelHeightOffset"); a copy
// when both offsets are at most 1e-8.
extern const char* const GaussianVertexShaderString;
extern const char* const GaussianFragmentShaderString;
// Colour-distance mask: red 1 where the pixel matches "originColor" (CIEDE2000
// in normalised Lab below "tolerance", softened by "softness"), alpha the
// distance, read from "distanceTable".
extern const char* const ColorMattingFragmentShaderString;
// One slice ("tableBlue") of the distance table: the CIEDE2000 distance of
// every colour of a "tableSize"-cubed grid to "originLab".
extern const char* const ColorDistanceTableFragmentShaderString;
// Composite: removes the key colour's share from edge pixels and makes keyed
// pixels transparent, after the mask in "maskTexture".
extern const char* const AreaLightingFragmentShaderString;

}  // namespace chromakey
