/*
 * Exercises the life of the menu panel's height: reading it from settings, holding it, announcing
 * changes, saving it after a drag and limiting a requested height to the screen. The loading and
 * saving tests go through real INI files in a temporary folder, so they also cover how QSettings
 * turns text into values. The resize cases call a static function and need neither a file nor a
 * held height.
 */
#include "shell/NuvoraMenuPanelSizing.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString key = QString::fromLatin1(NuvoraMenuPanelSizing::settingsKey);
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The settings file as the user's settings are kept on disk.
class SizingFile : public TempDirTest {
protected:
    QString file() const { return path(u"Nuvora.conf"_s); }
    // Each call opens the file anew. A temporary from here writes its pending changes when
    // destroyed at the end of the statement, so the next call sees them.
    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(file(), QSettings::IniFormat); }
};

struct LoadCase {
    std::string name;
    // QSettings reads plain INI text as a string, but text with an unquoted comma, such as "320,
    // 400", as a string list.
    std::optional<QByteArray> stored; // the value's text in the file; none: no value
    std::optional<double> expected;
};

void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.name; }

class Load : public SizingFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Load, TakesOnlyFiniteNumbersOfAtLeastTheMinimum)
{
    const LoadCase &c = GetParam();
    // Keys under [General] are read without a group prefix. The key is spelled out rather than
    // taken from settingsKey, so renaming the constant fails here instead of silently orphaning
    // heights already on disk.
    writeAll(file(), c.stored ? "[General]\nNuvora.menuPanelHeight=" + *c.stored + "\n" : "[General]\nother=1\n");
    NuvoraMenuPanelSizing sizing;
    sizing.load(settings().get());
    EXPECT_EQ(sizing.height(), c.expected);

    // An unusable value leaves a height already held alone.
    NuvoraMenuPanelSizing holding;
    // With 600 held, a stored "300" leaves 600 in place, while a stored "320" replaces it.
    holding.setHeight(600);
    holding.load(settings().get());
    EXPECT_EQ(holding.height(), c.expected.value_or(600));
}

INSTANTIATE_TEST_SUITE_P(Cases, Load, ::testing::Values(
    LoadCase{"below", "300", std::nullopt},
    LoadCase{"minimum", "320", 320},
    LoadCase{"tallerThanAnyScreen", "5000", 5000}, // the screen limits it only when the panel opens
    LoadCase{"fractionKeptExactly", "664.75", 664.75},
    LoadCase{"text", "tall", std::nullopt},
    LoadCase{"absent", std::nullopt, std::nullopt},
    LoadCase{"infinite", "inf", std::nullopt},
    LoadCase{"notANumber", "nan", std::nullopt},
    LoadCase{"list", "320, 400", std::nullopt}),
    CaseName());

TEST_F(SizingFile, NumbersSetInThisProcessCountAsNumbersAndNothingElseDoes)
{
    QSettings settings(file(), QSettings::IniFormat);
    // Reading back through the same QSettings object yields the QVariant with its original type,
    // which the text cases above cannot show.
    const auto loaded = [&](const QVariant &value) {
        settings.setValue(key, value);
        NuvoraMenuPanelSizing sizing;
        sizing.load(&settings);
        return sizing.height();
    };
    EXPECT_EQ(loaded(700.5), 700.5);
    EXPECT_EQ(loaded(480), 480);
    EXPECT_EQ(loaded(inf), std::nullopt);
    EXPECT_EQ(loaded(true), std::nullopt);
    // 400 alone would pass the minimum, so this value is refused for being a list.
    EXPECT_EQ(loaded(QVariantList{400}), std::nullopt);

    NuvoraMenuPanelSizing sizing;
    sizing.load(nullptr); // the ephemeral store reads nothing
    EXPECT_EQ(sizing.height(), std::nullopt);
}

TEST_F(SizingFile, TheHeightIsSavedAtTheEndOfADragOutsideAnEphemeralStoreOnly)
{
    NuvoraMenuPanelSizing sizing;
    // This call must come before setHeight, since it covers saving with no height. The next two
    // cover the ephemeral flag and a null store, and one check afterwards shows that none of the
    // three wrote the key.
    sizing.saveAfterDrag(settings().get(), false); // no height chosen yet
    sizing.setHeight(640);
    sizing.saveAfterDrag(settings().get(), true);
    sizing.saveAfterDrag(nullptr, false);
    EXPECT_FALSE(settings()->contains(key));

    sizing.saveAfterDrag(settings().get(), false);
    NuvoraMenuPanelSizing nextLaunch;
    nextLaunch.load(settings().get());
    EXPECT_EQ(nextLaunch.height(), 640);
}

TEST_F(SizingFile, UserSettingsAreTheNuvoraFileUnderTheConfigFolder)
{
    // setPath affects only QSettings objects created afterwards, so it has to precede
    // userSettings().
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path());
    const auto settings = NuvoraMenuPanelSizing::userSettings();
    EXPECT_EQ(settings->fileName(), path(u"Nuvora/Nuvora.conf"_s));
}

TEST(Sizing, EveryChangeOfHeightIsAnnounced)
{
    NuvoraMenuPanelSizing sizing;
    QSignalSpy changed(&sizing, &NuvoraMenuPanelSizing::heightChanged);
    sizing.setHeight(500);
    sizing.setHeight(500);
    sizing.setHeight(std::nullopt);
    // Unset to 500 and 500 to unset each signal once; the repeated 500 is silent.
    EXPECT_EQ(changed.size(), 2);
}

struct ResizeCase {
    std::string name;
    std::optional<int> visibleHeight;
    double requested;
    double expected;
};

void PrintTo(const ResizeCase &c, std::ostream *os) { *os << c.name; }

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, RoundsHalvesAwayFromZeroAndHoldsWithinTheScreen)
{
    const ResizeCase &c = GetParam();
    EXPECT_EQ(NuvoraMenuPanelSizing::resizedHeight(c.requested, c.visibleHeight), c.expected);
}

// The upper limit is the visible height less 32: on a 900 screen, 1200 becomes 868. On a 300
// screen that gives 268, below the minimum, and the minimum of 320 wins. Without a screen, 1200
// also gives 868, as if the height were 900. NaN and both infinities give 665 whatever the screen,
// while -0.5 is finite and is raised to 320.
INSTANTIATE_TEST_SUITE_P(Cases, Resize, ::testing::Values(
    ResizeCase{"screen900_700_5", 900, 700.5, 701},
    ResizeCase{"screen900_700_4", 900, 700.4, 700},
    ResizeCase{"screen900_664_5", 900, 664.5, 665},
    ResizeCase{"screen900_100", 900, 100, 320},
    ResizeCase{"screen900_1200", 900, 1200, 868},
    ResizeCase{"screen900_nan", 900, nan, 665},
    ResizeCase{"screen900_inf", 900, inf, 665},
    ResizeCase{"screen900_minusInf", 900, -inf, 665},
    ResizeCase{"screen900_minusHalf", 900, -0.5, 320},
    ResizeCase{"screen300_700_5", 300, 700.5, 320},
    ResizeCase{"screen300_700_4", 300, 700.4, 320},
    ResizeCase{"screen300_100", 300, 100, 320},
    ResizeCase{"screen300_1200", 300, 1200, 320},
    ResizeCase{"screen300_nan", 300, nan, 665}, // unlimited, even above this screen's limit
    ResizeCase{"screen300_minusHalf", 300, -0.5, 320},
    ResizeCase{"noScreen_1200", std::nullopt, 1200, 868},
    ResizeCase{"noScreen_700_5", std::nullopt, 700.5, 701}),
    CaseName());

} // namespace
