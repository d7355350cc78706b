#include "shell/AppContext.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace nuvora;

// The production wiring builds a working store over the user's own folders (the test
// run's temporary XDG folders); the developer modes stay in memory.
TEST(AppContext, WiresTheStoreOverTheUsersFolders)
{
    AppContext normal(false, false);
    EXPECT_FALSE(normal.store().ephemeral());
    EXPECT_EQ(QDir::cleanPath(normal.store().directory()),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Nuvora")));
    EXPECT_TRUE(normal.store().accounts().isEmpty());
    EXPECT_FALSE(normal.store().storageError());

    AppContext demo(true, true);
    EXPECT_TRUE(demo.store().demo());
    EXPECT_EQ(demo.store().accounts().size(), 3);
}
