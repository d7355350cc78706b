#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The square glyph button of the settings account rows: 30 × 30, radius 10, the
// inset ink, the glyph centred. Icon-only, so give it an accessible name (and a
// tooltip with the same words).
class NuvoraIconButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    explicit NuvoraIconButton(Glyph glyph = {}, const QSizeF &glyphSize = {18, 18}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
