/*
 * Writes commands and events as newline-terminated JSON objects, reads them back, and cuts an
 * arriving byte stream into lines. On the receiving side bytes go through LineReader::append, next
 * hands out whole lines, and each goes to decodeCommand or decodeEvent. A failed check throws
 * JsonReadError, which the decoders turn into nullopt, so one bad member rejects its whole line.
 * Encoding does not check ranges: a Show of width 0 is written, but decodeCommand refuses it.
 */
#include "login/ClaudeSignInChannel.h"

#include "core/CookieSyntax.h"
#include "core/Json.h"
#include "core/JsonError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace nuvora::ClaudeSignInChannel {

namespace {

constexpr int maxWindowSide = 10'000;
constexpr qint64 maxTimeoutMs = 3'600'000;

[[noreturn]] void fail() { throw JsonReadError(); }

QByteArray line(const QJsonObject &object)
{
    return json::serialize(object) + '\n';
}

// The object of a line, whose members are exactly `keys`.
QJsonObject message(const QByteArray &text, std::initializer_list<QLatin1StringView> keys)
{
    const QJsonObject object = json::asObject(json::parse(text));
    // Equal counts plus every key present means no extra members, provided `keys` holds no
    // repeats: {"type":"closed","x":1} has two members against one key and fails.
    if (object.size() != qsizetype(keys.size()))
        fail();
    for (const QLatin1StringView key : keys) {
        if (!object.contains(key))
            fail();
    }
    return object;
}

QString type(const QByteArray &text)
{
    return json::string(json::asObject(json::parse(text)), "type"_L1);
}

// Both bounds are inclusive. The check runs on 64 bits, before callers narrow to int; a width of
// 4294967297 would otherwise narrow to 1.
qint64 integerWithin(const QJsonObject &object, QLatin1StringView key, qint64 low, qint64 high)
{
    const qint64 value = json::integer(object, key);
    if (value < low || value > high)
        fail();
    return value;
}

QJsonObject cookieObject(const QNetworkCookie &cookie)
{
    return {{u"name"_s, QString::fromUtf8(cookie.name())},
            {u"domain"_s, cookie.domain()},
            {u"value"_s, QString::fromUtf8(cookie.value())}};
}

QNetworkCookie cookieFrom(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    if (object.size() != 3)
        fail();
    // The tray sends the value on in a Cookie header, so only what that header may
    // carry is let in.
    const QByteArray name = json::string(object, "name"_L1).toUtf8();
    const QByteArray content = json::string(object, "value"_L1).toUtf8();
    if (!CookieSyntax::isName(name) || !CookieSyntax::isValue(content))
        fail();
    QNetworkCookie cookie(name, content);
    cookie.setDomain(json::string(object, "domain"_L1));
    return cookie;
}

// T has to be named at the call, since a lambda does not deduce std::function<T()>. Exceptions
// other than JsonReadError pass through.
template<typename T>
std::optional<T> decoded(const std::function<T()> &decode)
{
    try {
        return decode();
    } catch (const JsonReadError &) {
        return std::nullopt;
    }
}

} // namespace

QByteArray encode(const Command &command)
{
    if (const auto *show = std::get_if<Show>(&command))
        return line({{u"type"_s, u"show"_s},
                     {u"title"_s, show->title},
                     {u"width"_s, show->size.width()},
                     {u"height"_s, show->size.height()}});
    if (const auto *load = std::get_if<Load>(&command))
        return line({{u"type"_s, u"load"_s},
                     {u"url"_s, load->url.toString(QUrl::FullyEncoded)},
                     {u"timeout_ms"_s, qint64(load->timeout.count())}});
    // A new Command alternative needs its own branch above, or std::get throws
    // std::bad_variant_access here.
    return line({{u"type"_s, u"subtitle"_s}, {u"text"_s, std::get<Subtitle>(command).text}});
}

QByteArray encode(const Event &event)
{
    if (const auto *cookies = std::get_if<Cookies>(&event)) {
        QJsonArray list;
        // The reader refuses a list longer than maxCookies, so of 20 cookies the first 16 are sent
        // and the rest dropped.
        for (const QNetworkCookie &cookie : cookies->cookies.first(std::min(cookies->cookies.size(), maxCookies)))
            list.append(cookieObject(cookie));
        return line({{u"type"_s, u"cookies"_s}, {u"cookies"_s, list}});
    }
    return line({{u"type"_s, u"closed"_s}});
}

std::optional<Command> decodeCommand(const QByteArray &text)
{
    return decoded<Command>([&]() -> Command {
        const QString kind = type(text);
        if (kind == "show"_L1) {
            const QJsonObject object = message(text, {"type"_L1, "title"_L1, "width"_L1, "height"_L1});
            return Show{json::string(object, "title"_L1),
                        QSize(int(integerWithin(object, "width"_L1, 1, maxWindowSide)),
                              int(integerWithin(object, "height"_L1, 1, maxWindowSide)))};
        }
        if (kind == "load"_L1) {
            const QJsonObject object = message(text, {"type"_L1, "url"_L1, "timeout_ms"_L1});
            const QUrl url(json::string(object, "url"_L1), QUrl::StrictMode);
            // A URL without a scheme, such as "/login", can be valid yet is relative, so it needs
            // the second test.
            if (!url.isValid() || url.isRelative())
                fail();
            return Load{url, std::chrono::milliseconds(integerWithin(object, "timeout_ms"_L1, 1, maxTimeoutMs))};
        }
        if (kind == "subtitle"_L1)
            return Subtitle{json::string(message(text, {"type"_L1, "text"_L1}), "text"_L1)};
        fail();
    });
}

std::optional<Event> decodeEvent(const QByteArray &text)
{
    return decoded<Event>([&]() -> Event {
        const QString kind = type(text);
        if (kind == "cookies"_L1) {
            const QJsonArray list = json::array(message(text, {"type"_L1, "cookies"_L1}), "cookies"_L1);
            if (list.size() > maxCookies)
                fail();
            Cookies cookies;
            for (const QJsonValue &value : list)
                cookies.cookies.append(cookieFrom(value));
            return cookies;
        }
        if (kind == "closed"_L1) {
            // Called only for its check that "type" is the sole member.
            message(text, {"type"_L1});
            return Closed{};
        }
        fail();
    });
}

void LineReader::append(const QByteArray &bytes)
{
    if (m_malformed)
        return;
    // Only the bytes after the last newline are measured; without one, lastIndexOf gives -1 and
    // the whole buffer counts. For "ab\ncd" that is 5 - (2 + 1) = 2. A tail of 131072 bytes
    // already fails, as its newline would make 131073.
    m_pending.append(bytes);
    // The unfinished line may not outgrow the limit before its newline comes.
    if (m_pending.size() - (m_pending.lastIndexOf('\n') + 1) >= maxLineBytes) {
        m_malformed = true;
        // Whole lines not yet taken by next are dropped too.
        m_pending.clear();
    }
}

std::optional<QByteArray> LineReader::next()
{
    if (m_malformed)
        return std::nullopt;
    const qsizetype end = m_pending.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    // A long line arriving together with its newline passes the check in append, so it is caught
    // here: 131071 bytes plus newline is the longest accepted.
    if (end + 1 > maxLineBytes) {
        m_malformed = true;
        m_pending.clear();
        return std::nullopt;
    }
    QByteArray line = m_pending.first(end);
    // Removes the newline as well. An empty line is returned as an empty array, not nullopt.
    m_pending.remove(0, end + 1);
    return line;
}

} // namespace nuvora::ClaudeSignInChannel
