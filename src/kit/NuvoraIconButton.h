#pragma once

#include "kit/NuvoraPlainButton.h"

namespace nuvora {

// The square glyph button of the settings account rows: a fixed square with rounded
// corners, the inset ink, the glyph centred. Icon-only, so give it an accessible name (and a
// tooltip with the same words).
class NuvoraIconButton : public NuvoraPlainButton {
    Q_OBJECT
public:
    static constexpr qreal defaultGlyphSide = 18;

    explicit NuvoraIconButton(Glyph glyph = {}, const QSizeF &glyphSize = {defaultGlyphSide, defaultGlyphSide},
                              QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace nuvora
