/*
 * Sets the shared plain button up as a text button that keeps its natural size, its tone picked by
 * a single primary flag.
 */
#include "kit/NuvoraButton.h"

#include "kit/AppFont.h"
#include "kit/ControlMetrics.h"

namespace nuvora {

namespace {

constexpr int leastHeight = 38;
constexpr int sidePadding = 16;

} // namespace

NuvoraButton::NuvoraButton(const QString &text, bool primary, QWidget *parent)
    : NuvoraPlainButton(ControlMetrics::controlRadius, primary ? NuvoraControlTone::primary : NuvoraControlTone::surface, parent)
{
    setText(text);
    setFont(AppFont::font(ControlMetrics::controlTextPoints, AppFont::medium));
    setContentsMargins(sidePadding, 0, sidePadding, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NuvoraButton::setPrimary(bool primary)
{
    setTone(primary ? NuvoraControlTone::primary : NuvoraControlTone::surface);
}

// Only the height is raised: a base hint of 60 x 30 becomes 60 x 38, while 60 x 44 stays as it is.
QSize NuvoraButton::sizeHint() const { return NuvoraPlainButton::sizeHint().expandedTo(QSize(0, leastHeight)); }

QSize NuvoraButton::minimumSizeHint() const { return sizeHint(); }

} // namespace nuvora

#include "moc_NuvoraButton.cpp"
