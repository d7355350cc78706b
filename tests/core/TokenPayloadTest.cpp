#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "support/CaseName.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

struct JwtCase {
    const char *name;
    const char *token;
    const char *payload; // the expected object as JSON; "{}" for the empty object
};

void PrintTo(const JwtCase &c, std::ostream *os) { *os << c.name; }

class Jwt : public ::testing::TestWithParam<JwtCase> {};

TEST_P(Jwt, ReadsTheSecondNonEmptyPieceOrGivesAnEmptyObject)
{
    const QJsonObject expected = QJsonDocument::fromJson(GetParam().payload).object();
    EXPECT_EQ(UsageParser::jwt(QString::fromUtf8(GetParam().token)), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Jwt, ::testing::Values(
    JwtCase{"threePieces", "eyJhbGciOiJub25lIn0.eyJzdWIiOiJhYiJ9.c2ln", R"({"sub":"ab"})"},
    JwtCase{"noSignature", "h.eyJzdWIiOiJhYiJ9", R"({"sub":"ab"})"},
    JwtCase{"urlAlphabetMinus", "h.eyJhIjoiPz8-In0.s", R"({"a":"??>"})"},
    JwtCase{"urlAlphabetUnderscore", "h.eyJuIjoiPj4_In0.s", R"({"n":">>?"})"},
    JwtCase{"twoPadCharactersAdded", "h.eyJhIjoxfQ.s", R"({"a":1})"},
    JwtCase{"alreadyPadded", "h.eyJhIjoxfQ==.s", R"({"a":1})"},
    JwtCase{"leadingDotSkipsToThirdPiece", ".eyJhbGciOiJub25lIn0.eyJzdWIiOiJhYiJ9", R"({"sub":"ab"})"},
    JwtCase{"doubleDotIsOneSeparator", "h..eyJzdWIiOiJhYiJ9..s", R"({"sub":"ab"})"},
    JwtCase{"empty", "", "{}"},
    JwtCase{"noDot", "eyJzdWIiOiJhYiJ9", "{}"},
    JwtCase{"oneNonEmptyPiece", ".eyJzdWIiOiJhYiJ9.", "{}"},
    JwtCase{"remainderOfOne", "h.eyJhYiI6MTJ9A.s", "{}"},
    JwtCase{"standardAlphabetPlusStillDecodes", "h.eyJhIjoiPz8+In0.s", R"({"a":"??>"})"},
    JwtCase{"blankInPayload", "h.eyJh IjoxfQ.s", "{}"},
    JwtCase{"nonAsciiInPayload", "h.eyJhIjoxfQé.s", "{}"},
    JwtCase{"paddingInside", "h.eyJh=joxfQ.s", "{}"},
    JwtCase{"payloadNotJson", "h.bm9wZQ.s", "{}"},
    JwtCase{"payloadArray", "h.WzFd.s", "{}"}),
    nuvora::test::CaseName{});

TEST(ResponseObject, ReturnsAnObjectRootAndRefusesEverythingElse)
{
    EXPECT_EQ(UsageParser::object(R"({"a":[1,{"b":null}]})").value("a"_L1).toArray().size(), 2);
    try {
        UsageParser::object("[{}]");
        ADD_FAILURE() << "array accepted";
    } catch (const NuvoraError &error) {
        EXPECT_EQ(error.kind(), NuvoraError::Kind::invalidData);
    }
    // Not JSON at all: the reader's own error passes through.
    for (const char *body : {"", "{", "nope", "1", "\"text\"", "{} {}", "{\"a\":1e400}"})
        EXPECT_THROW(UsageParser::object(body), JsonReadError) << body;
}

struct DateValueCase {
    const char *name;
    QJsonValue value;
    std::optional<double> sinceReference; // none: no date
};

void PrintTo(const DateValueCase &c, std::ostream *os) { *os << c.name; }

class DateValue : public ::testing::TestWithParam<DateValueCase> {};

TEST_P(DateValue, ReadsPositiveEpochNumbersAndInternetDateTexts)
{
    const std::optional<Timestamp> read = UsageParser::date(GetParam().value);
    ASSERT_EQ(read.has_value(), GetParam().sinceReference.has_value());
    if (read) {
        EXPECT_DOUBLE_EQ(read->seconds, *GetParam().sinceReference);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DateValue, ::testing::Values(
    DateValueCase{"unixSecondsWithFraction", QJsonValue(1.5), 1.5 - 978307200},
    DateValueCase{"unixSeconds2024", QJsonValue(1704067200), 725760000},
    DateValueCase{"smallestPositive", QJsonValue(5e-324), 5e-324 - 978307200},
    DateValueCase{"hugeNumberStaysADouble", QJsonValue(1e300), 1e300},
    DateValueCase{"textWithMicroseconds", QJsonValue(u"2024-01-01T00:00:00.250000Z"_s), 725760000.25},
    DateValueCase{"textWithoutFraction", QJsonValue(u"2024-01-01T08:00:00+08:00"_s), 725760000},
    DateValueCase{"zero", QJsonValue(0), std::nullopt},
    DateValueCase{"negative", QJsonValue(-1), std::nullopt},
    DateValueCase{"infinity", QJsonValue(std::numeric_limits<double>::infinity()), std::nullopt},
    DateValueCase{"textWithoutZone", QJsonValue(u"2024-01-01T00:00:00"_s), std::nullopt},
    DateValueCase{"numberAsText", QJsonValue(u"1704067200"_s), std::nullopt},
    DateValueCase{"httpDateText", QJsonValue(u"Mon, 01 Jan 2024 00:00:00 GMT"_s), std::nullopt},
    DateValueCase{"emptyText", QJsonValue(u""_s), std::nullopt},
    DateValueCase{"null", QJsonValue(QJsonValue::Null), std::nullopt},
    DateValueCase{"absent", QJsonValue(QJsonValue::Undefined), std::nullopt},
    DateValueCase{"boolean", QJsonValue(true), std::nullopt},
    DateValueCase{"array", QJsonValue(QJsonArray{1704067200}), std::nullopt},
    DateValueCase{"object", QJsonValue(QJsonObject{{u"at"_s, 1704067200}}), std::nullopt}),
    nuvora::test::CaseName{});

} // namespace
