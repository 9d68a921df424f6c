#include "utils/QMAUtils.h"

#include <algorithm>
#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace pellux {

namespace {
constexpr double kToDegrees = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

void splitColor(uint32_t word, uint8_t out[3])
{
    out[0] = uint8_t(word >> 16), out[1] = uint8_t(word >> 8), out[2] = uint8_t(word);
}
uint32_t joinColor(const uint8_t in[3]) { return uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]); }
uint8_t percentToByte(int32_t percent) { return uint8_t(percent * 255 / 100); }
int32_t byteToPercent(uint8_t byte) { return int32_t(byte) * 100 / 255; }
float toDegrees(float radians) { return float(double(radians) * kToDegrees); }
float toRadians(float degrees) { return float(double(degrees) * kPi / 180.0); }

void setCorners(QMABoundings& b, const float c[8])
{
    Vec3* points[4] = {&b.leftTop, &b.leftBot, &b.rightTop, &b.rightBot};
    for (int i = 0; i < 4; ++i) {
        points[i]->x = c[2 * i];
        points[i]->y = c[2 * i + 1];
    }
}
}  // namespace

void QMAUtils::GetSubttPropFromComponent(const QMASubttAsset* c, qma_rnd::qmaSubttProp* p)
{
    if (!c || !p)
        return;
    p->sFontName = c->sFontName;
    p->sFontPath = c->sFontPath;
    p->fFontBaseSize = c->fFontBaseSize;
    p->positionX = c->position.x;
    p->positionY = c->position.y;
    p->scale = c->scale.x;
    p->rotation = toDegrees(c->rotation.z);
    splitColor(c->uFontColor, p->fontColor);
    p->alpha = c->alpha;
    p->bBold = c->bBold, p->bUnderline = c->bUnderline, p->bItalic = c->bItalic, p->bBorder = c->bBorder;
    p->nBorderW = c->nBorderW;
    splitColor(c->uBorderColor, p->borderColor);
    p->bBox = c->bBox;
    splitColor(c->uBoxColor, p->boxColor);
    p->boxAlpha = percentToByte(c->nBoxAlpha);
    p->bShadow = c->bShadow;
    splitColor(c->uShadowColor, p->shadowColor);
    p->shadowAlpha = percentToByte(c->nShadowAlpha);
    p->nShadowBlur = c->nShadowBlur, p->nShadowDistance = c->nShadowDistance, p->nShadowRotate = c->nShadowRotate;
    p->nCodeSpacing = c->nCodeSpacing, p->nLineSpacing = c->nLineSpacing, p->nAlign = c->nAlign;
    p->nPosterMode = c->nPosterMode;
    p->sSubResourcePath = c->sSubResourcePath, p->sAnimResourcePath = c->sAnimResourcePath;
    p->sInAnimResourcePath = c->sInAnimResourcePath, p->sOutAnimResourcePath = c->sOutAnimResourcePath;
    p->llAnimDuration = c->llAnimDuration, p->llInAnimDuration = c->llInAnimDuration;
    p->llOutAnimDuration = c->llOutAnimDuration;
    const size_t runs = std::min(c->children.size(), p->children.size());
    for (size_t j = 0; j < runs; ++j) {
        if (!p->children[j])
            continue;
        p->children[j]->sText = c->children[j].sText;
        splitColor(c->children[j].uFontColor, p->children[j]->fontColor);
    }
}

void QMAUtils::SetSubttPropToComponent(QMASubttAsset* c, const qma_rnd::qmaSubttProp* p)
{
    if (!c || !p)
        return;
    c->sFontName = p->sFontName;
    c->sFontPath = p->sFontPath;
    c->fFontBaseSize = p->fFontBaseSize;
    c->position.x = p->positionX;
    c->position.y = p->positionY;
    c->scale.x = c->scale.y = p->scale;
    c->rotation.z = toRadians(p->rotation);
    c->uFontColor = joinColor(p->fontColor);
    c->alpha = p->alpha;
    c->bBold = p->bBold, c->bUnderline = p->bUnderline, c->bItalic = p->bItalic, c->bBorder = p->bBorder;
    c->nBorderW = p->nBorderW;
    c->uBorderColor = joinColor(p->borderColor);
    c->bBox = p->bBox;
    c->uBoxColor = joinColor(p->boxColor);
    c->nBoxAlpha = byteToPercent(p->boxAlpha);
    c->bShadow = p->bShadow;
    c->uShadowColor = joinColor(p->shadowColor);
    c->nShadowAlpha = byteToPercent(p->shadowAlpha);
    c->nShadowBlur = p->nShadowBlur, c->nShadowDistance = p->nShadowDistance, c->nShadowRotate = p->nShadowRotate;
    c->nCodeSpacing = p->nCodeSpacing, c->nLineSpacing = p->nLineSpacing, c->nAlign = p->nAlign;
    c->nPosterMode = p->nPosterMode;
    c->sSubResourcePath = p->sSubResourcePath, c->sAnimResourcePath = p->sAnimResourcePath;
    c->sInAnimResourcePath = p->sInAnimResourcePath, c->sOutAnimResourcePath = p->sOutAnimResourcePath;
    c->llAnimDuration = p->llAnimDuration, c->llInAnimDuration = p->llInAnimDuration;
    c->llOutAnimDuration = p->llOutAnimDuration;
    setCorners(c->boundings, p->corners);
    c->children.resize(p->children.size());
    for (size_t i = 0; i < p->children.size(); ++i) {
        if (!p->children[i])
            continue;
        c->children[i].sText = p->children[i]->sText;
        SetSubttPropToComponent(&c->children[i], p->children[i].get());
    }
}

void QMAUtils::GetColorPropFromComponent(const QMAColorAsset* c, qma_rnd::qmaColorProp* p)
{
    if (!c || !p)
        return;
    p->nColorTemp = c->nColorTemp, p->nColorHue = c->nColorHue, p->nBrightness = c->nBrightness;
    p->nContrast = c->nContrast, p->nHighlight = c->nHighlight, p->nShadow = c->nShadow;
    p->nSaturation = c->nSaturation, p->nSharpness = c->nSharpness, p->nVignette = c->nVignette;
}

void QMAUtils::SetColorPropToComponent(QMAColorAsset* c, const qma_rnd::qmaColorProp* p)
{
    if (!c || !p)
        return;
    c->nColorTemp = p->nColorTemp, c->nColorHue = p->nColorHue, c->nBrightness = p->nBrightness;
    c->nContrast = p->nContrast, c->nHighlight = p->nHighlight, c->nShadow = p->nShadow;
    c->nSaturation = p->nSaturation, c->nSharpness = p->nSharpness, c->nVignette = p->nVignette;
}

void QMAUtils::GetImagePropFromComponent(const QMAImageAsset* c, qma_rnd::qmaImageProp* p)
{
    if (!c || !p)
        return;
    p->packageSrc = c->packageSrc;
    p->rotation = toDegrees(c->rotation.z);
    p->positionX = c->position.x, p->positionY = c->position.y;
    p->scaleX = c->scale.x, p->scaleY = c->scale.y;
    p->bVFlip = c->bVFlip, p->bHFlip = c->bHFlip;
    p->fIntensity = c->fIntensity;
}

void QMAUtils::SetImagePropToComponent(QMAImageAsset* c, const qma_rnd::qmaImageProp* p)
{
    if (!c || !p)
        return;
    c->packageSrc = p->packageSrc;
    c->rotation.z = toRadians(p->rotation);
    c->rotation.w = 1.0f;
    c->position.x = p->positionX, c->position.y = p->positionY;
    c->scale.x = p->scaleX, c->scale.y = p->scaleY;
    c->bVFlip = p->bVFlip, c->bHFlip = p->bHFlip;
    setCorners(c->boundings, p->corners);
    c->fIntensity = p->fIntensity;
}

void QMAUtils::GetEffectPropFromComponent(const QMAEffectAsset* c, qma_rnd::qmaEffectProp* p)
{
    if (!c || !p)
        return;
    p->fIntensity = c->fIntensity;
    p->packageSrc = c->packageSrc;
    p->sName = c->updateExprParam.sName;
    p->sType = c->updateExprParam.sType;
    p->sValue = c->updateExprParam.sValue;
    p->fValue = c->updateExprParam.fValue;
}

void QMAUtils::SetEffectPropToComponent(QMAEffectAsset* c, const qma_rnd::qmaEffectProp* p)
{
    if (!c || !p)
        return;
    c->fIntensity = p->fIntensity;
    c->packageSrc = p->packageSrc;
    c->vecEffectExprValues.resize(p->vecEffectExprValues.size());
    for (size_t i = 0; i < p->vecEffectExprValues.size(); ++i) {
        const auto& from = p->vecEffectExprValues[i];
        auto& to = c->vecEffectExprValues[i];
        to.sName = from.sName, to.sType = from.sType, to.fValue = from.fValue, to.sValue = from.sValue;
        to.fMinValue = from.fMinValue, to.fMaxValue = from.fMaxValue;
    }
    c->vecEffectExprTranslations.resize(p->vecEffectExprTranslations.size());
    for (size_t i = 0; i < p->vecEffectExprTranslations.size(); ++i) {
        const auto& from = p->vecEffectExprTranslations[i];
        auto& to = c->vecEffectExprTranslations[i];
        to.sOriginalText = from.sOriginalText, to.sTargetLanguage = from.sTargetLanguage;
        to.sDefaultText = from.sDefaultText, to.sTargetText = from.sTargetText;
    }
}

void QMAUtils::GetSwitchPropFromComponent(const QMASwitchAsset* c, qma_rnd::qmaSwitchProp* p)
{
    if (!c || !p)
        return;
    p->isOverlay = c->isOverlay;
    p->packageSrc = c->packageSrc;
}

void QMAUtils::SetSwitchPropToComponent(QMASwitchAsset* c, const qma_rnd::qmaSwitchProp* p)
{
    if (!c || !p)
        return;
    c->isOverlay = p->isOverlay;
    c->packageSrc = p->packageSrc;
}

void QMAUtils::DecomposeMatrix(const float m[16], float translation[3], float scale[3], float rotation[3])
{
    glm::mat4 matrix = glm::make_mat4(m);
    glm::vec3 s, t, skew;
    glm::quat q;
    glm::vec4 perspective;
    if (!glm::decompose(matrix, s, q, t, skew, perspective))
        return;
    for (int i = 0; i < 3; ++i) {
        translation[i] = t[i];
        scale[i] = s[i];
    }
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float a = 2 * (y * z - w * x), b = w * w - x * x - y * y + z * z;
    rotation[0] =
        (std::fabs(a) <= 1.1920929e-07f && std::fabs(b) <= 1.1920929e-07f) ? 2 * std::atan2(-x, w) : std::atan2(a, b);
    rotation[1] = std::asin(std::max(-1.0f, std::min(1.0f, -2 * (x * z + w * y))));
    rotation[2] = std::atan2(2 * (x * y - w * z), w * w + x * x - y * y - z * z);
}

}  // namespace pellux
