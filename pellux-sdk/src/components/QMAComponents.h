// Components of the engine's items that the SDK renders: captions, colour
// correction, images and stickers, effect packages and transitions, with the
// nested records they carry, and the event announcing a component update.
//
// Colour words ("uFontColor" and the like) are 0x00RRGGBB. Every record reads
// and writes the common component keys first, then its own in table order.
#pragma once

#include "components/Component.h"
#include "entityx/Entity.h"

namespace pellux {

// Corner points of an item on the canvas, x right and y up.
class QMABoundings : public Component {
public:
    std::string type() const override { return "QMABoundings"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("leftTop", leftTop);
        f("leftBot", leftBot);
        f("rightTop", rightTop);
        f("rightBot", rightBot);
    }
    Vec3 leftTop{-1, 1, 0};
    Vec3 leftBot{-1, -1, 0};
    Vec3 rightTop{1, 1, 0};
    Vec3 rightBot{1, -1, 0};
};

class QMASubttAsset : public Component {
public:
    std::string type() const override { return "QMASubttAsset"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("packageSrc", packageSrc);
        f("sFontName", sFontName);
        f("sFontPath", sFontPath);
        f("sDefaultFontPath", sDefaultFontPath);
        f("fFontBaseSize", fFontBaseSize);
        f("sText", sText);
        f("uFontColor", uFontColor);
        f("alpha", alpha);
        f("bBold", bBold);
        f("bUnderline", bUnderline);
        f("bItalic", bItalic);
        f("bBorder", bBorder);
        f("nBorderW", nBorderW);
        f("uBorderColor", uBorderColor);
        f("bBox", bBox);
        f("uBoxColor", uBoxColor);
        f("nBoxAlpha", nBoxAlpha);
        f("bShadow", bShadow);
        f("uShadowColor", uShadowColor);
        f("nShadowBlur", nShadowBlur);
        f("nShadowDistance", nShadowDistance);
        f("nShadowRotate", nShadowRotate);
        f("nShadowAlpha", nShadowAlpha);
        f("nCodeSpacing", nCodeSpacing);
        f("nLineSpacing", nLineSpacing);
        f("nAlign", nAlign);
        f("nPosterMode", nPosterMode);
        f("sSubResourcePath", sSubResourcePath);
        f("sAnimResourcePath", sAnimResourcePath);
        f("sInAnimResourcePath", sInAnimResourcePath);
        f("sOutAnimResourcePath", sOutAnimResourcePath);
        f("llAnimDuration", llAnimDuration);
        f("llInAnimDuration", llInAnimDuration);
        f("llOutAnimDuration", llOutAnimDuration);
        f("position", position);
        f("rotation", rotation);
        f("scale", scale);
        f("boundings", boundings);
        f("children", children);
    }

    std::string packageSrc, sFontName, sFontPath, sDefaultFontPath;
    float fFontBaseSize = 0;
    std::string sText;
    uint32_t uFontColor = 0xFFFFFF;
    int32_t alpha = 100;
    bool bBold = false, bUnderline = false, bItalic = false, bBorder = false;
    int32_t nBorderW = 0;
    uint32_t uBorderColor = 0xFFFFFF;
    bool bBox = false;
    uint32_t uBoxColor = 0xFFFFFF;
    int32_t nBoxAlpha = 100;
    bool bShadow = false;
    uint32_t uShadowColor = 0xFFFFFF;
    int32_t nShadowBlur = 0, nShadowDistance = 0, nShadowRotate = 0, nShadowAlpha = 100;
    int32_t nCodeSpacing = 0, nLineSpacing = 0, nAlign = 0, nPosterMode = 0;
    std::string sSubResourcePath, sAnimResourcePath, sInAnimResourcePath, sOutAnimResourcePath;
    int64_t llAnimDuration = 0, llInAnimDuration = 0, llOutAnimDuration = 0;
    Vec3 position;
    Vec3 rotation;
    Vec3 scale{1, 1, 1};
    QMABoundings boundings;
    std::vector<QMASubttAsset> children;
    // Set by the engine-item system once the caption's engine item exists.
    bool configured = false;
};

class QMAColorAsset : public Component {
public:
    std::string type() const override { return "QMAColorAsset"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("nColorTemp", nColorTemp);
        f("nColorHue", nColorHue);
        f("nBrightness", nBrightness);
        f("nContrast", nContrast);
        f("nHighlight", nHighlight);
        f("nShadow", nShadow);
        f("nSaturation", nSaturation);
        f("nSharpness", nSharpness);
        f("nVignette", nVignette);
        f("boundings", boundings);
    }
    int32_t nColorTemp = 0, nColorHue = 0, nBrightness = 0, nContrast = 0, nHighlight = 0, nShadow = 0, nSaturation = 0,
            nSharpness = 0, nVignette = 0;
    QMABoundings boundings;
};

class QMAImageAsset : public Component {
public:
    std::string type() const override { return "QMAImageAsset"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("packageSrc", packageSrc);
        f("fIntensity", fIntensity);
        f("position", position);
        f("rotation", rotation);
        f("scale", scale);
        f("bVFlip", bVFlip);
        f("bHFlip", bHFlip);
        f("boundings", boundings);
    }
    std::string packageSrc;
    float fIntensity = 1.0f;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    bool bVFlip = false, bHFlip = false;
    QMABoundings boundings;
};

class QMAEffectUpdateExprParam : public Component {
public:
    std::string type() const override { return "QMAEffectUpdateExprParam"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("sName", sName);
        f("sType", sType);
        f("sValue", sValue);
        f("fValue", fValue);
    }
    std::string sName, sType, sValue;
    float fValue = 0;
};

class QMAEffectExprValue : public Component {
public:
    std::string type() const override { return "QMAEffectExprValue"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("sName", sName);
        f("sType", sType);
        f("sValue", sValue);
        f("fValue", fValue);
        f("fMinValue", fMinValue);
        f("fMaxValue", fMaxValue);
    }
    std::string sName, sType, sValue;
    float fValue = 1.0f, fMinValue = 0.0f, fMaxValue = 1000000.0f;
};

class QMAEffectExprTranslation : public Component {
public:
    std::string type() const override { return "QMAEffectExprTranslation"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("sOriginalText", sOriginalText);
        f("sTargetLanguage", sTargetLanguage);
        f("sDefaultText", sDefaultText);
        f("sTargetText", sTargetText);
    }
    std::string sOriginalText, sTargetLanguage, sDefaultText, sTargetText;
};

class QMAEffectAsset : public Component {
public:
    std::string type() const override { return "QMAEffectAsset"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("packageSrc", packageSrc);
        f("fIntensity", fIntensity);
        f("boundings", boundings);
        f("updateExprParam", updateExprParam);
        f("vecEffectExprValues", vecEffectExprValues);
        f("vecEffectExprTranslations", vecEffectExprTranslations);
    }
    std::string packageSrc;
    float fIntensity = 1.0f;
    QMABoundings boundings;
    QMAEffectUpdateExprParam updateExprParam;
    std::vector<QMAEffectExprValue> vecEffectExprValues;
    std::vector<QMAEffectExprTranslation> vecEffectExprTranslations;
};

class QMASwitchAsset : public Component {
public:
    std::string type() const override { return "QMASwitchAsset"; }
    void update(const Json& j) override;
    template <typename F>
    void fields(F&& f)
    {
        f("packageSrc", packageSrc);
        f("isOverlay", isOverlay);
    }
    std::string packageSrc;
    bool isOverlay = false;
};

#define PELLUX_QMA_JSON(T)                                                                                             \
    void from_json(const Json& j, T& c);                                                                               \
    void to_json(Json& j, const T& c);
PELLUX_QMA_JSON(QMABoundings)
PELLUX_QMA_JSON(QMASubttAsset)
PELLUX_QMA_JSON(QMAColorAsset)
PELLUX_QMA_JSON(QMAImageAsset)
PELLUX_QMA_JSON(QMAEffectUpdateExprParam)
PELLUX_QMA_JSON(QMAEffectExprValue)
PELLUX_QMA_JSON(QMAEffectExprTranslation)
PELLUX_QMA_JSON(QMAEffectAsset)
PELLUX_QMA_JSON(QMASwitchAsset)
#undef PELLUX_QMA_JSON

// Sent by the component update after it changed a component. `entity` names
// the updated entity itself, so receivers need not go back through the
// identifier text (two entities may share one).
struct ComponentUpdatedEvent {
    ComponentUpdatedEvent(std::string idText, std::string typeName, entityx::EntityManager* em,
                          entityx::EventManager* ev, entityx::Entity e = entityx::Entity())
        : entities(em), events(ev), entityIdText(std::move(idText)), componentType(std::move(typeName)), entity(e)
    {}
    std::string type() const { return "ComponentUpdatedEvent"; }

    entityx::EntityManager* entities;
    entityx::EventManager* events;
    std::string entityIdText;
    std::string componentType;
    entityx::Entity entity;
};

}  // namespace pellux
