#include "panel/PanelTime.h"

#include <QLocale>
#include <QRegularExpression>

namespace nuvora::PanelTime {

namespace {

// The locale's short time without its seconds, which some locales' short style
// carries ("HH:mm:ss" becomes "HH:mm", "h:mm:ss AP" becomes "h:mm AP").
QString hourAndMinute(const QLocale &locale)
{
    static const QRegularExpression seconds(QStringLiteral("[^hHmaApPt]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return format.trimmed();
}

QDateTime local(Timestamp moment) { return moment.toDateTime().toLocalTime(); }

} // namespace

QString timeOfDay(Timestamp moment)
{
    const QLocale locale;
    return locale.toString(local(moment).time(), hourAndMinute(locale));
}

QString dateAndTime(Timestamp moment)
{
    const QLocale locale;
    const QDateTime at = local(moment);
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(at.time(), hourAndMinute(locale));
}

} // namespace nuvora::PanelTime
