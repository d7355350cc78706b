#pragma once

#include "core/Timestamp.h"

#include <QString>

// How the panel writes moments, in the user's locale and local time zone.
namespace nuvora::PanelTime {

// The time of day alone, hour and minute in the locale's short style ("10:24").
QString timeOfDay(Timestamp moment);
// The numeric date with the short time, for help texts that name a full moment.
QString dateAndTime(Timestamp moment);

} // namespace nuvora::PanelTime
