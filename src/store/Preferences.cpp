#include "store/Preferences.h"

#include "core/Json.h"

namespace nuvora {

using namespace Qt::StringLiterals;

bool Preferences::isRefreshInterval(qint64 minutes)
{
    return minutes == 1 || minutes == 3 || minutes == 5 || minutes == 10 || minutes == 15;
}

Preferences Preferences::fromJson(const QJsonObject &object)
{
    return {json::integer(object, "refreshMinutes"_L1), json::boolean(object, "hideEmail"_L1),
            json::string(object, "appearance"_L1), json::boolean(object, "compactIcon"_L1)};
}

Preferences Preferences::read(const QByteArray &bytes) { return fromJson(json::asObject(json::parse(bytes))); }

QJsonObject Preferences::toJson() const
{
    QJsonObject object;
    json::put(object, "refreshMinutes"_L1, refreshMinutes);
    json::put(object, "hideEmail"_L1, hideEmail);
    json::put(object, "appearance"_L1, appearance);
    json::put(object, "compactIcon"_L1, compactIcon);
    return object;
}

QByteArray Preferences::write() const { return json::serialize(toJson()); }

} // namespace nuvora
