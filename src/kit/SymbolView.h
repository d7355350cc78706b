#pragma once

#include "kit/GlyphView.h"
#include "kit/SymbolIcon.h"

namespace nuvora {

// A symbol beside text: `symbol` at the size and weight of text of `pointSize`, in a
// level of the ambient foreground (or a palette colour of its own), optionally turned
// about its centre.
class SymbolView : public GlyphView {
    Q_OBJECT
public:
    SymbolView(Symbol symbol, qreal pointSize, QFont::Weight weight = QFont::Normal,
              ForegroundStyle style = ForegroundStyle::primary, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    void setSymbol(Symbol symbol);

    qreal rotation() const { return m_rotation; }
    // Degrees, clockwise on screen.
    void setRotation(qreal degrees);

private:
    void paintSymbol(QPainter &painter, const QRectF &box, const QColor &color) const;

    Symbol m_symbol;
    QFont::Weight m_weight;
    qreal m_rotation = 0;
};

} // namespace nuvora
