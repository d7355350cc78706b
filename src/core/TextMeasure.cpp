#include "core/TextMeasure.h"

#include <QTextBoundaryFinder>

#include <limits>
#include <utility>

namespace nuvora::TextMeasure {

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

namespace {

// Where the first `count` user-perceived characters end, and how many there were
// (fewer than `count` when the text is shorter).
std::pair<qsizetype, qsizetype> graphemeEnd(QStringView text, qsizetype count)
{
    if (text.isEmpty())
        return {0, 0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    qsizetype taken = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++taken;
    }
    return {end, taken};
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    return graphemeEnd(text, std::numeric_limits<qsizetype>::max()).second;
}

QString graphemePrefix(const QString &text, qsizetype count)
{
    return text.left(graphemeEnd(text, count).first);
}

bool isBlank(QStringView text)
{
    // QChar::isSpace is exactly category Z, U+0009 to U+000D and U+0085; there are
    // no such characters outside the basic plane, so code units suffice.
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace nuvora::TextMeasure
