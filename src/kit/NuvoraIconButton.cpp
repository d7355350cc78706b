#include "kit/NuvoraIconButton.h"

namespace nuvora {

NuvoraIconButton::NuvoraIconButton(Glyph glyph, const QSizeF &glyphSize, QWidget *parent)
    : NuvoraPlainButton(10, NuvoraControlTone::inset, parent)
{
    setGlyph(std::move(glyph), glyphSize);
    setFixedSize(30, 30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NuvoraIconButton::sizeHint() const { return {30, 30}; }

QSize NuvoraIconButton::minimumSizeHint() const { return {30, 30}; }

} // namespace nuvora

#include "moc_NuvoraIconButton.cpp"
