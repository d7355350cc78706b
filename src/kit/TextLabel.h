#pragma once

#include "kit/ForegroundColor.h"

#include <QLabel>

class QPainter;

namespace nuvora {

// A line or block of plain text in the kit font: drawn in a level of the ambient
// foreground (or a palette colour of its own), wrapping at word boundaries (or
// anywhere in a word too long for the line), with extra space between lines, and
// never read as markup, whatever it holds. Line feeds start new lines.
//
// A QLabel underneath, so screen readers read it as static text; QLabel's alignment
// and word-wrap properties apply (wrapping is on by default, alignment top-left).
// Without wrapping, a line too long for the width is elided (at its end unless told
// otherwise). It takes no
// clicks, so a label inside a button lets them through to the button; clear
// Qt::WA_TransparentForMouseEvents to give it a tooltip.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString &text, qreal pixelSize, int weight = QFont::Normal, QWidget *parent = nullptr);

    const ForegroundColor &foreground() const { return m_color; }
    // A level of the ambient foreground (primary by default) or a colour of its own.
    void setForeground(const ForegroundColor &color);
    // The colour the text is drawn in now.
    QColor textColor() const;

    // Extra space between two lines, in points.
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);

    // Where a line too long for the width loses its characters when not wrapping.
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    void setElideMode(Qt::TextElideMode mode);
    // The text as drawn at the current width: lines elided when not wrapping.
    QString displayedText() const;

    // The width of the longest line, unwrapped.
    qreal naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Lays the text out `width` wide with its top at `origin`; paints it when a
    // painter is given. Returns the height taken and, in `widest`, the widest line.
    qreal layOut(qreal width, QPainter *painter = nullptr, QPointF origin = {}, qreal *widest = nullptr) const;

    ForegroundColor m_color;
    qreal m_lineSpacing = 0;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

} // namespace nuvora
