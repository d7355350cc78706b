#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The sign-in button of the settings accounts page: always 112 × 36, radius 11, the
// inset ink, its 12 medium text at the leading side of an 80-wide area 16 from the
// left edge (elided beyond it).
class NuvoraLoginButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    explicit NuvoraLoginButton(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
