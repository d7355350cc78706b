#include "core/CallbackRequest.h"

#include "core/NuvoraError.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace nuvora::UsageParser {

namespace {

// RFC 3986: characters a path, query or fragment may hold as they stand.
bool isQueryChar(QChar c)
{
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

std::optional<QList<QueryItem>> queryItems(QStringView query)
{
    QList<QueryItem> items;
    for (const QStringView piece : query.tokenize(u'&')) {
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
    return state.size() > expected.size() + 1 && state.startsWith(expected) && state[expected.size()] == u'.';
}

// The query items of a target that is a callback for this sign-in as far as its
// form goes: an expected state to compare with, the "/auth/callback" path exactly,
// a well-formed query and no fragment. None otherwise.
std::optional<QList<QueryItem>> callbackItems(const QString &target, const QString &expectedState)
{
    if (expectedState.isEmpty() || !target.startsWith("/auth/callback?"_L1))
        return std::nullopt;

    // The request target is read as a URL's path, query and fragment would be.
    const qsizetype hash = target.indexOf(u'#');
    const QStringView beforeFragment = hash < 0 ? QStringView(target) : QStringView(target).first(hash);
    const qsizetype question = beforeFragment.indexOf(u'?');
    const QStringView path = beforeFragment.first(question);
    const QStringView query = beforeFragment.sliced(question + 1);
    if (!isWellFormed(path) || !isWellFormed(query) || (hash >= 0 && !isWellFormed(QStringView(target).sliced(hash + 1))))
        return std::nullopt;
    std::optional<QList<QueryItem>> items = queryItems(query);
    if (!items || path != u"/auth/callback" || hash >= 0)
        return std::nullopt;
    return items;
}

bool hasError(const QList<QueryItem> &items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const QueryItem &item) { return item.name == u"error"; });
}

bool hasExpectedState(const QList<QueryItem> &items, const QString &expectedState)
{
    const std::optional<QString> state = singleValue(items, u"state");
    return state && isExpectedState(*state, expectedState);
}

} // namespace

QString callbackCode(const QString &target, const QString &expectedState)
{
    const std::optional<QList<QueryItem>> items = callbackItems(target, expectedState);
    if (!items || hasError(*items) || !hasExpectedState(*items, expectedState))
        throw NuvoraError::invalidData();
    const std::optional<QString> code = singleValue(*items, u"code");
    if (!code || code->isEmpty())
        throw NuvoraError::invalidData();
    return *code;
}

bool callbackRefused(const QString &target, const QString &expectedState)
{
    const std::optional<QList<QueryItem>> items = callbackItems(target, expectedState);
    return items && hasError(*items) && hasExpectedState(*items, expectedState);
}

} // namespace nuvora::UsageParser
