#pragma once

#include "core/Timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvora {

// One quota window of an account, as a provider's usage answer gives it.
struct QuotaWindow {
    QString id{};    // the key the provider gave the window under; unique in a snapshot
    QString title{}; // the Chinese label shown for the window
    double usedPercent = 0;
    std::optional<Timestamp> resetsAt{};

    // 100 minus the used share, held within 0...100 (NaN used gives 100).
    double remaining() const;

    bool operator==(const QuotaWindow &other) const;

    static QuotaWindow fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

} // namespace nuvora
