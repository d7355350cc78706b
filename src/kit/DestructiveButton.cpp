#include "kit/DestructiveButton.h"

#include "kit/SystemColor.h"

namespace nuvora {

DestructiveButton::DestructiveButton(const QString &text, QWidget *parent) : NuvoraButton(text, false, parent)
{
    setTone(NuvoraControlTone::inset);
}

QColor DestructiveButton::labelColor() const
{
    const NuvoraInk look = ink();
    // Against the fill it sits on, as every label of the ink resolves.
    return isEnabled() ? SystemColor::red(look.labelScheme) : look.foreground;
}

void DestructiveButton::paintContent(QPainter &painter, const QRectF &area, const QColor &) const
{
    NuvoraButton::paintContent(painter, area, labelColor());
}

} // namespace nuvora

#include "moc_DestructiveButton.cpp"
