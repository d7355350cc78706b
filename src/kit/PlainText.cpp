/*
 * Turns plain text into escaped tooltip markup that may wrap, while the accessible description
 * receives the text unescaped.
 */
#include "kit/PlainText.h"

#include <QTextDocument>
#include <QWidget>

namespace nuvora::PlainText {

QString toolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(toolTip(text));
    widget->setAccessibleDescription(text);
}

} // namespace nuvora::PlainText
