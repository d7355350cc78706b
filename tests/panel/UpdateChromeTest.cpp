// The update action's order, the version capsule's texts and the logo button.
#include "panel/UpdateVersionPill.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/UpdateActions.h"
#include "views/UpdateLogoButton.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/PlainText.h"
#include "support/CaseName.h"
#include "views/NuvoraMark.h"

#include <nuvora/BuildConfig.h>

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::ManualClock;

// The shell's side, recording what it is asked in order.
class RecordingActions final : public UpdateActions {
public:
    QStringList steps;
    void closePopup() override { steps.append(u"close"_s); }
    void activateApplication() override { steps.append(u"activate"_s); }
    void checkForUpdates() override { steps.append(u"check"_s); }
};

// Every test starts with a status of its own that offers no update.
class UpdateChrome : public ::testing::Test {
protected:
    NuvoraUpdateStatus status;
};

// Goes through three ways into an update check in turn: the logo, the version pill and a direct
// requestUpdateCheck. Each adds its steps to the same recorder, so the list grows by three each
// time.
TEST_F(UpdateChrome, EveryControlClosesActivatesAndChecksInThatOrder)
{
    // Declared before the window so that it is destroyed after it: the window deletes the logo and
    // the pill, and both were given this pointer.
    RecordingActions shell;
    QWidget window;
    auto *logo = new UpdateLogoButton(35, &shell, &window);
    auto *pill = new UpdateVersionPill(status, &shell, &window);
    pill->move(60, 0);
    window.resize(300, 60);
    window.show();

    QTest::mouseClick(logo->mark(), Qt::LeftButton, {}, QPoint(17, 17));
    EXPECT_EQ(shell.steps, (QStringList{u"close"_s, u"activate"_s, u"check"_s}));
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    requestUpdateCheck(&shell);
    // Three entries of three steps make 9: indexes 0 to 2 come from the logo, 3 to 5 from the pill
    // and 6 to 8 from the direct call, which mid(6) picks out.
    EXPECT_EQ(shell.steps.size(), 9);
    EXPECT_EQ(shell.steps.mid(6), (QStringList{u"close"_s, u"activate"_s, u"check"_s}));
    // The check only asks; the capsule changes with the controller's answer.
    EXPECT_EQ(status.availableVersion(), std::nullopt);
}

// A null UpdateActions is a valid argument for both controls and for requestUpdateCheck; the test
// passes by getting to its end without a crash.
TEST_F(UpdateChrome, WithoutAControllerNothingHappens)
{
    UpdateLogoButton logo(35, nullptr);
    logo.click(); // nothing to reach, nothing breaks
    UpdateVersionPill pill(status, nullptr);
    pill.click();
    requestUpdateCheck(nullptr);
    SUCCEED();
}

struct PillCase {
    std::string name;
    std::optional<QString> offered;
    QString text;
    QString help;
    QString accessible;
};

class PillTexts : public UpdateChrome, public ::testing::WithParamInterface<PillCase> {};

TEST_P(PillTexts, FollowTheStatusLive)
{
    const PillCase &c = GetParam();
    UpdateVersionPill pill(status, nullptr);
    // Set after the pill was built, so the offered texts can only come from the pill following the
    // status, not from what it read on construction.
    status.setAvailableVersion(c.offered);
    EXPECT_EQ(pill.offered(), c.offered.has_value());
    EXPECT_EQ(pill.text(), c.text);
    EXPECT_EQ(pill.toolTip(), PlainText::toolTip(c.help));
    EXPECT_EQ(pill.accessibleName(), c.accessible);
}

const QString running = build::text(build::version);

INSTANTIATE_TEST_SUITE_P(
    UpdateVersionPill, PillTexts,
    ::testing::Values(PillCase{"NoUpdate", std::nullopt, u"v"_s + running, u"检查更新"_s,
                               u"当前版本 "_s + running + u"，检查更新"_s},
                      PillCase{"Offered", u"0.2.0"_s, u"更新至 0.2.0"_s, u"更新至 0.2.0"_s,
                               u"发现新版本 0.2.0，打开更新"_s},
                      // An empty display version still counts as an offer.
                      PillCase{"OfferedEmpty", u""_s, u"更新至 "_s, u"更新至 "_s, u"发现新版本 ，打开更新"_s}),
    test::CaseName{});

TEST_F(UpdateChrome, APillWithoutAVersionShowsADash)
{
    // A null version turns into the dash, and the label still puts its v in front of it. Called
    // without an argument, version() gives the build's own, as the last line checks.
    EXPECT_EQ(UpdateVersionPill::version(QString()), u"—"_s);
    EXPECT_EQ(UpdateVersionPill::version(u"0.1.1"_s), u"0.1.1"_s);
    EXPECT_EQ(UpdateVersionPill::label(std::nullopt, u"—"_s), u"v—"_s);
    EXPECT_EQ(UpdateVersionPill::accessibleNameFor(std::nullopt, u"—"_s), u"当前版本 —，检查更新"_s);
    EXPECT_EQ(UpdateVersionPill::version(), running);
}

TEST_F(UpdateChrome, HoveringThePillDoublesItsTint)
{
    EXPECT_DOUBLE_EQ(UpdateVersionPill::fillOpacity(0), 0.075);
    EXPECT_DOUBLE_EQ(UpdateVersionPill::fillOpacity(1), 0.15);
    ManualClock clock;
    QWidget window;
    auto *pill = new UpdateVersionPill(status, nullptr, &window);
    pill->resize(pill->sizeHint());
    window.show();
    EXPECT_GE(pill->height(), 22);

    test::hoverEnter(pill, pill->rect().center());
    // Stepping the clock by hand stops the fade part way. The bounds of 0.2 and 0.8 are wide, so
    // they prove a gradual change without fixing the easing curve.
    clock.step(90);
    EXPECT_GT(pill->hoverProgress(), 0.2);
    EXPECT_LT(pill->hoverProgress(), 0.8);
    clock.settle();
    EXPECT_EQ(pill->hoverProgress(), 1);

    // The clock is not stepped again after this, so with reduced motion the progress must drop to
    // 0 at once when the pointer leaves.
    ControlContext::of(&window)->setReduceMotion(true);
    test::hoverLeave(pill);
    EXPECT_EQ(pill->hoverProgress(), 0);
}

} // namespace
} // namespace nuvora
