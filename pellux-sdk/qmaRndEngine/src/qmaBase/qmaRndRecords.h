// Records exchanged between the SDK's engine-item system and the package
// render engine: the per-frame render data and the property record of each
// item kind. The caller owns both and keeps them as long as the item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qma_rnd {

struct RECTF {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Per-frame render data (zeroed when made; the caller fills what it knows).
struct qmaRndData {
    int32_t nPixFmt = 0;
    int32_t nWidth = 0;   // target width in pixels
    int32_t nHeight = 0;  // target height in pixels
    int32_t nFlipX = 0;
    int32_t nFlipY = 0;          // the output frame buffer's flag
    int64_t llTime = 0;          // time inside the item, ms
    int64_t llDuration = 0;      // read by sticker and caption renders
    int64_t llItemDuration = 0;  // the item's period, ms
    RECTF rcDst;                 // all zero: the whole target
    RECTF rcSrc;                 // (0, 0, 1, 1) from the SDK
    int32_t nViewLeft = 0, nViewTop = 0, nViewWidth = 0, nViewHeight = 0;
    int32_t reserved0 = 0;
    int32_t nColorRange = 0, nColorPrimaries = 0, nColorTrc = 0, nColorSpace = 0;
    uint32_t uOutTexture = 0;   // receives the result
    uint32_t uInTexture = 0;    // the input frame
    uint32_t uInTexture2 = 0;   // a further input (transitions)
    uint32_t uFramebuffer = 0;  // the renderer draws through it
    void* pHwFrames = nullptr;
    int32_t reserved1 = 0;
    int32_t nFrameAttr = 0;
};

// Colour correction: nine percentages, 0 = no change.
struct qmaColorProp {
    int32_t nColorTemp = 0, nColorHue = 0, nBrightness = 0, nContrast = 0, nHighlight = 0, nShadow = 0, nSaturation = 0,
            nSharpness = 0, nVignette = 0;
};

struct qmaImageProp {
    int32_t nTime = 0;      // ms
    int32_t nDuration = 0;  // ms
    std::string packageSrc;
    float rotation = 0;  // degrees
    float positionX = 0, positionY = 0;
    float scaleX = 0, scaleY = 0;
    bool bVFlip = false, bHFlip = false;
    float corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // left-top, left-bottom, right-top, right-bottom (x, y)
    float fIntensity = 0;
};

struct qmaEffectExprValue {
    std::string sName, sType, sValue;
    float fValue = 0, fMinValue = 0, fMaxValue = 0;
};

struct qmaEffectExprTranslation {
    std::string sOriginalText, sTargetLanguage, sDefaultText, sTargetText;
};

struct qmaEffectProp {
    int32_t nTime = 0;
    int32_t nDuration = 0;
    float fIntensity = 0;
    std::string packageSrc;
    std::string sName, sType, sValue;
    float fValue = 0;
    std::vector<qmaEffectExprValue> vecEffectExprValues;
    std::vector<qmaEffectExprTranslation> vecEffectExprTranslations;
};

struct qmaSwitchProp {
    int32_t nTime = 0;
    int32_t nDuration = 0;
    bool isOverlay = false;
    std::string packageSrc;
};

struct qmaSubttProp {
    int32_t state = 0;
    std::string packageSrc;
    std::string sText;
    std::string sFontName;
    std::string sFontPath;
    float fFontBaseSize = 0;
    float positionX = 0, positionY = 0;
    float scale = 1.0f;
    float rotation = 0;  // degrees
    uint8_t fontColor[3] = {0, 0, 0};
    int32_t alpha = 255;
    bool bBold = false, bUnderline = false, bItalic = false, bBorder = false;
    int32_t nBorderW = 0;
    uint8_t borderColor[3] = {0, 0, 0};
    bool bBox = false;
    uint8_t boxColor[3] = {0, 0, 0};
    uint8_t boxAlpha = 0;
    bool bShadow = false;
    uint8_t shadowColor[3] = {0, 0, 0};
    uint8_t shadowAlpha = 0;
    int32_t nShadowBlur = 0, nShadowDistance = 0, nShadowRotate = 0;
    int32_t nCodeSpacing = 0, nLineSpacing = 0, nAlign = 0, nPosterMode = 0;
    std::string sSubResourcePath, sAnimResourcePath, sInAnimResourcePath, sOutAnimResourcePath;
    int64_t llAnimDuration = 0, llInAnimDuration = 0, llOutAnimDuration = 0;
    float corners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int64_t llTime = 0;      // set to 0 before each frame
    int64_t llDuration = 0;  // the clip duration, ms
    std::vector<std::shared_ptr<qmaSubttProp>> children;
    bool rendered = false;
};

}  // namespace qma_rnd
