#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace nuvora {

// Text at a pixel size with a fraction (the reset header's). Qt only matches
// whole pixel sizes, so the text is laid out in the kit font at four times the size
// and measured and drawn scaled back by four: sizes in quarter pixels are exact.
// Plain text only, one line.
class FractionalFont {
public:
    FractionalFont(qreal pixelSize, int weight = QFont::Normal);

    qreal pixelSize() const { return m_pixelSize; }
    qreal horizontalAdvance(const QString &text) const;
    qreal ascent() const;
    qreal descent() const;
    qreal height() const;
    QString elidedText(const QString &text, Qt::TextElideMode mode, qreal width) const;

    // `flags` as QPainter::drawText takes them (alignment, Qt::TextSingleLine); the
    // painter's pen colours the text.
    void drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text) const;
    // `origin` is the left end of the baseline.
    void drawText(QPainter &painter, const QPointF &origin, const QString &text) const;

private:
    qreal m_pixelSize;
    QFont m_large;
};

} // namespace nuvora
