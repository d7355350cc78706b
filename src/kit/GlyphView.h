#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace nuvora {

// A decorative glyph as a child widget of fixed size, for glyphs that sit in a layout
// beside text. It paints one glyph function into its centred box in the colour its
// owner gives, takes no focus, lets the pointer through and carries no accessible
// name: the control or text beside it says what it means.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRectF &box, const QColor &)>;

    GlyphView(const QSizeF &box, Painter painter, const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_box;
    Painter m_painter;
    QColor m_color;
};

} // namespace nuvora
