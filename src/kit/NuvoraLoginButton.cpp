#include "kit/NuvoraLoginButton.h"

#include "kit/KitFont.h"

namespace nuvora {

NuvoraLoginButton::NuvoraLoginButton(const QString &text, QWidget *parent)
    : NuvoraPlainButton(11, NuvoraControlTone::inset, parent)
{
    setText(text);
    setFont(KitFont::font(12, KitFont::medium));
    setContentsMargins(16, 0, 16, 0);
    setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedSize(112, 36);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NuvoraLoginButton::sizeHint() const { return {112, 36}; }

QSize NuvoraLoginButton::minimumSizeHint() const { return {112, 36}; }

} // namespace nuvora

#include "moc_NuvoraLoginButton.cpp"
