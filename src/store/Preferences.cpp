/*
 * Converts the preferences between the JSON file's bytes and the struct. Reading keeps the
 * appearance's text next to the value it maps to, and writing picks either that text or the name
 * from the table. Both directions use the same four keys.
 */
#include "store/Preferences.h"

#include "core/Json.h"

#include <utility>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// The appearances as the file names them. Any other text reads as the desktop's.
constexpr std::pair<Appearance, QLatin1StringView> appearanceNames[] = {
    {Appearance::system, "system"_L1}, {Appearance::light, "light"_L1}, {Appearance::dark, "dark"_L1}};

Appearance appearanceNamed(const QString &text)
{
    for (const auto &[appearance, name] : appearanceNames) {
        if (text == name)
            return appearance;
    }
    return Appearance::system;
}

QString nameOf(Appearance appearance)
{
    for (const auto &[known, name] : appearanceNames) {
        if (known == appearance)
            return name;
    }
    return {};
}

} // namespace

// The kept appearance text takes no part, so values read from two different unknown names can
// compare equal.
bool Preferences::operator==(const Preferences &other) const
{
    return refreshMinutes == other.refreshMinutes && hideEmail == other.hideEmail && appearance == other.appearance
           && compactIcon == other.compactIcon;
}

bool Preferences::isRefreshInterval(qint64 minutes)
{
    return minutes == 1 || minutes == 3 || minutes == 5 || minutes == 10 || minutes == 15;
}

Preferences Preferences::fromJson(const QJsonObject &object)
{
    // The braces fill the members in the order the struct declares them, so the two must change
    // together. The appearance here only holds the place until its text is read below.
    Preferences read{json::integer(object, "refreshMinutes"_L1), json::boolean(object, "hideEmail"_L1),
                     Appearance::system, json::boolean(object, "compactIcon"_L1)};
    read.appearanceText = json::string(object, "appearance"_L1);
    read.appearance = read.appearanceTextReadAs = appearanceNamed(read.appearanceText);
    return read;
}

Preferences Preferences::read(const QByteArray &bytes) { return fromJson(json::asObject(json::parse(bytes))); }

QJsonObject Preferences::toJson() const
{
    QJsonObject object;
    json::put(object, "refreshMinutes"_L1, refreshMinutes);
    json::put(object, "hideEmail"_L1, hideEmail);
    // With "sepia" in the file, read as system, saving system writes "sepia" again and saving dark
    // writes "dark". Preferences not read from a file have a null text and take the table's name.
    json::put(object, "appearance"_L1,
              appearance == appearanceTextReadAs && !appearanceText.isNull() ? appearanceText : nameOf(appearance));
    json::put(object, "compactIcon"_L1, compactIcon);
    return object;
}

QByteArray Preferences::write() const { return json::serialize(toJson()); }

} // namespace nuvora
