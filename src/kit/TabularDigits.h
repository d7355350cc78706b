#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// Tabular figures: every digit in a cell of one width (the widest digit of the
// font), so changing numbers do not shift their neighbours. Qt 6.4 cannot switch a
// font's own tabular figures on; the digits are placed one by one instead. Other
// characters keep their natural advance.
namespace nuvora::TabularDigits {

// The width of one digit cell in `font`.
qreal cellWidth(const QFont &font);
// The width `text` takes when drawn by draw().
qreal width(const QString &text, const QFont &font);
// Draws `text` in the painter's font and pen, its baseline starting at `origin`.
void draw(QPainter &painter, const QPointF &origin, const QString &text);

} // namespace nuvora::TabularDigits
