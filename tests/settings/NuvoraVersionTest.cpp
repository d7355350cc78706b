/*
 * Checks the text that NuvoraVersion::label gives, first for values passed in, present or missing
 * in all four combinations, then for a call without arguments, which must show the version and
 * build number this build was configured with. No widget is needed, as the label is a plain
 * string.
 */
#include "settings/NuvoraVersion.h"

#include "support/CaseName.h"

#include <nuvora/BuildConfig.h>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

struct VersionCase {
    std::string name;
    std::optional<QString> shortVersion;
    std::optional<QString> buildNumber;
    QString expected;
};
void PrintTo(const VersionCase &c, std::ostream *os) { *os << c.name; }

class NuvoraVersionLabel : public ::testing::TestWithParam<VersionCase> {};

TEST_P(NuvoraVersionLabel, DashesEachMissingValueOnItsOwn)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(NuvoraVersion::label(c.shortVersion, c.buildNumber), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, NuvoraVersionLabel,
    ::testing::Values(VersionCase{"Both", u"0.1.1"_s, u"7"_s, u"版本 0.1.1 · Build 7"_s},
                      VersionCase{"NoVersion", std::nullopt, u"7"_s, u"版本 — · Build 7"_s},
                      VersionCase{"NoBuild", u"0.1.1"_s, std::nullopt, u"版本 0.1.1 · Build —"_s},
                      VersionCase{"Neither", std::nullopt, std::nullopt, u"版本 — · Build —"_s}),
    test::CaseName());

TEST(NuvoraVersion, ThisBuildShowsItsConfiguredValues)
{
    // An empty value could leave a gap in the label that still equals the text put together below,
    // so both are required first.
    ASSERT_FALSE(build::version.empty());
    ASSERT_FALSE(build::buildNumber.empty());
    EXPECT_EQ(NuvoraVersion::label(),
              u"版本 "_s + build::text(build::version) + u" · Build "_s + build::text(build::buildNumber));
}

} // namespace
} // namespace nuvora
