#include "kit/ShadowStyle.h"

#include <algorithm>
#include <cmath>

namespace nuvora {

QMarginsF ShadowStyle::extent() const
{
    // Three standard deviations hold all but a trace of the blur.
    const qreal reach = std::ceil(1.5 * std::max(blur, 0.0));
    return {std::max(0.0, reach - offset.x()), std::max(0.0, reach - offset.y()), std::max(0.0, reach + offset.x()),
            std::max(0.0, reach + offset.y())};
}

} // namespace nuvora
