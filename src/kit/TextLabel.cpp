/*
 * Lays out and paints plain text with QTextLayout instead of leaving it to QLabel's own painting.
 * One pass, layOut(), serves both measuring and drawing: the size hints and heightForWidth() run
 * it without a painter, while paintEvent() runs it once for the height, then again with a painter.
 * Both uses share line breaks and spacing, so the space asked for matches what is drawn. Text,
 * font, wrapping and alignment stay in QLabel's properties and are read afresh on each pass.
 */
#include "kit/TextLabel.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace nuvora {

TextLabel::TextLabel(const QString &text, qreal pixelSize, int weight, QWidget *parent) : QLabel(parent)
{
    // Texts from outside pass through here: never guess markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(AppFont::font(pixelSize, weight));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TextLabel::setForeground(const ForegroundColor &color)
{
    m_color = color;
    update();
}

QColor TextLabel::textColor() const { return m_color.resolve(this); }

void TextLabel::setLineSpacing(qreal spacing)
{
    // A negative spacing counts as 0. The text's height depends on this value, so layouts must ask
    // for the size again, not just repaint.
    m_lineSpacing = std::max(spacing, 0.0);
    updateGeometry();
    update();
}

void TextLabel::setElideMode(Qt::TextElideMode mode)
{
    // Eliding never changes the number of lines, so a repaint is enough here.
    m_elideMode = mode;
    update();
}

QString TextLabel::displayedText() const
{
    if (wordWrap())
        return text();
    const QFontMetricsF metrics(font());
    const qreal width = contentsRect().width();
    QStringList lines = text().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, m_elideMode, width);
    return lines.join(QLatin1Char('\n'));
}

qreal TextLabel::layOut(qreal width, QPainter *painter, QPointF origin, qreal *widest) const
{
    const QFont font = this->font();
    const QFontMetricsF metrics(font);
    QTextOption option;
    // Only the horizontal alignment goes to the layout; paintEvent() applies the vertical part by
    // moving the origin.
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
    option.setTextDirection(layoutDirection());

    qreal y = 0;
    qreal lineWidest = 0;
    bool first = true;
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(wordWrap() ? paragraph : metrics.elidedText(paragraph, m_elideMode, width), font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (!first)
                y += m_lineSpacing;
            first = false;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            lineWidest = std::max(lineWidest, line.naturalTextWidth());
        }
        layout.endLayout();
        // Drawn inside the loop because the layout lives for one paragraph only.
        if (painter)
            layout.draw(painter, origin);
    }
    if (widest)
        *widest = lineWidest;
    return y;
}

qreal TextLabel::naturalWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString &paragraph : text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return widest;
}

// A natural width of 80.7 gives ceil(81.2) = 82; the height is then measured at 82, and the
// margins are added last.
QSize TextLabel::sizeHint() const
{
    // Half a pixel of slack, so that rounding never wraps a line measured to fit.
    const qreal width = std::ceil(naturalWidth() + 0.5);
    const QMargins margins = contentsMargins();
    return QSize(int(width) + margins.left() + margins.right(),
                 int(std::ceil(layOut(width))) + margins.top() + margins.bottom());
}

QSize TextLabel::minimumSizeHint() const
{
    // Without wrapping the width may shrink to 0, since eliding deals with what does not fit, but
    // the height must still hold every line.
    const QSize natural = sizeHint();
    if (!wordWrap())
        return QSize(0, natural.height());
    // As narrow as the widest word, as tall as the unwrapped text: layouts take the
    // real height from heightForWidth, and a minimum as tall as the narrowest
    // wrapping would inflate every size hint that includes it.
    qreal widest = 0;
    layOut(1, nullptr, {}, &widest);
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(widest)) + margins.left() + margins.right();
    return QSize(std::min(width, natural.width()), natural.height());
}

bool TextLabel::hasHeightForWidth() const { return wordWrap(); }

int TextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Margins wider than the widget would leave nothing or less, so the text is measured at 1 or
    // more: width 10 with margins of 6 and 6 gives 1, not -2.
    const qreal inner = std::max(1, width - margins.left() - margins.right());
    return int(std::ceil(layOut(inner))) + margins.top() + margins.bottom();
}

void TextLabel::paintEvent(QPaintEvent *)
{
    const QRectF area = contentsRect();
    // Measured first because centring and bottom alignment need the height: in an area 40 high,
    // text 24 high starts 8 down when centred and 16 down at the bottom. Taller text gets a
    // negative offset and starts above the area.
    const qreal height = layOut(area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    QPainter painter(this);
    painter.setPen(textColor());
    layOut(area.width(), &painter, QPointF(area.left(), top));
}

bool TextLabel::event(QEvent *event)
{
    // The colour is resolved again at each paint, so repainting is enough to pick up the change.
    if (event->type() == ControlContext::changeEvent())
        update();
    return QLabel::event(event);
}

} // namespace nuvora

#include "moc_TextLabel.cpp"
