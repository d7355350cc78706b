/*
 * Turns date text into seconds counted from 2001-01-01 00:00 UTC. Both readers first check length
 * and separators at fixed positions, then read the digit groups, and hand the numbers to one
 * shared step that checks the ranges and does the calendar arithmetic. Any deviation gives none
 * rather than a guess. The position checks come first because the later indexing relies on the
 * length they establish.
 */
#include "core/InternetDate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nuvora::InternetDate {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Years are counted from March, so a leap day falls at the very end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 to round down: year -1
    // gives era -1, not 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // 1 March is day 0 and 1 January is day 306, as (153 * 10 + 2) / 5 = 306.
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2001-01-01 the year becomes 2000, so era 5 and day 306 give 730485 + 306 - 719468 = 11323.
    return era * 146097 + dayOfEra - 719468;
}

constexpr qint64 referenceDay = daysFromCivil(2001, 1, 1);
static_assert(referenceDay == 11323);

// The month must be 1 to 12, since it indexes the table. Of the century years only multiples of
// 400 are leap: 2000 is, 1900 is not.
int daysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<size_t>(month - 1)];
}

// Exactly `count` ASCII digits at `position`.
std::optional<int> digits(QStringView text, qsizetype position, qsizetype count)
{
    if (position + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = position; i < position + count; ++i) {
        const QChar c = text[i];
        // Only ASCII digits pass, so signs, spaces and the digits of other scripts are refused and
        // a result is never negative.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

struct Fields {
    int year, month, day, hour, minute, second;
};

// A valid calendar date and time of day; a leap second (60) counts as the next second.
std::optional<Timestamp> fromFields(const Fields &f, int offsetMinutes = 0)
{
    // The month is tested before daysInMonth() uses it. Hours, minutes and seconds need no lower
    // bound because digits() yields no negative value.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) || f.hour > 23
        || f.minute > 59 || f.second > 60)
        return std::nullopt;
    const qint64 days = daysFromCivil(f.year, f.month, f.day) - referenceDay;
    // The offset is subtracted to reach UTC: 2001-01-02T08:00:00+08:00 gives 86400 + 28800 - 28800
    // = 86400. A second of 60 simply carries over, so 23:59:60 becomes midnight of the next day.
    const qint64 seconds = days * 86400 + f.hour * 3600 + f.minute * 60 + f.second - offsetMinutes * 60;
    return Timestamp{static_cast<double>(seconds)};
}

} // namespace

std::optional<Timestamp> fromRfc3339(QStringView text)
{
    // 2024-01-01T08:00:00 is 19 characters; the fraction and the zone follow.
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u't')
        || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;

    // Index 19 exists because at least 20 characters were required above.
    qsizetype position = 19;
    double fraction = 0;
    if (text[position] == u'.') {
        ++position;
        const qsizetype first = position;
        while (position < text.size() && text[position] >= u'0' && text[position] <= u'9')
            ++position;
        const qsizetype count = position - first;
        if (count < 1 || count > 9)
            return std::nullopt;
        // Nine digits at most fit an int; one division keeps the fraction correctly rounded.
        fraction = *digits(text, first, count) / std::pow(10.0, static_cast<double>(count));
    }

    int offsetMinutes = 0;
    // When the text ends after the fraction, this view is empty and fails the length check below,
    // so a missing zone is refused.
    const QStringView zone = text.sliced(position);
    if (zone == u"Z" || zone == u"z") {
        offsetMinutes = 0;
    } else {
        if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
            return std::nullopt;
        const auto offsetHours = digits(zone, 1, 2), offsetMinute = digits(zone, 4, 2);
        if (!offsetHours || !offsetMinute || *offsetHours > 23 || *offsetMinute > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: -03:30 is -210 minutes, which moves the UTC
        // time later.
        offsetMinutes = (*offsetHours * 60 + *offsetMinute) * (zone[0] == u'-' ? -1 : 1);
    }

    const auto whole = fromFields({*year, *month, *day, *hour, *minute, *second}, offsetMinutes);
    if (!whole)
        return std::nullopt;
    // The fraction always moves time forward, also before 2001: half a second after -1 is -0.5.
    return Timestamp{whole->seconds + fraction};
}

std::optional<Timestamp> fromHttpDate(QStringView text)
{
    static constexpr std::array<QStringView, 7> weekdays{u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
    static constexpr std::array<QStringView, 12> months{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    // "Sun, 06 Nov 1994 08:49:37 GMT" has exactly 29 characters.
    if (text.size() != 29 || text.sliced(3, 2) != u", " || text[7] != u' ' || text[11] != u' '
        || text[16] != u' ' || text[19] != u':' || text[22] != u':' || text.sliced(25) != u" GMT")
        return std::nullopt;
    // The weekday is read but, as with other HTTP date readers, not checked against the date.
    if (std::find(weekdays.begin(), weekdays.end(), text.first(3)) == weekdays.end())
        return std::nullopt;
    // The comparison is case-sensitive. The index found counts from zero, so "Nov" at 10 becomes
    // month 11 below.
    const auto month = std::find(months.begin(), months.end(), text.sliced(8, 3));
    if (month == months.end())
        return std::nullopt;
    const auto day = digits(text, 5, 2), year = digits(text, 12, 4);
    const auto hour = digits(text, 17, 2), minute = digits(text, 20, 2), second = digits(text, 23, 2);
    if (!day || !year || !hour || !minute || !second)
        return std::nullopt;
    return fromFields({*year, static_cast<int>(month - months.begin()) + 1, *day, *hour, *minute, *second});
}

} // namespace nuvora::InternetDate
