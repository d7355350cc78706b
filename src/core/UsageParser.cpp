/*
 * Holds the rules around signing in and reading usage: checking a sign-in callback and taking its
 * code, reading token claims, turning usage answers into snapshots, timing the next try and
 * merging a signed-in account into a list. The current time and the account lists come in as
 * arguments, and results go back as new values. Bad callbacks and unusable answers throw, while
 * jwt gives an empty object and retryDate falls back to a fixed delay. callbackCode needs its
 * helpers in order: isWellFormed, then queryItems to decode, then singleValue for each parameter.
 */
#include "core/UsageParser.h"

#include "core/Base64.h"
#include "core/CanonicalText.h"
#include "core/InternetDate.h"
#include "core/Json.h"
#include "core/NuvoraError.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>
#include <locale.h>
#include <stdlib.h>

using namespace Qt::StringLiterals;

namespace nuvora::UsageParser {

namespace {

[[noreturn]] void invalid() { throw NuvoraError::invalidData(); }

// RFC 3986: characters a path, query or fragment may hold as they stand.
bool isQueryChar(QChar c)
{
    // Tested before the narrowing below, which would otherwise turn a character such as U+0141
    // into the ASCII letter A.
    if (c.unicode() > 0x7f)
        return false;
    const char ascii = static_cast<char>(c.unicode());
    return (ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= '0' && ascii <= '9')
        || QByteArrayView("-._~!$&'()*+,;=:@/?").contains(ascii);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the characters RFC 3986 allows, and every "%" starts a full escape.
bool isWellFormed(QStringView part)
{
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part[i] == u'%') {
            // Both digits must lie inside the text: in "a%4" the "%" is at 1, and 1 + 2 reaches
            // the size 3, so it is refused.
            if (i + 2 >= part.size() || !isHexDigit(part[i + 1]) || !isHexDigit(part[i + 2]))
                return false;
            i += 2;
        } else if (!isQueryChar(part[i])) {
            return false;
        }
    }
    return true;
}

// Percent-decoded as UTF-8; "+" stays a plus. Bytes that are no UTF-8 fail.
std::optional<QString> percentDecoded(QStringView text)
{
    // toLatin1 loses nothing here, because callbackCode has already let only ASCII through
    // isWellFormed. UTF-8 is decoded after unescaping, since one character may be spread over
    // several escapes, as in "%C3%A9".
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toLatin1());
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

struct QueryItem {
    QString name;
    std::optional<QString> value; // none when the item has no "="
};

// Splits before decoding, so an escaped "%26" or "%3D" stays part of a name or value. One piece
// that does not decode fails the whole query.
std::optional<QList<QueryItem>> queryItems(QStringView query)
{
    QList<QueryItem> items;
    for (const QStringView piece : query.tokenize(u'&')) {
        // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c", "a=" has an
        // empty value and "a" has none.
        const qsizetype equals = piece.indexOf(u'=');
        const auto name = percentDecoded(equals < 0 ? piece : piece.first(equals));
        if (!name)
            return std::nullopt;
        QueryItem item{*name, std::nullopt};
        if (equals >= 0) {
            item.value = percentDecoded(piece.sliced(equals + 1));
            if (!item.value)
                return std::nullopt;
        }
        items.append(std::move(item));
    }
    return items;
}

// The one item of that name that has a value; none when missing, repeated or valueless.
std::optional<QString> singleValue(const QList<QueryItem> &items, QStringView name)
{
    std::optional<QString> found;
    int count = 0;
    for (const QueryItem &item : items) {
        if (item.name == name) {
            // Repeats count even when they have no value, so "code=x&code" gives none as well.
            ++count;
            found = item.value;
        }
    }
    return count == 1 ? found : std::nullopt;
}

// The sign-in page may hand the state back with a suffix of its own that begins with
// a dot; anything else must match exactly.
bool isExpectedState(const QString &state, const QString &expected)
{
    if (state == expected)
        return true;
    // With "abc" expected, "abc.x" passes, while "abcd" and a bare "abc." do not. The size test
    // comes first because it also keeps the index in range.
    return state.size() > expected.size() + 1 && state.startsWith(expected) && state[expected.size()] == u'.';
}

// A JSON number that is finite; any other kind counts as absent.
std::optional<double> finiteNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A share of a quota in percent, usable only within 0...100.
std::optional<double> percent(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<double> value = finiteNumber(object, key);
    if (!value || *value < 0 || *value > 100)
        return std::nullopt;
    return value;
}

struct CodexWindow {
    QLatin1StringView key;
    QString fallbackTitle;
};

// The fallback serves for a length that is missing, not positive or too large to count in days;
// otherwise 172800 gives "2 天额度" and 7200 gives "2 小时额度".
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

std::optional<Timestamp> codexReset(const QJsonObject &window, Timestamp now)
{
    if (const std::optional<Timestamp> at = date(window.value("reset_at"_L1)))
        return at;
    const std::optional<double> after = finiteNumber(window, "reset_after_seconds"_L1);
    if (after && *after >= 0)
        return now + *after;
    return std::nullopt;
}

// The whole text as the C library's strtod reads it in the C locale, whatever locale
// the application runs in: no leading blank, nothing left over.
std::optional<double> cNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod would skip a leading blank by itself, so that is refused by hand. An empty text must
    // go too: strtod would stop at its start, which is also its end, and it would pass as 0.
    if (bytes.isEmpty() || QByteArrayView(" \t\n\v\f\r").contains(bytes.front()) || bytes.contains('\0'))
        return std::nullopt;
    // In a locale with a decimal comma, strtod would stop at the point in "1.5", hence the
    // explicit C locale.
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!c)
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, c);
    freelocale(c);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

// Reads the claims from the second dot-separated piece. A piece that is missing, not Base64 or not
// a JSON object gives an empty object and no exception, so a caller can't tell a malformed token
// from one without claims.
QJsonObject jwt(const QString &token)
{
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return {};
    QByteArray payload = pieces[1].toUtf8();
    // Turns the URL-safe Base64 alphabet into the standard one, then pads to a multiple of four: a
    // payload of 6 characters gets two "=".
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const std::optional<QByteArray> bytes = Base64::decodeStandard(payload);
    if (!bytes)
        return {};
    try {
        const QJsonValue root = json::parse(*bytes);
        return root.isObject() ? root.toObject() : QJsonObject();
    } catch (const std::exception &) {
        return {};
    }
}

QJsonObject object(const QByteArray &body)
{
    const QJsonValue root = json::parse(body); // a parse error passes through unchanged
    if (!root.isObject())
        throw NuvoraError::invalidData();
    return root.toObject();
}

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
    if (expectedID && accountID.isString() && !canonicallyEqual(accountID.toString(), *expectedID))
        throw NuvoraError::wrongAccount();
    const QJsonValue rateLimit = root.value("rate_limit"_L1);
    if (!rateLimit.isObject())
        invalid();

    static const std::array<CodexWindow, 2> table{CodexWindow{"primary_window"_L1, u"当前额度"_s},
                                                  CodexWindow{"secondary_window"_L1, u"周期额度"_s}};
    UsageSnapshot snapshot{.fetchedAt = now};
    // A window that is missing, no object or without a usable share is left out; with only
    // secondary_window usable, the snapshot has one entry.
    for (const CodexWindow &row : table) {
        const QJsonValue member = rateLimit.toObject().value(row.key);
        if (!member.isObject())
            continue;
        const QJsonObject window = member.toObject();
        const std::optional<double> used = percent(window, "used_percent"_L1);
        if (!used)
            continue;
        snapshot.windows.append({row.key, codexTitle(window, row.fallbackTitle), *used, codexReset(window, now)});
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
    for (const auto &[key, title] : table) {
        const QJsonValue member = root.value(key);
        if (!member.isObject())
            continue;
        const QJsonObject window = member.toObject();
        const std::optional<double> used = percent(window, "utilization"_L1);
        if (!used)
            continue;
        snapshot.windows.append({key, title, *used, date(window.value("resets_at"_L1))});
    }
    // A snapshot that is returned therefore holds at least one window.
    if (snapshot.windows.isEmpty())
        invalid();
    return snapshot;
}

Timestamp retryDate(const std::optional<QString> &header, Timestamp now)
{
    constexpr double fallback = 300, shortest = 60, longest = 86400;
    if (!header)
        return now + fallback;
    // Seconds are held between a minute and a day: "5" waits 60, "120" waits 120 and "100000"
    // waits 86400. strtod also reads "nan" and "inf"; the first fails the comparison with 0, the
    // second the finite test, so neither reaches clamp.
    if (const std::optional<double> seconds = cNumber(*header); seconds && *seconds >= 0 && std::isfinite(*seconds))
        return now + std::clamp(*seconds, shortest, longest);
    // A header that is no usable number is tried as an HTTP date. It must lie after now, and one
    // more than a day off is cut to a day; otherwise the 300 seconds apply.
    if (const std::optional<Timestamp> until = InternetDate::fromHttpDate(*header); until && *until > now)
        return std::min(*until, now + longest);
    return now + fallback;
}

QString callbackCode(const QString &target, const QString &expectedState)
{
    // An empty expected state would let a state such as ".x" through isExpectedState, so it is
    // refused before the target is read.
    if (expectedState.isEmpty())
        invalid();
    // This prefix holds a "?" and no "#", so question below can't be -1 and the slices get valid
    // positions.
    if (!target.startsWith("/auth/callback?"_L1))
        invalid();

    // The request target is read as a URL's path, query and fragment would be.
    const qsizetype hash = target.indexOf(u'#');
    const QStringView beforeFragment = hash < 0 ? QStringView(target) : QStringView(target).first(hash);
    const qsizetype question = beforeFragment.indexOf(u'?');
    const QStringView path = beforeFragment.first(question);
    const QStringView query = beforeFragment.sliced(question + 1);
    // The parts are checked before the query is decoded, which percentDecoded relies on.
    if (!isWellFormed(path) || !isWellFormed(query) || (hash >= 0 && !isWellFormed(QStringView(target).sliced(hash + 1))))
        invalid();
    const std::optional<QList<QueryItem>> items = queryItems(query);
    if (!items)
        invalid();

    if (path != u"/auth/callback")
        invalid();
    if (hash >= 0)
        invalid();
    // An error item refuses the callback even if a code comes with it.
    for (const QueryItem &item : *items) {
        if (item.name == u"error")
            invalid();
    }
    const std::optional<QString> state = singleValue(*items, u"state");
    if (!state || !isExpectedState(*state, expectedState))
        invalid();
    const std::optional<QString> code = singleValue(*items, u"code");
    if (!code || code->isEmpty())
        invalid();
    return *code;
}

// Puts a fresh sign-in into the existing entry with the id target. It throws if that entry is
// gone, is not marked expired, or has another provider or identity. The given list is not changed,
// so a refusal leaves the caller's accounts as they were.
QList<Account> reauthorized(const QList<Account> &accounts, const QUuid &target, const Account &verified)
{
    const auto refused = [] {
        return NuvoraError::message(u"登录账号与所选账号不符，或该账号状态已改变。原账号未更改，请重新选择。"_s);
    };
    const auto found = std::find_if(accounts.cbegin(), accounts.cend(), [&](const Account &a) { return a.id == target; });
    if (found == accounts.cend())
        throw refused();
    if (!found->authExpired || found->provider != verified.provider || !canonicallyEqual(found->identity, verified.identity))
        throw refused();

    QList<Account> result = accounts;
    // found points into accounts, so its offset is used to reach the same entry in the copy.
    Account &account = result[found - accounts.cbegin()];
    account.source = verified.source;
    account.email = verified.email;
    // Clears the error and retry state left by the expired session; id, nickname and the stored
    // identity are not touched.
    account.error = std::nullopt;
    account.authExpired = false;
    account.failureCount = 0;
    account.nextAttemptAt = std::nullopt;
    return result;
}

// Appends the account, or replaces the first entry of the same provider and identity in place, so
// that entry keeps its position and the list does not grow.
QList<Account> deduplicated(const QList<Account> &accounts, const Account &adding)
{
    QList<Account> result = accounts;
    const auto same = std::find_if(result.begin(), result.end(), [&](const Account &a) {
        return a.provider == adding.provider && canonicallyEqual(a.identity, adding.identity);
    });
    if (same == result.end()) {
        result.append(adding);
        return result;
    }
    Account replacement = adding;
    // The old id and nickname survive; the rest, error and retry fields included, comes from
    // adding.
    replacement.id = same->id;
    replacement.nickname = same->nickname;
    *same = std::move(replacement);
    return result;
}

} // namespace nuvora::UsageParser
