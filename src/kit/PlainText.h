#pragma once

#include <QString>

class QWidget;

// Texts from outside (errors, nicknames, e-mail addresses, titles) are shown as
// they are. QPainter::drawText never reads markup, but tooltips and labels guess
// rich text from the content; these helpers take that guess away.
namespace nuvora::PlainText {

// The tooltip markup that shows `text` literally (escaped, line breaks kept); an
// empty text gives no tooltip.
QString toolTip(const QString &text);
// Gives `widget` that tooltip, and `text` itself as its accessible description:
// screen readers take a widget's description from its tooltip when it has none,
// and would read the markup.
void setToolTip(QWidget *widget, const QString &text);

} // namespace nuvora::PlainText
