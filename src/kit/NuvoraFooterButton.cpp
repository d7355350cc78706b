/*
 * Sets the shared plain button up to take the width its layout offers, at a height of its own.
 */
#include "kit/NuvoraFooterButton.h"

#include "kit/AppFont.h"
#include "kit/ControlMetrics.h"

namespace nuvora {

namespace {

constexpr int leastHeight = 42;
constexpr int sidePadding = 8;
constexpr qreal cornerRadius = 12;

} // namespace

NuvoraFooterButton::NuvoraFooterButton(const QString &text, QWidget *parent)
    : NuvoraPlainButton(cornerRadius, NuvoraControlTone::footer, parent)
{
    setText(text);
    setFont(AppFont::font(ControlMetrics::controlTextPoints, AppFont::medium));
    setContentsMargins(sidePadding, 0, sidePadding, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A base hint of 90 x 30 becomes 90 x 42; a taller one stays.
QSize NuvoraFooterButton::sizeHint() const { return NuvoraPlainButton::sizeHint().expandedTo(QSize(0, leastHeight)); }

// Without a least width, the layout may make the button narrower than its text.
QSize NuvoraFooterButton::minimumSizeHint() const { return {0, leastHeight}; }

} // namespace nuvora

#include "moc_NuvoraFooterButton.cpp"
