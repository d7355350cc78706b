/*
 * Sets a plain button up at 112 by 36 with medium text in the inset tone. The size hints return
 * the same size as the fixed one, so the text never changes the layout.
 */
#include "kit/NuvoraLoginButton.h"

#include "kit/AppFont.h"
#include "kit/ControlMetrics.h"

namespace nuvora {

namespace {

constexpr QSize fixedSize(112, 36);
constexpr int sidePadding = 16;

} // namespace

NuvoraLoginButton::NuvoraLoginButton(const QString &text, QWidget *parent)
    : NuvoraPlainButton(ControlMetrics::controlRadius, NuvoraControlTone::inset, parent)
{
    setText(text);
    setFont(AppFont::font(ControlMetrics::controlTextPoints, AppFont::medium));
    // Leaves 112 - 16 - 16 = 80 pixels for the text.
    setContentsMargins(sidePadding, 0, sidePadding, 0);
    setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedSize(fixedSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NuvoraLoginButton::sizeHint() const { return fixedSize; }

QSize NuvoraLoginButton::minimumSizeHint() const { return fixedSize; }

} // namespace nuvora

#include "moc_NuvoraLoginButton.cpp"
