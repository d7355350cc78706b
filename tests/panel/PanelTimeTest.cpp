// Times of day and full moments as the panel writes them: hour and minute in the
// locale's own style, never the seconds that some locales' short style carries.
#include "panel/PanelTime.h"

#include "support/CaseName.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// Formats one fixed local moment under four default locales and checks which parts of it appear in
// the text. PanelTime is given no locale, so the fixture changes the process-wide default before
// each case and puts the system's back afterwards. The checks look for digits instead of whole
// strings, because order, separators and the 12 or 24 hour form differ between locales.
struct LocaleCase {
    std::string name;
    QLocale::Language language;
    QLocale::Territory territory;
};

class PanelTimeInLocale : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(GetParam().language, GetParam().territory)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(PanelTimeInLocale, HourAndMinuteWithoutSeconds)
{
    // The seconds are 47 because no other part of the moment contains those digits, so finding
    // them means seconds were written. The hour is not checked, since 13 may read as 1.
    const QDateTime at(QDate(2024, 3, 9), QTime(13, 5, 47), Qt::LocalTime);
    const Timestamp moment = Timestamp::fromDateTime(at);
    const QString time = PanelTime::timeOfDay(moment);
    EXPECT_TRUE(time.contains(u"05"_s)) << time.toStdString();
    EXPECT_FALSE(time.contains(u"47"_s)) << time.toStdString();
    EXPECT_FALSE(time.contains(u"2024"_s)) << time.toStdString();

    const QString full = PanelTime::dateAndTime(moment);
    // The full form must contain the short one unchanged, so both write the time alike.
    EXPECT_TRUE(full.contains(time)) << full.toStdString();
    EXPECT_FALSE(full.contains(u"47"_s)) << full.toStdString();
    EXPECT_TRUE(full.contains(u"9"_s)) << full.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, PanelTimeInLocale,
                         ::testing::Values(LocaleCase{"C", QLocale::C, QLocale::AnyTerritory},
                                           LocaleCase{"English", QLocale::English, QLocale::UnitedStates},
                                           LocaleCase{"German", QLocale::German, QLocale::Germany},
                                           LocaleCase{"Chinese", QLocale::Chinese, QLocale::China}),
                         test::CaseName());

} // namespace
} // namespace nuvora
