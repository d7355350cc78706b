#pragma once

#include "kit/GlyphView.h"
#include "settings/TransferDuotoneIcon.h"

namespace nuvora {

// A transfer glyph beside text: `kind` in a square of `size` points, in the enclosing
// kit control's foreground, or the palette's ink outside any control.
class TransferGlyphView final : public GlyphView {
    Q_OBJECT
public:
    TransferGlyphView(TransferIconKind kind, qreal size, QWidget *parent = nullptr);

    TransferIconKind kind() const { return m_kind; }
    void setKind(TransferIconKind kind);

private:
    TransferIconKind m_kind;
};

} // namespace nuvora
