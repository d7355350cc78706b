/*
 * Compares usage snapshots and carries them to and from JSON, where toJson writes the same four
 * keys that fromJson reads.
 */
#include "core/UsageSnapshot.h"

#include "core/CanonicalText.h"
#include "core/Json.h"

#include <QJsonArray>

namespace nuvora {

using namespace Qt::StringLiterals;

// Windows are compared in order, so the same windows arranged differently make an unequal
// snapshot. The plan goes through canonicallyEqual and not a plain string comparison.
bool UsageSnapshot::operator==(const UsageSnapshot &other) const
{
    return windows == other.windows && canonicallyEqual(plan, other.plan)
        && fetchedAt == other.fetchedAt && renewalDate == other.renewalDate;
}

UsageSnapshot UsageSnapshot::fromJson(const QJsonObject &object)
{
    UsageSnapshot snapshot;
    for (const QJsonValue &window : json::array(object, "windows"_L1))
        snapshot.windows.append(QuotaWindow::fromJson(json::asObject(window)));
    snapshot.plan = json::optionalString(object, "plan"_L1);
    snapshot.fetchedAt = json::time(object, "fetchedAt"_L1);
    snapshot.renewalDate = json::optionalTime(object, "renewalDate"_L1);
    return snapshot;
}

QJsonObject UsageSnapshot::toJson() const
{
    QJsonArray windowArray;
    for (const QuotaWindow &window : windows)
        windowArray.append(window.toJson());
    QJsonObject object;
    json::put(object, "windows"_L1, windowArray);
    // The plan and the renewal date may be unset, so they take the optional form here as they do
    // in fromJson.
    json::putOptional(object, "plan"_L1, plan);
    json::put(object, "fetchedAt"_L1, fetchedAt);
    json::putOptional(object, "renewalDate"_L1, renewalDate);
    return object;
}

} // namespace nuvora
