/*
 * Takes the system's current time, in UTC, and converts it to a Timestamp.
 */
#include "services/Clock.h"

#include <QDateTime>

namespace nuvora {

Timestamp SystemClock::now() const
{
    return Timestamp::fromDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace nuvora
