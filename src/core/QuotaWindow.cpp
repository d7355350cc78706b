/*
 * Turns a used share into a bounded remainder, compares windows, and maps them to and from JSON
 * under the same four keys in both directions.
 */
#include "core/QuotaWindow.h"

#include "core/CanonicalText.h"
#include "core/Json.h"

namespace nuvora {

using namespace Qt::StringLiterals;

double QuotaWindow::remaining() const
{
    // A used share of 130 gives -30 and ends as 0; one of -5 gives 105 and is capped at 100.
    const double d = 100.0 - usedPercent;
    const double capped = d < 100.0 ? d : 100.0; // NaN fails the test and takes 100
    return capped >= 0.0 ? capped : 0.0;
}

// A NaN usedPercent makes a window unequal even to itself.
bool QuotaWindow::operator==(const QuotaWindow &other) const
{
    return canonicallyEqual(id, other.id) && canonicallyEqual(title, other.title)
        && usedPercent == other.usedPercent && resetsAt == other.resetsAt;
}

QuotaWindow QuotaWindow::fromJson(const QJsonObject &object)
{
    return {json::string(object, "id"_L1), json::string(object, "title"_L1),
            json::number(object, "usedPercent"_L1), json::optionalTime(object, "resetsAt"_L1)};
}

QJsonObject QuotaWindow::toJson() const
{
    QJsonObject object;
    json::put(object, "id"_L1, id);
    json::put(object, "title"_L1, title);
    json::put(object, "usedPercent"_L1, usedPercent);
    json::putOptional(object, "resetsAt"_L1, resetsAt);
    return object;
}

} // namespace nuvora
