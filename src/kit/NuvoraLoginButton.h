#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The sign-in button of the settings accounts page: always of one fixed size, rounded,
// the inset ink, its medium text at the leading side of the area inside its side
// padding (elided beyond it).
class NuvoraLoginButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    explicit NuvoraLoginButton(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
