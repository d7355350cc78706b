#pragma once

#include <QString>

// Lengths the user sees: user-perceived characters, so that a letter with combining
// marks or an emoji sequence counts once.
namespace nuvora::Graphemes {

// The first `count` user-perceived characters of `text` (all of it when shorter).
QString prefix(const QString &text, qsizetype count);

} // namespace nuvora::Graphemes
