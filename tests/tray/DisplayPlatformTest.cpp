/*
 * Checks which platform name DisplayPlatform::preferred picks from environment variables alone.
 * Each case's NAME=value strings become a QProcessEnvironment, and the answer is compared with the
 * expected name. The cases expect xcb when the variables show Wayland, DISPLAY is present and
 * QT_QPA_PLATFORM is absent or empty.
 */
#include "shell/DisplayPlatform.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

struct PlatformCase {
    std::string name;
    QStringList variables; // NAME=value
    // Empty means no preference; a null and an empty QString compare equal here.
    QString expected;
};

void PrintTo(const PlatformCase &c, std::ostream *os) { *os << c.name; }

class Platform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(Platform, XcbOnlyOnWaylandWithXWaylandAndNoChoiceMade)
{
    QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
    environment.clear();
    // Splitting at the first '=' makes "QT_QPA_PLATFORM=" a variable that is present with an empty
    // value, which differs from leaving it out.
    for (const QString &variable : GetParam().variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    EXPECT_EQ(DisplayPlatform::preferred(environment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Platform, ::testing::Values(
    PlatformCase{"waylandWithXWayland", {u"WAYLAND_DISPLAY=wayland-0"_s, u"DISPLAY=:0"_s}, u"xcb"_s},
    PlatformCase{"waylandSessionType", {u"XDG_SESSION_TYPE=wayland"_s, u"DISPLAY=:1"_s}, u"xcb"_s},
    PlatformCase{"emptyChoiceIsNoChoice", {u"WAYLAND_DISPLAY=wayland-0"_s, u"DISPLAY=:0"_s, u"QT_QPA_PLATFORM="_s},
                 u"xcb"_s},
    PlatformCase{"userChoseWayland", {u"WAYLAND_DISPLAY=wayland-0"_s, u"DISPLAY=:0"_s, u"QT_QPA_PLATFORM=wayland"_s},
                 QString()},
    PlatformCase{"noXWayland", {u"WAYLAND_DISPLAY=wayland-0"_s, u"XDG_SESSION_TYPE=wayland"_s}, QString()},
    PlatformCase{"x11Session", {u"XDG_SESSION_TYPE=x11"_s, u"DISPLAY=:0"_s}, QString()},
    PlatformCase{"nothing", {}, QString()}),
    nuvora::test::CaseName());

} // namespace
