/*
 * Measures and draws text with every digit in a cell of equal width, so a changing number keeps
 * its width while its digit count stays the same. Text is split into digit and other runs;
 * measuring and drawing advance by the same rules and must stay in step.
 */
#include "kit/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace nuvora::TabularDigits {

namespace {

// Only ASCII digits count; those of other scripts are laid out as ordinary text.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Calls `run` for each stretch of digits or of other characters, in order.
template<typename Run>
void runs(const QString &text, Run run)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text.at(end)) == digits)
            ++end;
        run(QStringView(text).mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

qreal cellWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    // The widest digit sets the cell, so none overflows its advance.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

qreal width(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal cell = cellWidth(font);
    qreal total = 0;
    runs(text, [&](QStringView run, bool digits) {
        // With a cell of 8, "12:30" measures 32 plus the colon's own advance.
        total += digits ? cell * qreal(run.size()) : metrics.horizontalAdvance(run.toString());
    });
    return total;
}

void draw(QPainter &painter, const QPointF &origin, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    const qreal cell = cellWidth(painter.font());
    qreal x = origin.x();
    runs(text, [&](QStringView run, bool digits) {
        if (!digits) {
            painter.drawText(QPointF(x, origin.y()), run.toString());
            x += metrics.horizontalAdvance(run.toString());
            return;
        }
        for (const QChar digit : run) {
            const qreal advance = metrics.horizontalAdvance(digit);
            // Centres a narrow digit: an advance of 6 in a cell of 8 shifts it by 1.
            painter.drawText(QPointF(x + (cell - advance) / 2, origin.y()), QString(digit));
            x += cell;
        }
    });
}

} // namespace nuvora::TabularDigits
