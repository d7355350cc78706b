#pragma once

#include <QString>
#include <QStringView>

// Lengths of texts as limits on outside data count them.
namespace nuvora::TextMeasure {

// Bytes of the UTF-8 form, counted without building it (an unpaired surrogate counts
// as the three bytes of U+FFFD, as the encoder writes it).
qsizetype utf8Length(QStringView text);

// User-perceived characters: Unicode extended grapheme clusters, so that a letter
// with combining marks or an emoji sequence counts once.
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters of `text` (all of it when shorter).
QString graphemePrefix(const QString &text, qsizetype count);

// True when nothing is left once white space and line breaks (general category Z,
// tab, U+000A to U+000D, U+0085) are taken from both ends.
bool isBlank(QStringView text);

} // namespace nuvora::TextMeasure
