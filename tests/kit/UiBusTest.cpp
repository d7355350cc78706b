/*
 * Checks through signal spies that each post call on the bus emits its signal once and that the
 * end-editing signal carries the window pointer it was given.
 */
#include "kit/UiBus.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

TEST(UiBus, DeliversBothNotificationsWithTheirWindow)
{
    QWidget window;
    UiBus bus;
    QSignalSpy opened(&bus, &UiBus::panelOpened);
    QSignalSpy ended(&bus, &UiBus::endEditing);

    bus.postPanelOpened();
    bus.postEndEditing(&window);

    EXPECT_EQ(opened.count(), 1);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<QWidget *>(), &window);
}

} // namespace
} // namespace nuvora
