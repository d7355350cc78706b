// The lines between the tray and the sign-in helper: what each side writes reads back
// the same, and anything of another form, or too long, is refused.
#include "login/ClaudeSignInChannel.h"
#include "support/CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::ClaudeSignInChannel;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray withoutNewline(const QByteArray &line)
{
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the texts hold";
    return line.chopped(1);
}

QNetworkCookie cookie(const QByteArray &name, const QString &domain, const QByteArray &value)
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    return c;
}

} // namespace

TEST(ClaudeSignInChannel, CommandsReadBackAsWritten)
{
    const QString title = u"连接 Claude · Nuvora\n\"quoted\""_s;
    const auto show = decodeCommand(withoutNewline(encode(Show{title, QSize(540, 720)})));
    ASSERT_TRUE(show && std::holds_alternative<Show>(*show));
    EXPECT_EQ(std::get<Show>(*show).title, title);
    EXPECT_EQ(std::get<Show>(*show).size, QSize(540, 720));

    const QUrl page(u"https://claude.example/login?next=%2Fchat"_s);
    const auto load = decodeCommand(withoutNewline(encode(Load{page, 60s})));
    ASSERT_TRUE(load && std::holds_alternative<Load>(*load));
    EXPECT_EQ(std::get<Load>(*load).url, page);
    EXPECT_EQ(std::get<Load>(*load).timeout, 60s);

    const auto subtitle = decodeCommand(withoutNewline(encode(Subtitle{QString()})));
    ASSERT_TRUE(subtitle && std::holds_alternative<Subtitle>(*subtitle));
    EXPECT_TRUE(std::get<Subtitle>(*subtitle).text.isEmpty());
}

TEST(ClaudeSignInChannel, EventsReadBackAsWrittenWithAtMostTheCookieLimit)
{
    QList<QNetworkCookie> many;
    for (int i = 0; i < maxCookies + 3; ++i)
        many.append(cookie("sessionKey", u".claude.example"_s, "value-" + QByteArray::number(i)));
    const auto cookies = decodeEvent(withoutNewline(encode(Cookies{many})));
    ASSERT_TRUE(cookies && std::holds_alternative<Cookies>(*cookies));
    const QList<QNetworkCookie> read = std::get<Cookies>(*cookies).cookies;
    ASSERT_EQ(read.size(), maxCookies) << "the first ones, in order";
    EXPECT_EQ(read.first().name(), "sessionKey");
    EXPECT_EQ(read.first().domain(), u".claude.example"_s);
    EXPECT_EQ(read.first().value(), "value-0");
    EXPECT_EQ(read.last().value(), "value-" + QByteArray::number(maxCookies - 1));

    const auto none = decodeEvent(withoutNewline(encode(Cookies{})));
    ASSERT_TRUE(none && std::holds_alternative<Cookies>(*none));
    EXPECT_TRUE(std::get<Cookies>(*none).cookies.isEmpty());

    const auto closed = decodeEvent(withoutNewline(encode(Closed{})));
    ASSERT_TRUE(closed && std::holds_alternative<Closed>(*closed));
}

struct MalformedCase {
    const char *name;
    QByteArray line;
};

void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class MalformedCommand : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCommand, IsRefused)
{
    EXPECT_FALSE(decodeCommand(GetParam().line).has_value()) << GetParam().line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedCommand,
    ::testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"NotJson", "show"}, MalformedCase{"Array", R"(["show"])"},
        MalformedCase{"TrailingText", R"({"type":"subtitle","text":"a"} x)"},
        MalformedCase{"InvalidUtf8", "{\"type\":\"subtitle\",\"text\":\"\xff\xfe\"}"},
        MalformedCase{"UnknownType", R"({"type":"quit"})"}, MalformedCase{"NoType", R"({"text":"a"})"},
        MalformedCase{"TypeNotText", R"({"type":1,"text":"a"})"},
        MalformedCase{"ExtraMember", R"({"type":"subtitle","text":"a","more":1})"},
        MalformedCase{"MissingMember", R"({"type":"show","title":"a","width":540})"},
        MalformedCase{"TextNotText", R"({"type":"subtitle","text":null})"},
        MalformedCase{"ZeroWidth", R"({"type":"show","title":"a","width":0,"height":720})"},
        MalformedCase{"HugeHeight", R"({"type":"show","title":"a","width":540,"height":10001})"},
        MalformedCase{"FractionalWidth", R"({"type":"show","title":"a","width":540.5,"height":720})"},
        MalformedCase{"WidthAsText", R"({"type":"show","title":"a","width":"540","height":720})"},
        MalformedCase{"ZeroTimeout", R"({"type":"load","url":"https://claude.example/login","timeout_ms":0})"},
        MalformedCase{"TimeoutOverAnHour",
                      R"({"type":"load","url":"https://claude.example/login","timeout_ms":3600001})"},
        MalformedCase{"RelativeUrl", R"({"type":"load","url":"/login","timeout_ms":60000})"},
        MalformedCase{"InvalidUrl", R"({"type":"load","url":"https://exa mple/","timeout_ms":60000})"}),
    CaseName());

class MalformedEvent : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedEvent, IsRefused)
{
    EXPECT_FALSE(decodeEvent(GetParam().line).has_value()) << GetParam().line.toStdString();
}

QByteArray cookieList(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += QByteArray(i ? "," : "") + R"({"name":"sessionKey","domain":"claude.example","value":"v"})";
    return R"({"type":"cookies","cookies":[)" + list + "]}";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedEvent,
    ::testing::Values(
        MalformedCase{"UnknownType", R"({"type":"opened"})"},
        MalformedCase{"ClosedWithMore", R"({"type":"closed","why":"user"})"},
        MalformedCase{"CookiesNotAList", R"({"type":"cookies","cookies":{}})"},
        MalformedCase{"CookiesMissing", R"({"type":"cookies"})"},
        MalformedCase{"TooManyCookies", cookieList(int(maxCookies) + 1)},
        MalformedCase{"CookieNotAnObject", R"({"type":"cookies","cookies":["sessionKey=v"]})"},
        MalformedCase{"CookieWithoutName", R"({"type":"cookies","cookies":[{"name":"","domain":"d","value":"v"}]})"},
        MalformedCase{"CookieWithMore",
                      R"({"type":"cookies","cookies":[{"name":"n","domain":"d","value":"v","path":"/"}]})"},
        MalformedCase{"CookieValueNotText", R"({"type":"cookies","cookies":[{"name":"n","domain":"d","value":1}]})"},
        MalformedCase{"CookieWithoutDomain", R"({"type":"cookies","cookies":[{"name":"n","value":"v","x":"d"}]})"}),
    CaseName());

// The cookie's value goes on in a Cookie header: only a token for a name and
// cookie-octets for a value (optionally quoted) come through; a cookie of any other
// form makes the whole line malformed.
struct CookieFormCase {
    const char *name;
    QString cookieName;
    QString value;
    bool kept;
};

void PrintTo(const CookieFormCase &c, std::ostream *os)
{
    *os << c.name;
}

class CookieForm : public ::testing::TestWithParam<CookieFormCase> {};

TEST_P(CookieForm, OnlyWhatACookieHeaderCarriesComesThrough)
{
    const CookieFormCase &c = GetParam();
    const QJsonObject sent{{u"name"_s, c.cookieName}, {u"domain"_s, u"claude.example"_s}, {u"value"_s, c.value}};
    const QJsonObject message{{u"type"_s, u"cookies"_s}, {u"cookies"_s, QJsonArray{sent}}};
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    const auto event = decodeEvent(line);
    ASSERT_EQ(event.has_value(), c.kept);
    if (!c.kept)
        return;
    const QList<QNetworkCookie> read = std::get<Cookies>(*event).cookies;
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().name(), c.cookieName.toUtf8());
    EXPECT_EQ(read.first().value(), c.value.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Cookies, CookieForm,
    ::testing::Values(
        CookieFormCase{"Plain", u"sessionKey"_s, u"sk-ant-sid01-AbC_12"_s, true},
        CookieFormCase{"EveryOctet", u"sessionKey"_s, u"!#$%&'()*+-./0:<=>?@A[]^_`z{|}~"_s, true},
        CookieFormCase{"EveryTokenCharacter", u"!#$%&'*+-.^_`|~09AZaz"_s, u"v"_s, true},
        CookieFormCase{"EmptyValue", u"sessionKey"_s, QString(), true},
        CookieFormCase{"Quoted", u"sessionKey"_s, u"\"abc\""_s, true},
        CookieFormCase{"QuotedEmpty", u"sessionKey"_s, u"\"\""_s, true},
        CookieFormCase{"HeaderInjection", u"sessionKey"_s, u"x\r\nX-Injected: 1"_s, false},
        CookieFormCase{"LineFeed", u"sessionKey"_s, u"x\ny"_s, false},
        CookieFormCase{"Semicolon", u"sessionKey"_s, u"abc; admin=1"_s, false},
        CookieFormCase{"Space", u"sessionKey"_s, u"a b"_s, false},
        CookieFormCase{"Comma", u"sessionKey"_s, u"a,b"_s, false},
        CookieFormCase{"Backslash", u"sessionKey"_s, u"a\\b"_s, false},
        CookieFormCase{"QuoteInside", u"sessionKey"_s, u"a\"b"_s, false},
        CookieFormCase{"LoneQuote", u"sessionKey"_s, u"\""_s, false},
        CookieFormCase{"UnclosedQuote", u"sessionKey"_s, u"\"abc"_s, false},
        CookieFormCase{"Tab", u"sessionKey"_s, u"a\tb"_s, false},
        CookieFormCase{"Nul", u"sessionKey"_s, QString(QChar(u'\0')), false},
        CookieFormCase{"Delete", u"sessionKey"_s, u"a\x7f"_s, false},
        CookieFormCase{"NonAscii", u"sessionKey"_s, u"caf\u00e9"_s, false},
        CookieFormCase{"EmptyName", QString(), u"v"_s, false},
        CookieFormCase{"NameWithSpace", u"session Key"_s, u"v"_s, false},
        CookieFormCase{"NameWithEquals", u"sessionKey=x"_s, u"v"_s, false},
        CookieFormCase{"NameWithLineBreak", u"a\r\nX-Injected"_s, u"v"_s, false},
        CookieFormCase{"NameWithSeparator", u"a/b"_s, u"v"_s, false},
        CookieFormCase{"NonAsciiName", u"\u540d"_s, u"v"_s, false}),
    CaseName());

TEST(ClaudeSignInChannel, OneCookieOfTheWrongFormRefusesTheWholeList)
{
    const QList<QNetworkCookie> cookies = {cookie("sessionKey", u"claude.example"_s, "good"),
                                           cookie("sessionKey", u"claude.example"_s, "x\r\nX-Injected: 1")};
    EXPECT_FALSE(decodeEvent(withoutNewline(encode(Cookies{cookies}))).has_value());
}

TEST(ClaudeSignInChannel, TheLimitIsFine)
{
    EXPECT_TRUE(decodeEvent(cookieList(int(maxCookies))).has_value());
}

TEST(ClaudeSignInLineReader, CutsTheStreamIntoLinesAsTheyArrive)
{
    LineReader reader;
    reader.append("first\nsec");
    EXPECT_EQ(reader.next(), std::optional<QByteArray>("first"));
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_TRUE(reader.hasPartialLine());
    reader.append("ond\n\nthird\n");
    EXPECT_EQ(reader.next(), std::optional<QByteArray>("second"));
    EXPECT_EQ(reader.next(), std::optional<QByteArray>(""));
    EXPECT_EQ(reader.next(), std::optional<QByteArray>("third"));
    EXPECT_EQ(reader.next(), std::nullopt);
    EXPECT_FALSE(reader.hasPartialLine());
    EXPECT_FALSE(reader.malformed());
}

TEST(ClaudeSignInLineReader, ALineMayNotOutgrowTheLimit)
{
    // The longest line, its newline included, in pieces.
    LineReader longest;
    const QByteArray fits(maxLineBytes - 1, 'a');
    longest.append(fits.first(1000));
    longest.append(fits.sliced(1000));
    longest.append("\n");
    EXPECT_EQ(longest.next(), std::optional(fits));
    EXPECT_FALSE(longest.malformed());

    // One byte more, with its newline still to come: refused at once, and for good.
    LineReader unfinished;
    unfinished.append(QByteArray(maxLineBytes, 'a'));
    EXPECT_TRUE(unfinished.malformed());
    unfinished.append("\nfine\n");
    EXPECT_EQ(unfinished.next(), std::nullopt);

    // The same in one piece behind a good line: the good line still counts.
    LineReader behind;
    behind.append("good\n" + QByteArray(maxLineBytes, 'a') + "\nfine\n");
    EXPECT_EQ(behind.next(), std::optional<QByteArray>("good"));
    EXPECT_EQ(behind.next(), std::nullopt);
    EXPECT_TRUE(behind.malformed());
}
