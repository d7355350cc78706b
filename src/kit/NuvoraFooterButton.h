#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The full-width buttons of the menu panel's footer: as wide as the layout offers,
// of a least height, rounded, the footer ink, padded on each side, its glyph and
// medium text centred.
class NuvoraFooterButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    explicit NuvoraFooterButton(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
