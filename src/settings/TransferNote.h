#pragma once

#include <QString>

class QWidget;

namespace nuvora {

class TextLabel;

// The small notes of the transfer sheet's forms: small secondary text, spaced as the
// window's other notes, wrapping onto as many lines as they need and never cut.
namespace TransferNote {

// A note of `text`, shown verbatim.
TextLabel *info(const QString &text, QWidget *parent = nullptr);

// The note on what an imported session can do, shown last in both forms.
TextLabel *sessionNote(QWidget *parent = nullptr);
QString sessionNoteText();

} // namespace TransferNote
} // namespace nuvora
