#pragma once

#include "kit/ForegroundColor.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace nuvora {

// A decorative glyph as a child widget of fixed size, for glyphs that sit in a layout
// beside text: symbols, the transfer glyphs. It paints one glyph function into its
// centred box, antialiased, in its foreground (the ambient one unless it is given a
// colour of its own), resolved while painting so that it follows the scheme and the
// control around it by itself. It takes no focus, lets the pointer through and
// carries no accessible name: the control or text beside it says what it means.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRectF &box, const QColor &)>;

    GlyphView(const QSizeF &box, Painter painter, ForegroundColor color = {}, QWidget *parent = nullptr);

    const ForegroundColor &foreground() const { return m_color; }
    void setForeground(const ForegroundColor &color);
    // The colour the glyph is drawn in now.
    QColor color() const;

protected:
    // Paints another glyph from now on.
    void setPainter(Painter painter);

    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSizeF m_box;
    Painter m_painter;
    ForegroundColor m_color;
};

} // namespace nuvora
