#pragma once

#include "kit/ForegroundColor.h"
#include "kit/SymbolIcon.h"

#include <QWidget>

namespace nuvora {

// A symbol beside text, as a child widget: `symbol` at the size and weight of text
// of `pointSize`, in a level of the ambient foreground (or a palette colour of its
// own), optionally turned about its centre. Resolves its colour while painting, so
// it follows the scheme and the control around it by itself. Decorative, like
// GlyphView: fixed size, no focus, no clicks, no accessible name.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(Symbol symbol, qreal pointSize, QFont::Weight weight = QFont::Normal,
              ForegroundStyle style = ForegroundStyle::primary, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    void setSymbol(Symbol symbol);
    const ForegroundColor &foreground() const { return m_color; }
    void setForeground(const ForegroundColor &color);
    // The colour the symbol is drawn in now.
    QColor color() const;

    qreal rotation() const { return m_rotation; }
    // Degrees, clockwise on screen.
    void setRotation(qreal degrees);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Symbol m_symbol;
    qreal m_side;
    QFont::Weight m_weight;
    ForegroundColor m_color;
    qreal m_rotation = 0;
};

} // namespace nuvora
