/*
 * Steps through the text's grapheme boundaries and cuts at the last one reached; a count of zero
 * or less gives an empty string.
 */
#include "store/Graphemes.h"

#include <QTextBoundaryFinder>

namespace nuvora::Graphemes {

QString prefix(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace nuvora::Graphemes
