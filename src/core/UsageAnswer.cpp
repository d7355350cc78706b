/*
 * Turns the body of a usage answer into a snapshot of quota windows. codex and claude both begin
 * with object, which insists on a JSON object as the root, then walk a fixed table of window keys
 * and pass each one through usableWindow. Unusable windows are dropped, and an answer with none
 * left fails with invalidData. The table order becomes the order of the windows in the snapshot.
 * The current time comes in as an argument, and nothing but the constant tables outlives a call.
 */
#include "core/UsageAnswer.h"

#include "core/CanonicalText.h"
#include "core/InternetDate.h"
#include "core/Json.h"
#include "core/NuvoraError.h"

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nuvora::UsageParser {

namespace {

[[noreturn]] void invalid() { throw NuvoraError::invalidData(); }

// A JSON number that is finite; any other kind counts as absent.
std::optional<double> finiteNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A quota window of an answer: the object under `key`, with its used share in
// percent under `share`. None unless it is an object and the share a number within
// 0...100, so that one unusable window is skipped rather than failing the answer.
struct WindowReading {
    QJsonObject window;
    double used;
};

// Both ends are usable: 0 and 100 pass, 100.5 does not, and a share sent as the text "40" is no
// number and drops the window.
std::optional<WindowReading> usableWindow(const QJsonObject &parent, QLatin1StringView key, QLatin1StringView share)
{
    const QJsonValue member = parent.value(key);
    if (!member.isObject())
        return std::nullopt;
    const QJsonObject window = member.toObject();
    const std::optional<double> used = finiteNumber(window, share);
    if (!used || *used < 0 || *used > 100)
        return std::nullopt;
    return WindowReading{window, *used};
}

// A row of the table in codex: the member of rate_limit to read, and the title for a window
// without a usable length.
struct CodexWindow {
    QLatin1StringView key;
    QString fallbackTitle;
};

// Names the window by its length in seconds. The three exact lengths are tested before the general
// rule, so 86400 does not become "1 天额度"; 200000 gives "2 天额度" and 10000 gives "2 小时额度", both cut
// toward zero.
QString codexTitle(const QJsonObject &window, const QString &fallback)
{
    const std::optional<double> length = finiteNumber(window, "limit_window_seconds"_L1);
    if (!length || *length <= 0)
        return fallback;
    if (*length == 604800)
        return u"每周额度"_s;
    if (*length == 18000)
        return u"5 小时额度"_s;
    if (*length == 86400)
        return u"每日额度"_s;
    if (*length > 86400) {
        // The day count is cut toward zero and must fit a 64-bit integer before the cast.
        const double days = std::trunc(*length / 86400);
        if (!(days < 9223372036854775808.0))
            return fallback;
        return QString::number(static_cast<qint64>(days)) + u" 天额度"_s;
    }
    return QString::number(static_cast<int>(*length / 3600)) + u" 小时额度"_s;
}

// An absolute time wins. When reset_at is missing, zero or unreadable as a date, the relative
// seconds count from now, and a negative number of them is ignored.
std::optional<Timestamp> codexReset(const QJsonObject &window, Timestamp now)
{
    if (const std::optional<Timestamp> at = date(window.value("reset_at"_L1)))
        return at;
    const std::optional<double> after = finiteNumber(window, "reset_after_seconds"_L1);
    if (after && *after >= 0)
        return now + *after;
    return std::nullopt;
}

} // namespace

QJsonObject object(const QByteArray &body)
{
    const QJsonValue root = json::parse(body); // a parse error passes through unchanged
    if (!root.isObject())
        throw NuvoraError::invalidData();
    return root.toObject();
}

// Zero and negative numbers count as absent, which lets codexReset go on to its second key.
std::optional<Timestamp> date(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double seconds = value.toDouble();
        if (std::isfinite(seconds) && seconds > 0)
            return Timestamp::fromUnixSeconds(seconds);
        return std::nullopt;
    }
    if (value.isString())
        return InternetDate::fromRfc3339(value.toString());
    return std::nullopt;
}

UsageSnapshot codex(const QByteArray &body, const std::optional<QString> &expectedID, Timestamp now)
{
    const QJsonObject root = object(body);
    const QJsonValue accountID = root.value("account_id"_L1);
    // Checked before the windows, so an answer for another account fails as wrongAccount even when
    // its quota data is unusable too. The ids are compared only if the caller expects one and the
    // answer holds one as text.
    if (expectedID && accountID.isString() && !canonicallyEqual(accountID.toString(), *expectedID))
        throw NuvoraError::wrongAccount();
    const QJsonValue rateLimit = root.value("rate_limit"_L1);
    if (!rateLimit.isObject())
        invalid();

    static const std::array<CodexWindow, 2> table{CodexWindow{"primary_window"_L1, u"当前额度"_s},
                                                  CodexWindow{"secondary_window"_L1, u"周期额度"_s}};
    UsageSnapshot snapshot{.fetchedAt = now};
    for (const CodexWindow &row : table) {
        if (const auto reading = usableWindow(rateLimit.toObject(), row.key, "used_percent"_L1)) {
            snapshot.windows.append({row.key, codexTitle(reading->window, row.fallbackTitle), reading->used,
                                     codexReset(reading->window, now)});
        }
    }
    if (snapshot.windows.isEmpty())
        invalid();
    if (const QJsonValue plan = root.value("plan_type"_L1); plan.isString())
        snapshot.plan = plan.toString();
    return snapshot;
}

UsageSnapshot claude(const QByteArray &body, Timestamp now)
{
    const QJsonObject root = object(body);
    static const std::array<std::pair<QLatin1StringView, QString>, 4> table{
        std::pair{"five_hour"_L1, u"5 小时额度"_s}, std::pair{"seven_day"_L1, u"每周额度"_s},
        std::pair{"seven_day_sonnet"_L1, u"Sonnet 每周"_s}, std::pair{"seven_day_opus"_L1, u"Opus 每周"_s}};
    UsageSnapshot snapshot{.fetchedAt = now};
    // These windows sit directly under the root. One without a usable resets_at is still kept,
    // with no reset time.
    for (const auto &[key, title] : table) {
        if (const auto reading = usableWindow(root, key, "utilization"_L1))
            snapshot.windows.append({key, title, reading->used, date(reading->window.value("resets_at"_L1))});
    }
    if (snapshot.windows.isEmpty())
        invalid();
    return snapshot;
}

} // namespace nuvora::UsageParser
