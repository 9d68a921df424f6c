#include "components/QMAComponents.h"

namespace pellux {

#define PELLUX_QMA_IMPL(T)                                                                                             \
    void T::update(const Json& j)                                                                                      \
    {                                                                                                                  \
        Component::update(j);                                                                                          \
        readFields(j, *this);                                                                                          \
    }                                                                                                                  \
    void from_json(const Json& j, T& c) { c.update(j); }                                                               \
    void to_json(Json& j, const T& c)                                                                                  \
    {                                                                                                                  \
        to_json(j, static_cast<const Component&>(c));                                                                  \
        writeFields(j, c);                                                                                             \
    }

PELLUX_QMA_IMPL(QMABoundings)
PELLUX_QMA_IMPL(QMASubttAsset)
PELLUX_QMA_IMPL(QMAColorAsset)
PELLUX_QMA_IMPL(QMAImageAsset)
PELLUX_QMA_IMPL(QMAEffectUpdateExprParam)
PELLUX_QMA_IMPL(QMAEffectExprValue)
PELLUX_QMA_IMPL(QMAEffectExprTranslation)
PELLUX_QMA_IMPL(QMAEffectAsset)
PELLUX_QMA_IMPL(QMASwitchAsset)

}  // namespace pellux
