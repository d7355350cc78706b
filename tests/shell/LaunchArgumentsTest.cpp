// How the launch switches are read: each switch present, absent or given last, and
// the developer artifacts folder that report and render paths must lie in.
#include "shell/LaunchArguments.h"

#include "support/CaseName.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// A row states only what differs from a launch without switches: fields left out expect false or
// no value. The test compares all eight results, so each row also claims that its arguments turn
// nothing else on. Designated initializers must follow the declaration order here, so a new field
// has to keep its place in the rows below.
struct ReadCase {
    std::string name;
    QStringList arguments;
    bool demo = false;
    bool ephemeral = false;
    bool settings = false;
    // No value stands both for a switch that is absent and for one given last with nothing after
    // it; the result does not tell the two apart.
    std::optional<QString> menuCheck{};
    std::optional<QString> render{};
    bool hoverAll = false;
    bool openRefreshList = false;
    bool openAppearanceList = false;
};

class Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Read, TakesEachSwitchAndTheArgumentAfterIt)
{
    const ReadCase &row = GetParam();
    // The program's name goes in front, as in a real argument list, so the rows hold only what a
    // user would type after it.
    const LaunchArguments launch = LaunchArguments::read(QStringList{u"nuvora"_s} + row.arguments);
    EXPECT_EQ(launch.demo, row.demo);
    EXPECT_EQ(launch.ephemeral, row.ephemeral);
    EXPECT_EQ(launch.settings, row.settings);
    EXPECT_EQ(launch.menuCheck, row.menuCheck);
    EXPECT_EQ(launch.render, row.render);
    EXPECT_EQ(launch.hoverAll, row.hoverAll);
    EXPECT_EQ(launch.openRefreshList, row.openRefreshList);
    EXPECT_EQ(launch.openAppearanceList, row.openAppearanceList);
}

// A demo implies an ephemeral launch, while an empty one is ephemeral without being a demo. The
// value switches do not consume what they take: in ValueIsTheNextArgument the menu check gets
// "--qa-render" as its value, and that same argument still acts as a switch and gets "out". With
// "first" and "second" both given to the render switch, "first" is kept.
INSTANTIATE_TEST_SUITE_P(
    Switches, Read,
    ::testing::Values(
        ReadCase{.name = "None", .arguments = {}},
        ReadCase{.name = "Demo", .arguments = {u"--qa-demo"_s}, .demo = true, .ephemeral = true},
        ReadCase{.name = "Empty", .arguments = {u"--qa-empty"_s}, .ephemeral = true},
        ReadCase{.name = "Settings", .arguments = {u"--settings"_s}, .settings = true},
        ReadCase{.name = "HoverAll", .arguments = {u"--qa-hover-all"_s}, .hoverAll = true},
        ReadCase{.name = "RefreshList", .arguments = {u"--qa-dropdown-refresh"_s}, .openRefreshList = true},
        ReadCase{.name = "AppearanceList", .arguments = {u"--qa-dropdown-appearance"_s}, .openAppearanceList = true},
        ReadCase{.name = "BothLists",
                 .arguments = {u"--qa-dropdown-appearance"_s, u"--qa-dropdown-refresh"_s},
                 .openRefreshList = true,
                 .openAppearanceList = true},
        // Switches are whole arguments.
        ReadCase{.name = "NoPrefixMatch",
                 .arguments = {u"--qa-demo=1"_s, u"--settings-x"_s, u"--qa-render-x"_s, u"d"_s, u"--qa-hover-all=1"_s,
                               u"--qa-dropdown-refresh-x"_s, u"--qa-dropdown"_s}},
        ReadCase{.name = "MenuCheckWithValue",
                 .arguments = {u"--qa-menu-check"_s, u"r.json"_s, u"--qa-empty"_s},
                 .ephemeral = true,
                 .menuCheck = u"r.json"_s},
        ReadCase{.name = "MenuCheckLastIgnored", .arguments = {u"--qa-empty"_s, u"--qa-menu-check"_s}, .ephemeral = true},
        ReadCase{.name = "RenderWithValue", .arguments = {u"--qa-render"_s, u"out"_s}, .render = u"out"_s},
        ReadCase{.name = "RenderLastIgnored", .arguments = {u"--qa-demo"_s, u"--qa-render"_s}, .demo = true, .ephemeral = true},
        // A value is the next argument, whatever it looks like.
        ReadCase{.name = "ValueIsTheNextArgument",
                 .arguments = {u"--qa-menu-check"_s, u"--qa-render"_s, u"out"_s},
                 .menuCheck = u"--qa-render"_s,
                 .render = u"out"_s},
        // A menu check without a value leaves the render before it standing.
        ReadCase{.name = "MenuCheckLastKeepsRender",
                 .arguments = {u"--qa-render"_s, u"out"_s, u"--qa-menu-check"_s},
                 .render = u"out"_s},
        ReadCase{.name = "FirstOccurrenceCounts",
                 .arguments = {u"--qa-render"_s, u"first"_s, u"--qa-render"_s, u"second"_s},
                 .render = u"first"_s}),
    CaseName());

// A row without an accepted path expects a refusal.
struct ArtifactCase {
    std::string name;
    QString path;
    std::optional<QString> accepted{}; // relative paths against the current folder
};

class ArtifactPath : public ::testing::TestWithParam<ArtifactCase> {};

// The folders under /w are never created by the test, so the rows expect a verdict that does not
// need the path to exist. An accepted path must come back absolute and cleaned, not as it was
// typed.
TEST_P(ArtifactPath, AcceptsOnlyPathsThatStayInsideTheArtifactsFolder)
{
    const ArtifactCase &row = GetParam();
    std::optional<QString> expected = row.accepted;
    // A relative row is completed when the test runs, so the table need not know the working
    // folder: run from /home/x, "_local_artifacts/r.json" expects
    // "/home/x/_local_artifacts/r.json". The first half of the condition keeps a refusal row from
    // dereferencing an empty optional.
    if (expected && !expected->startsWith(u'/'))
        expected = QDir::currentPath() + u'/' + *expected;
    EXPECT_EQ(LaunchArguments::artifactPath(row.path), expected);
}

// The verdict has to be made on the cleaned path. "/w/_local_artifacts/../r.json" contains the
// folder's name but cleans to "/w/r.json" and is refused, whereas
// "/w/x/../_local_artifacts/r.json" cleans to a path inside it and is accepted. The folder must
// also match as a whole path component: "_local_artifacts2" and "x_local_artifacts" both contain
// the name and are both refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, ArtifactPath,
    ::testing::Values(
        ArtifactCase{.name = "Absolute", .path = u"/w/_local_artifacts/r.json"_s, .accepted = u"/w/_local_artifacts/r.json"_s},
        ArtifactCase{.name = "Relative", .path = u"_local_artifacts/r.json"_s, .accepted = u"_local_artifacts/r.json"_s},
        ArtifactCase{.name = "Nested", .path = u"/w/_local_artifacts/a/b"_s, .accepted = u"/w/_local_artifacts/a/b"_s},
        ArtifactCase{.name = "Elsewhere", .path = u"/tmp/r.json"_s},
        ArtifactCase{.name = "OnlyAPrefix", .path = u"/w/_local_artifacts2/r.json"_s},
        ArtifactCase{.name = "NotAFolder", .path = u"/w/x_local_artifacts/r.json"_s},
        // The folder itself names no file inside it.
        ArtifactCase{.name = "TheFolderItself", .path = u"/w/_local_artifacts"_s},
        ArtifactCase{.name = "DotDotLeaves", .path = u"/w/_local_artifacts/../r.json"_s},
        ArtifactCase{.name = "DotDotLeavesFarther", .path = u"/w/_local_artifacts/../../etc/r.json"_s},
        ArtifactCase{.name = "RelativeDotDotLeaves", .path = u"_local_artifacts/../r.json"_s},
        ArtifactCase{.name = "DotDotStaysInsideAndIsCleaned",
                     .path = u"/w/_local_artifacts/a/../r.json"_s,
                     .accepted = u"/w/_local_artifacts/r.json"_s},
        ArtifactCase{.name = "DotAndDoubleSlashCleaned",
                     .path = u"/w//_local_artifacts/./r.json"_s,
                     .accepted = u"/w/_local_artifacts/r.json"_s},
        ArtifactCase{.name = "DotDotIntoTheFolder",
                     .path = u"/w/x/../_local_artifacts/r.json"_s,
                     .accepted = u"/w/_local_artifacts/r.json"_s}),
    CaseName());

} // namespace
