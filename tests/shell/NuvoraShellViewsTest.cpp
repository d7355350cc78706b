// The application's own views around the delegate: the end-editing monitor, the
// shared update status and the update controls' actions.
#include "DelegateFixture.h"

#include "kit/InputFocusDismissal.h"
#include "panel/NuvoraUpdateStatus.h"
#include "shell/NuvoraShellViews.h"
#include "views/UpdateActions.h"

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class ShellViewsWiring : public DelegateFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the real views are in place before a test calls
        // launch().
        DelegateFixture::SetUp();
        productionViews = std::make_unique<NuvoraShellViews>();
    }
};

TEST_F(ShellViewsWiring, TheUpdateControlsReachTheDelegateAndItsAnswersTheSharedStatus)
{
    seedAccounts(1);
    launch();
    EXPECT_TRUE(qobject_cast<InputFocusDismissal *>(delegate->focusDismissal()));
    // Fatal on failure, since the rest of the test acts through this registration.
    ASSERT_EQ(UpdateActions::registered(), delegate.get());

    // The click opens the popover, so finding it hidden after the request shows that the request
    // closed it.
    platform.item->click();
    requestUpdateCheck(); // the logo button's action
    EXPECT_FALSE(platform.popover->shown);
    EXPECT_EQ(updater->checks, 1);

    Q_EMIT updater->updateFound(u"0.2.0"_s);
    EXPECT_EQ(NuvoraUpdateStatus::shared().availableVersion(), u"0.2.0"_s);
    Q_EMIT updater->noUpdateFound();
    EXPECT_EQ(NuvoraUpdateStatus::shared().availableVersion(), std::nullopt);

    // The registration must go with the delegate, or the controls would be left with a dangling
    // pointer.
    delegate.reset();
    EXPECT_EQ(UpdateActions::registered(), nullptr);
}

// The popover serves as the witness here: a request that reached a delegate would have closed it,
// as in the test above.
TEST_F(ShellViewsWiring, WithoutAControllerTheUpdateControlsDoNothing)
{
    launch({u"--qa-empty"_s});
    EXPECT_EQ(UpdateActions::registered(), nullptr);
    platform.item->click();
    requestUpdateCheck();
    EXPECT_TRUE(platform.popover->shown);
}

} // namespace
