#include "kit/SystemLook.h"

#include "FakePortal.h"
#include "support/PrivateBus.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

const QString appearance = u"org.freedesktop.appearance"_s;
const QString colorScheme = u"color-scheme"_s;
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString animations = u"enable-animations"_s;

// The application palette for one test.
class PaletteScope {
public:
    explicit PaletteScope(const QColor &window) : m_saved(QApplication::palette())
    {
        QPalette palette = m_saved;
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

class SystemLookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    // Offers the portal on the bus.
    void offerPortal()
    {
        portalConnection = bus.connect();
        QDBusConnection &connection = portalConnection;
        ASSERT_TRUE(connection.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(connection.registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    test::PrivateBus bus;
    test::FakePortal portal;
    QDBusConnection portalConnection{QString()};
};

// CTest runs each test in a process of its own, so this look is the first of its
// process, which must hear the portal's changes too: QtDBus drops signals for a
// slot whose argument types it did not know by name when the slot was connected.
TEST_F(SystemLookTest, ReadsThePortalAndFollowsItsChangesLive)
{
    PaletteScope lightPalette(Qt::white);
    portal.values.insert({appearance, colorScheme}, QVariant::fromValue(1u));
    portal.values.insert({gnome, animations}, false);
    offerPortal();

    SystemLook look(bus.connect());
    QSignalSpy changed(&look, &SystemLook::changed);
    // The two answers arrive one by one.
    while (changed.count() < 2 && changed.wait(10000)) {
    }
    EXPECT_EQ(look.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(look.reduceMotion());

    changed.clear();
    portal.change(appearance, colorScheme, QVariant::fromValue(2u)); // prefer light
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(look.colorScheme(), ColorScheme::light);
    EXPECT_TRUE(look.reduceMotion());

    changed.clear();
    portal.change(gnome, animations, true);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_FALSE(look.reduceMotion());
}

TEST_F(SystemLookTest, HearsOnlyThePortalItself)
{
    PaletteScope lightPalette(Qt::white);
    portal.values.insert({appearance, colorScheme}, QVariant::fromValue(0u));
    offerPortal();
    SystemLook look(bus.connect());
    QSignalSpy changed(&look, &SystemLook::changed);

    // Another client on the bus sends the portal's signal from the portal's path.
    QDBusConnection stranger = bus.connect();
    QDBusMessage forged = QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                                     u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    forged << appearance << colorScheme << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
    ASSERT_TRUE(stranger.send(forged));
    // A round trip from the stranger: the bus has passed its signal on by now.
    ASSERT_TRUE(stranger.interface()->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s).value());

    portal.change(gnome, animations, false);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_TRUE(look.reduceMotion());
    EXPECT_EQ(look.colorScheme(), ColorScheme::light);
}

TEST_F(SystemLookTest, WithoutAPortalThePaletteDecidesAndMotionStaysOn)
{
    PaletteScope darkPalette(QColor(30, 30, 30));
    QDBusConnection connection = bus.connect();
    SystemLook look(connection);
    QSignalSpy changed(&look, &SystemLook::changed);
    EXPECT_EQ(look.colorScheme(), ColorScheme::dark);
    EXPECT_FALSE(look.reduceMotion());

    // The answers (errors: nobody owns the name) come before the answer to a later
    // call on the same connection, and change nothing.
    ASSERT_FALSE(connection.interface()->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s).value());
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(look.colorScheme(), ColorScheme::dark);

    // The palette is followed live.
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(light);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(look.colorScheme(), ColorScheme::light);
}

TEST(SystemLook, WithoutABusThePaletteDecides)
{
    PaletteScope darkPalette(QColor(20, 20, 20));
    SystemLook look(QDBusConnection(u"not-connected"_s));
    EXPECT_EQ(look.colorScheme(), ColorScheme::dark);
    EXPECT_FALSE(look.reduceMotion());
}

} // namespace
} // namespace nuvora
