// The application's own views around the delegate: the end-editing monitor, the
// shared update status and the update controls' actions.
#include "DelegateFixture.h"

#include "kit/InputFocusDismissal.h"
#include "panel/NuvoraUpdateStatus.h"
#include "panel/UpdateActions.h"
#include "kit/UiBus.h"
#include "shell/NuvoraShellViews.h"

#include <QSignalSpy>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class ShellViewsWiring : public DelegateFixture {
protected:
    void SetUp() override
    {
        DelegateFixture::SetUp();
        productionViews = std::make_unique<NuvoraShellViews>();
    }
};

TEST_F(ShellViewsWiring, TheUpdateControlsReachTheDelegateAndItsAnswersTheSharedStatus)
{
    seedAccounts(1);
    launch();
    EXPECT_TRUE(qobject_cast<InputFocusDismissal *>(delegate->focusDismissal()));
    const ViewContext context = delegate->viewContext();
    EXPECT_EQ(&context.store, delegate->store());
    ASSERT_EQ(context.updateActions, delegate.get());

    platform.item->click();
    requestUpdateCheck(context.updateActions); // the logo button's action
    EXPECT_FALSE(platform.popover->shown);
    EXPECT_EQ(updater->checks, 1);

    Q_EMIT updater->updateFound(u"0.2.0"_s);
    EXPECT_EQ(context.updateStatus.availableVersion(), u"0.2.0"_s);
    Q_EMIT updater->noUpdateFound();
    EXPECT_EQ(context.updateStatus.availableVersion(), std::nullopt);
}

TEST_F(ShellViewsWiring, EveryOpeningOfThePopoverIsAnnouncedOnTheViewsBus)
{
    seedAccounts(1);
    launch();
    QSignalSpy opened(&delegate->viewContext().bus, &UiBus::panelOpened);
    platform.item->click();
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(ShellViewsWiring, WithoutAControllerTheUpdateControlsDoNothing)
{
    launch({u"--qa-empty"_s});
    EXPECT_EQ(delegate->viewContext().updateActions, nullptr);
    platform.item->click();
    requestUpdateCheck(delegate->viewContext().updateActions);
    EXPECT_TRUE(platform.popover->shown);
}

} // namespace
