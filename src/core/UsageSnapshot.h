#pragma once

#include "core/QuotaWindow.h"

#include <QList>

namespace nuvora {

// One successful usage reading of an account.
struct UsageSnapshot {
    QList<QuotaWindow> windows{}; // in display order
    std::optional<QString> plan{};
    Timestamp fetchedAt{};
    std::optional<Timestamp> renewalDate{}; // never set here; carried along from files

    bool operator==(const UsageSnapshot &other) const;

    static UsageSnapshot fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace nuvora
