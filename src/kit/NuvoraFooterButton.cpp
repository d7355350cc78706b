#include "kit/NuvoraFooterButton.h"

#include "kit/KitFont.h"

namespace nuvora {

namespace {

constexpr int leastHeight = 42;

} // namespace

NuvoraFooterButton::NuvoraFooterButton(const QString &text, QWidget *parent)
    : NuvoraPlainButton(12, NuvoraControlTone::footer, parent)
{
    setText(text);
    setFont(KitFont::font(12, KitFont::medium));
    setContentsMargins(8, 0, 8, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NuvoraFooterButton::sizeHint() const { return NuvoraPlainButton::sizeHint().expandedTo(QSize(0, leastHeight)); }

QSize NuvoraFooterButton::minimumSizeHint() const { return {0, leastHeight}; }

} // namespace nuvora

#include "moc_NuvoraFooterButton.cpp"
