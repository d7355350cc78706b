/*
 * Sets a plain button up as a 30 by 30 square with corner radius 10 in the inset tone and hands it
 * the glyph. Both size hints repeat the side, so layouts agree with the fixed size.
 */
#include "kit/NuvoraIconButton.h"

namespace nuvora {

namespace {

constexpr int side = 30;
constexpr qreal cornerRadius = 10;

} // namespace

NuvoraIconButton::NuvoraIconButton(Glyph glyph, const QSizeF &glyphSize, QWidget *parent)
    : NuvoraPlainButton(cornerRadius, NuvoraControlTone::inset, parent)
{
    setGlyph(std::move(glyph), glyphSize);
    setFixedSize(side, side);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NuvoraIconButton::sizeHint() const { return {side, side}; }

QSize NuvoraIconButton::minimumSizeHint() const { return {side, side}; }

} // namespace nuvora

#include "moc_NuvoraIconButton.cpp"
