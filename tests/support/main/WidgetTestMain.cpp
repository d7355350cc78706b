// The main of the widget test areas (kit, panel, settings, shell views): gtest inside a
// QApplication on the offscreen platform, so views can be shown, painted and clicked
// without a display, with the kit's descriptions for assistive technology installed
// as the program installs them.
#include "ChildrenRunUnsharded.h"

#include "kit/KitAccessibility.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    nuvora::test::ChildrenRunUnsharded::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    nuvora::KitAccessibility::install();
    return RUN_ALL_TESTS();
}
