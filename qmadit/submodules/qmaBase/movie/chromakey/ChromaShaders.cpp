#include "movie/chromakey/ChromaShaders.h"

#include <string>

#define CHROMA_GLSL(...) #__VA_ARGS__ "\n"

namespace chromakey {

const char* const DefaultVertexShaderString =
    CHROMA_GLSL(in vec4 position; in vec4 inputTextureCoordinate; out vec2 textureCoordinate; void main() {
        gl_Position = position;
        textureCoordinate = inputTextureCoordinate.xy;
    });

const char* const DefaultFragmentShaderString =
    CHROMA_GLSL(in vec2 textureCoordinate; out vec4 fragColor; uniform sampler2D inputImageTexture;
                void main() { fragColor = texture(inputImageTexture, textureCoordinate); });

const char* const GaussianVertexShaderString =
    CHROMA_GLSL(in vec4 position; in vec4 inputTextureCoordinate; uniform float texelWidthOffset;
                uniform float texelHeightOffset; out vec2 blurCoordinates[15]; void main() {
                    gl_Position = position;
                    vec2 c = inputTextureCoordinate.xy;
                    vec2 s = vec2(texelWidthOffset, texelHeightOffset);
                    blurCoordinates[0] = c;
                    blurCoordinates[1] = c + s * 1.494141;
                    blurCoordinates[2] = c - s * 1.494141;
                    blurCoordinates[3] = c + s * 3.486331;
                    blurCoordinates[4] = c - s * 3.486331;
                    blurCoordinates[5] = c + s * 5.478528;
                    blurCoordinates[6] = c - s * 5.478528;
                    blurCoordinates[7] = c + s * 7.470737;
                    blurCoordinates[8] = c - s * 7.470737;
                    blurCoordinates[9] = c + s * 9.462959;
                    blurCoordinates[10] = c - s * 9.462959;
                    blurCoordinates[11] = c + s * 11.455199;
                    blurCoordinates[12] = c - s * 11.455199;
                    blurCoordinates[13] = c + s * 13.447460;
                    blurCoordinates[14] = c - s * 13.447460;
                });

const char* const GaussianFragmentShaderString = CHROMA_GLSL(
    in vec2 blurCoordinates[15]; out vec4 fragColor; uniform sampler2D inputImageTexture;
    uniform float texelWidthOffset; uniform float texelHeightOffset; vec3 pair(int i) {
        return texture(inputImageTexture, blurCoordinates[i]).rgb +
               texture(inputImageTexture, blurCoordinates[i + 1]).rgb;
    } vec3 tapPair(vec2 c, vec2 s, float d) {
        return texture(inputImageTexture, c + s * d).rgb + texture(inputImageTexture, c - s * d).rgb;
    } void main() {
        vec4 centre = texture(inputImageTexture, blurCoordinates[0]);
        if (texelWidthOffset <= 1e-8 && texelHeightOffset <= 1e-8) {
            fragColor = centre;
            return;
        }
        vec2 c = blurCoordinates[0];
        vec2 s = vec2(texelWidthOffset, texelHeightOffset);
        vec3 sum = centre.rgb * 0.037231;
        sum += pair(1) * 0.073698;
        sum += pair(3) * 0.070721;
        sum += pair(5) * 0.065661;
        sum += pair(7) * 0.058986;
        sum += pair(9) * 0.051269;
        sum += pair(11) * 0.043116;
        sum += pair(13) * 0.035083;
        sum += tapPair(c, s, 15.468019) * 0.027620;
        sum += tapPair(c, s, 17.463907) * 0.021039;
        sum += tapPair(c, s, 19.459797) * 0.015506;
        sum += tapPair(c, s, 21.455696) * 0.011057;
        sum += tapPair(c, s, 23.451599) * 0.007629;
        fragColor = vec4(sum, centre.a);
    });

// sRGB to normalised CIE Lab and the CIEDE2000 difference of two such
// triples, taken on the normalised values as they are.
static const char* const kColourDistance = CHROMA_GLSL(
    vec3 rgb2xyz(vec3 c) {
        vec3 lin;
        for (int i = 0; i < 3; ++i)
            lin[i] = c[i] > 0.04045 ? pow((c[i] + 0.055) / 1.055, 2.4) : c[i] / 12.92;
        lin *= 100.0;
        return vec3(dot(lin, vec3(0.4124, 0.3576, 0.1805)), dot(lin, vec3(0.2126, 0.7152, 0.0722)),
                    dot(lin, vec3(0.0193, 0.1192, 0.9505)));
    } float labF(float t) { return t > 0.008856 ? pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; }
    // CIE Lab (D65), normalised to (L / 100, 0.5 + a / 254, 0.5 + b / 254).
    vec3 rgb2lab(vec3 c) {
        vec3 xyz = rgb2xyz(c) / vec3(95.047, 100.0, 108.883);
        float fx = labF(xyz.x), fy = labF(xyz.y), fz = labF(xyz.z);
        return vec3((116.0 * fy - 16.0) / 100.0, 0.5 + 500.0 * (fx - fy) / 254.0, 0.5 + 200.0 * (fy - fz) / 254.0);
    } float hueDeg(float b, float a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        float h = degrees(atan(b, a));
        return h < 0.0 ? h + 360.0 : h;
    } float deltaE2000(vec3 l1, vec3 l2) {
        float C1 = length(l1.yz), C2 = length(l2.yz);
        float Cb = (C1 + C2) * 0.5;
        float Cb7 = pow(Cb, 7.0);
        float G = 0.5 * (1.0 - sqrt(Cb7 / (Cb7 + 6103515625.0)));
        float a1 = (1.0 + G) * l1.y, a2 = (1.0 + G) * l2.y;
        float C1p = length(vec2(a1, l1.z)), C2p = length(vec2(a2, l2.z));
        float h1 = hueDeg(l1.z, a1), h2 = hueDeg(l2.z, a2);
        float dL = l2.x - l1.x;
        float dC = C2p - C1p;
        float dh = 0.0;
        if (C1p * C2p != 0.0) {
            dh = h2 - h1;
            if (dh > 180.0)
                dh -= 360.0;
            else if (dh < -180.0)
                dh += 360.0;
        }
        float dH = 2.0 * sqrt(C1p * C2p) * sin(radians(dh) * 0.5);
        float Lb = (l1.x + l2.x) * 0.5;
        float Cbp = (C1p + C2p) * 0.5;
        float hb = h1 + h2;
        if (C1p * C2p != 0.0) {
            if (abs(h1 - h2) <= 180.0)
                hb = (h1 + h2) * 0.5;
            else if (h1 + h2 < 360.0)
                hb = (h1 + h2 + 360.0) * 0.5;
            else
                hb = (h1 + h2 - 360.0) * 0.5;
        }
        float T = 1.0 - 0.17 * cos(radians(hb - 30.0)) + 0.24 * cos(radians(2.0 * hb)) +
                  0.32 * cos(radians(3.0 * hb + 6.0)) - 0.20 * cos(radians(4.0 * hb - 63.0));
        float dTheta = 30.0 * exp(-pow((hb - 275.0) / 25.0, 2.0));
        float Cbp7 = pow(Cbp, 7.0);
        float RC = 2.0 * sqrt(Cbp7 / (Cbp7 + 6103515625.0));
        float L50 = (Lb - 50.0) * (Lb - 50.0);
        float SL = 1.0 + 0.015 * L50 / sqrt(20.0 + L50);
        float SC = 1.0 + 0.045 * Cbp;
        float SH = 1.0 + 0.015 * Cbp * T;
        float RT = -sin(radians(2.0 * dTheta)) * RC;
        float tl = dL / SL, tc = dC / SC, th = dH / SH;
        return sqrt(max(tl * tl + tc * tc + th * th + RT * tc * th, 0.0));
    });

static const std::string kDistanceTable =
    std::string(kColourDistance) + CHROMA_GLSL(out vec4 fragColor; uniform vec3 originLab; uniform float tableBlue;
                                               uniform float tableSize; void main() {
                                                   vec3 c =
                                                       vec3((gl_FragCoord.xy - 0.5) / (tableSize - 1.0), tableBlue);
                                                   fragColor = vec4(deltaE2000(rgb2lab(c), originLab));
                                               });
const char* const ColorDistanceTableFragmentShaderString = kDistanceTable.c_str();

// "positionX", "positionY" and "isColorInput" are part of the interface; the
// kit always keys the given colour ("isColorInput" 1), whose distances come
// from "distanceTable".
const char* const ColorMattingFragmentShaderString = CHROMA_GLSL(
    in vec2 textureCoordinate; out vec4 fragColor; uniform sampler2D inputImageTexture; uniform sampler3D distanceTable;
    uniform float tableSize; uniform vec3 originColor; uniform float positionX; uniform float positionY;
    uniform float tolerance; uniform float softness; uniform int isColorInput;
    float s(float x) { return smoothstep(0.0, 1.0, x); }

    void main() {
        vec4 c = texture(inputImageTexture, textureCoordinate);
        if (tolerance == 0.0) {
            fragColor = c;
            return;
        }
        if (c.a > 1e-8)
            c /= c.a;
        vec3 at = clamp(c.rgb, 0.0, 1.0) * ((tableSize - 1.0) / tableSize) + 0.5 / tableSize;
        float dist = texture(distanceTable, at).r;
        float inner = tolerance * s(s(1.0 - 2.0 * softness));
        vec4 result = vec4(0.0);
        if (dist < inner) {
            result = vec4(1.0);
        } else if (dist < tolerance) {
            float edge0 = tolerance * (1.0 - softness);
            float v = edge0 < tolerance ? 1.0 - smoothstep(edge0, tolerance, dist) : 1.0;
            result = vec4(v);
        }
        result.a = dist;
        fragColor = result;
    });

const char* const AreaLightingFragmentShaderString = CHROMA_GLSL(
    in vec2 textureCoordinate; out vec4 fragColor; uniform sampler2D inputImageTexture; uniform sampler2D maskTexture;
    uniform vec3 maskColor; uniform vec3 originColor; uniform mat3 rotation; uniform mat3 normalizeMat; void main() {
        vec4 color = texture(inputImageTexture, textureCoordinate);
        if (color.a < 1e-8) {
            fragColor = color;
            return;
        }
        float alpha = color.a;
        color /= alpha;
        vec2 mc = (rotation * normalizeMat * vec3(textureCoordinate, 1.0)).xy;
        float m = texture(maskTexture, mc).r;
        vec4 result;
        if (maskColor == vec3(0.0)) {
            if (1.0 - m <= 0.3) {
                result = vec4(0.0);
            } else {
                float a = smoothstep(0.3, 1.0, 1.0 - m);
                result = a <= 1e-8 ? vec4(0.0) : vec4(color.rgb - (1.0 - a) * originColor, 1.0 - m);
            }
        } else {
            // Highlight: the mask colour mixed in at half the mask's strength.
            result = vec4(mix(color.rgb, maskColor, 0.5 * m), 1.0);
        }
        fragColor = result * alpha;
    });

}  // namespace chromakey
