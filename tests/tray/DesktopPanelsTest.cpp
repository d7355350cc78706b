// The application on the panels users have: a watcher that comes long after it, as a
// panel started late; the icon it exports, as a host draws it on light and dark
// panels; its popup under a real window manager (openbox); its mark in a real XEmbed
// tray (trayer) on a dark and a light panel, with and without colours announced by
// the tray; and its named icon on a real panel that draws it as it is (LXQt's).
#include "ApplicationOnADesktop.h"
#include "support/PanelWatcher.h"
#include "support/tray/Contrast.h"
#include "support/tray/X11Windows.h"
#include "support/widgets/RenderOutput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString executable = QStringLiteral(NUVORA_EXECUTABLE);
constexpr int patienceMs = 30'000;

// The most frequent colour along a panel's outer edge: its background around the
// icons it holds.
QColor panelBackground(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (y == 0 || x == 0 || y == picture.height() - 1 || x == picture.width() - 1)
                ++counts[picture.pixel(x, y)];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

// The box around the pixels that differ between two pictures of a panel, in the
// largest group of columns that hold any (another group is, say, a clock that ticked
// meanwhile); empty when none differs.
QRect changedArea(const QImage &before, const QImage &after)
{
    std::vector<int> changed(after.width(), 0);
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x)
            changed[x] += before.pixel(x, y) != after.pixel(x, y);
    }
    int bestFirst = -1;
    int bestLast = -1;
    int bestCount = 0;
    for (int x = 0; x < after.width();) {
        if (changed[x] == 0) {
            ++x;
            continue;
        }
        // Columns a few pixels apart still belong to one icon.
        int last = x;
        int count = 0;
        for (int next = x; next < after.width() && next <= last + 3; ++next) {
            if (changed[next] > 0) {
                last = next;
                count += changed[next];
            }
        }
        if (count > bestCount) {
            bestFirst = x;
            bestLast = last;
            bestCount = count;
        }
        x = last + 1;
    }
    QRect area;
    for (int y = 0; bestCount > 0 && y < after.height(); ++y) {
        for (int x = bestFirst; x <= bestLast; ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Eight times larger, for people to look at.
void saveEnlarged(const QString &name, const QImage &picture)
{
    saveRender(name, picture.scaled(picture.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// A panel that starts twelve seconds after the application, its watcher one that
// never announces the panel's own host (as Xfce's and LXQt's do).
class LatePanel : public ApplicationOnADesktop {
protected:
    bool withNotifierHost() const override { return false; }
};

TEST_F(LatePanel, GetsTheItemOfAnApplicationThatStartedTwelveSecondsEarlier)
{
    QProcess *application = m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    // The application has long given up waiting (10 s) and shown its settings window.
    QTest::qWait(12'000);
    ASSERT_EQ(application->state(), QProcess::Running);

    QDBusConnection panel = QDBusConnection::connectToBus(m_desktop.busAddress(), u"nuvora-late-panel"_s);
    PanelWatcher watcher;
    ASSERT_TRUE(watcher.serve(panel, false));
    ASSERT_TRUE(watcher.serveObject());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registeredItems().isEmpty(); }, patienceMs));
    const QString registered = watcher.registeredItems().constFirst();
    const qsizetype slash = registered.indexOf(u'/');
    const TrayItem item{registered.left(slash), registered.mid(slash)};
    EXPECT_EQ(qint64(panel.interface()->servicePid(item.service).value()), application->processId());
    EXPECT_EQ(m_desktop.itemProperty(item, u"IconName"_s).toString(), u"app.nuvora.Nuvora-symbolic"_s);
    EXPECT_EQ(m_desktop.menuLabels(item), (QStringList{u"设置…"_s, QString(), u"退出 Nuvora"_s}));
    watcher.stop();
    QDBusConnection::disconnectFromBus(u"nuvora-late-panel"_s);
}

class Panels : public ApplicationOnADesktop {};

// What a host draws for the item: the symbolic icon found by its name in the folder
// the item names, recoloured in the panel's text colour (rendered by librsvg as
// GTK-based hosts do), or the item's own pictures. Either holds 3:1 on a dark and a
// light panel.
TEST_F(Panels, TheIconTheItemExportsHoldsThreeToOneOnDarkAndLightPanels)
{
    if (QStandardPaths::findExecutable(u"rsvg-convert"_s).isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/bootstrap installs it)";
    QProcess *application = m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    const std::optional<TrayItem> item = m_desktop.waitForItem(*application);
    ASSERT_TRUE(item);
    const QString name = m_desktop.itemProperty(*item, u"IconName"_s).toString();
    const QString folder = m_desktop.itemProperty(*item, u"IconThemePath"_s).toString();
    const QString file = folder + u"/hicolor/symbolic/apps/"_s + name + u".svg"_s;
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();

    QList<QPair<QSize, QImage>> pictures;
    const QDBusArgument pixmaps = m_desktop.itemProperty(*item, u"IconPixmap"_s).value<QDBusArgument>();
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> bytes;
        pixmaps.endStructure();
        ASSERT_EQ(bytes.size(), qsizetype(width) * height * 4);
        QImage picture(width, height, QImage::Format_ARGB32);
        for (int i = 0; i < width * height; ++i) {
            const auto *argb = reinterpret_cast<const uchar *>(bytes.constData()) + i * 4; // network order
            picture.setPixel(i % width, i / width, qRgba(argb[1], argb[2], argb[3], argb[0]));
        }
        pictures.append({QSize(width, height), picture});
    }
    pixmaps.endArray();
    const auto picture22 = std::find_if(pictures.cbegin(), pictures.cend(), [](const auto &p) { return p.first == QSize(22, 22); });
    ASSERT_NE(picture22, pictures.cend());

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    struct Panel {
        const char *name;
        QColor background;
        QColor text; // the colour a host recolours symbolic icons in
    };
    for (const Panel &panel : {Panel{"dark", QColor(0x2f, 0x2f, 0x2f), QColor(0xee, 0xee, 0xec)},
                               Panel{"light", QColor(0xf0, 0xf0, 0xf0), QColor(0x2e, 0x34, 0x36)}}) {
        SCOPED_TRACE(panel.name);
        // The host's stylesheet, as Plasma's and Qt-based hosts colour symbolic icons.
        QFile style(scratch.filePath(u"host.css"_s));
        ASSERT_TRUE(style.open(QIODevice::WriteOnly | QIODevice::Truncate));
        style.write(".ColorScheme-Text { color: " + panel.text.name().toLatin1() + " !important; }\n");
        style.close();
        const QString png = scratch.filePath(u"icon.png"_s);
        QProcess render;
        render.start(u"rsvg-convert"_s, {u"-w"_s, u"22"_s, u"-h"_s, u"22"_s, u"-s"_s, style.fileName(), u"-o"_s, png, file});
        ASSERT_TRUE(render.waitForFinished(patienceMs));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        const QImage named = Contrast::onPanel(QImage(png).convertToFormat(QImage::Format_ARGB32), panel.background);
        const QImage drawn = Contrast::onPanel(picture22->second, panel.background);
        saveEnlarged(u"tray-exported-named-"_s + QLatin1String(panel.name), named);
        saveEnlarged(u"tray-exported-pixmap-"_s + QLatin1String(panel.name), drawn);
        // Most of the tile stands out in the host's colour; the pictures outline the
        // mark at least, whatever the panel.
        EXPECT_GE(Contrast::pixelsStandingOut(named, panel.background), 150);
        EXPECT_GE(Contrast::pixelsStandingOut(drawn, panel.background), 60);
    }
}

// Under a window manager that lists every normal window in its taskbar, the popup
// still keeps out of taskbars and pagers, and takes the keyboard.
TEST_F(Panels, UnderOpenboxThePopupSkipsTaskbarAndPagerAndTakesTheKeyboard)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/bootstrap installs it)";
    X11Windows windows(m_desktop.display());
    ASSERT_TRUE(windows.isConnected());
    m_desktop.startHelperProgram(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.selectionOwner("WM_S0") != 0; }, patienceMs));

    QProcess *application = m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    const std::optional<TrayItem> item = m_desktop.waitForItem(*application);
    ASSERT_TRUE(item);
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.findShown(u"Nuvora"_s).has_value(); }, patienceMs));
    const X11Window popup = *windows.findShown(u"Nuvora"_s);
    const QStringList state = windows.atomNames(popup.id, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s)) << state.join(u' ').toStdString();
    EXPECT_TRUE(state.contains(u"_NET_WM_STATE_SKIP_PAGER"_s)) << state.join(u' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.activeWindow() == popup.id; }, patienceMs));

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windows.findShown(u"Nuvora"_s).has_value(); }, patienceMs));

    // Opened again, it carries the hints again: managers drop them when it hides.
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.findShown(u"Nuvora"_s).has_value(); }, patienceMs));
    EXPECT_TRUE(windows.atomNames(windows.findShown(u"Nuvora"_s)->id, "_NET_WM_STATE")
                    .contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
}

// A real XEmbed tray on a desktop without any StatusNotifierItem watcher: the
// application shows its mark there once it has waited for a watcher in vain.
struct XEmbedCase {
    std::string name;
    QColor tint;                    // trayer's panel colour
    std::optional<QColor> announced; // _NET_SYSTEM_TRAY_COLORS' foreground, when set
};

void PrintTo(const XEmbedCase &c, std::ostream *os) { *os << c.name; }

class XEmbedTray : public ApplicationOnADesktop, public ::testing::WithParamInterface<XEmbedCase> {
protected:
    bool withNotifierHost() const override { return false; }
};

TEST_P(XEmbedTray, TheMarkHoldsThreeToOneOnThePanel)
{
    if (QStandardPaths::findExecutable(u"trayer"_s).isEmpty())
        GTEST_SKIP() << "trayer is not installed (scripts/bootstrap installs it)";
    const XEmbedCase &c = GetParam();
    X11Windows windows(m_desktop.display());
    ASSERT_TRUE(windows.isConnected());
    m_desktop.startHelperProgram(
        u"trayer"_s, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"request"_s, u"--height"_s,
                      u"24"_s, u"--transparent"_s, u"true"_s, u"--alpha"_s, u"0"_s, u"--tint"_s,
                      u"0x"_s + c.tint.name().mid(1), u"--SetDockType"_s, u"false"_s, u"--SetPartialStrut"_s, u"false"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.selectionOwner("_NET_SYSTEM_TRAY_S0") != 0; }, patienceMs));
    if (c.announced) {
        const auto channel = [](int value) { return quint32(value * 0x101); };
        QList<quint32> colours;
        for (int i = 0; i < 4; ++i)
            colours << channel(c.announced->red()) << channel(c.announced->green()) << channel(c.announced->blue());
        windows.setCardinals(windows.selectionOwner("_NET_SYSTEM_TRAY_S0"), "_NET_SYSTEM_TRAY_COLORS", colours);
    }

    m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    // The panel grows from its empty width once the icon is in, and the icon is
    // painted a moment later.
    QImage panel;
    QColor background;
    const bool painted = QTest::qWaitFor(
        [&] {
            const std::optional<X11Window> found = windows.shown(u"panel"_s);
            if (!found || found->geometry.width() < 20)
                return false;
            panel = windows.screenImage(found->geometry);
            background = panelBackground(panel);
            return Contrast::pixelsStandingOut(panel, background, 1.5) > 20;
        },
        40'000);
    ASSERT_FALSE(panel.isNull());
    saveEnlarged(u"tray-xembed-"_s + QString::fromStdString(c.name), panel);
    ASSERT_TRUE(painted) << "no mark on the panel";
    // The panel is the colour asked for (trayer draws its tint over nothing).
    EXPECT_LT(Contrast::ratio(background, c.tint), 1.1) << background.name().toStdString();

    const int standingOut = Contrast::pixelsStandingOut(panel, background);
    EXPECT_GE(standingOut, 60) << standingOut << " pixels at 3:1 on " << background.name().toStdString();
    if (c.announced) {
        int inAnnouncedColour = 0;
        for (int y = 0; y < panel.height(); ++y) {
            for (int x = 0; x < panel.width(); ++x)
                inAnnouncedColour += QColor(panel.pixel(x, y)) == *c.announced;
        }
        EXPECT_GE(inAnnouncedColour, 100);
    }
}

// Debian's LXQt panel with its default layout (statusnotifier plugin included), whose
// host draws the named icon as it is: on the black panel of no theme, and on the
// light one of the theme the desktop chooses by default.
struct LxqtCase {
    std::string name;
    QString configFolders; // XDG_CONFIG_DIRS: the theme comes with /usr/share's lxqt.conf
    bool darkPanel;
};

void PrintTo(const LxqtCase &c, std::ostream *os) { *os << c.name; }

class LxqtPanel : public ApplicationOnADesktop, public ::testing::WithParamInterface<LxqtCase> {
protected:
    // The panel serves its own watcher.
    bool withNotifierHost() const override { return false; }
};

TEST_P(LxqtPanel, TheItemsIconHoldsThreeToOneOnThePanel)
{
    const QString layout = u"/usr/share/lxqt/panel.conf"_s;
    if (QStandardPaths::findExecutable(u"lxqt-panel"_s).isEmpty() || !QFile::exists(layout))
        GTEST_SKIP() << "lxqt-panel is not installed (scripts/bootstrap installs it)";
    const LxqtCase &c = GetParam();
    X11Windows windows(m_desktop.display());
    ASSERT_TRUE(windows.isConnected());
    ASSERT_TRUE(QDir().mkpath(m_user.filePath(u"config/lxqt"_s)));
    ASSERT_TRUE(QFile::copy(layout, m_user.filePath(u"config/lxqt/panel.conf"_s)));
    QProcessEnvironment session = m_user.environment();
    session.insert(u"XDG_CONFIG_DIRS"_s, c.configFolders);
    m_desktop.launch(u"lxqt-panel"_s, {}, session);

    // The panel along the bottom of the screen, once it is shown and its watcher runs.
    const auto panelWindow = [&]() -> std::optional<QRect> {
        for (const X11Window &window : windows.topLevel()) {
            if (window.viewable && window.geometry.bottom() == TrayDesktop::screenHeight - 1
                && window.geometry.width() == TrayDesktop::screenWidth && window.geometry.height() <= 64)
                return window.geometry;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return panelWindow()
                && m_desktop.bus().interface()->isServiceRegistered(u"org.kde.StatusNotifierWatcher"_s).value();
        },
        patienceMs));
    const QRect strip = *panelWindow();
    // Takes into `picture` what the panel shows until `ready` holds for two pictures a
    // quarter of a second apart; false when it never does.
    const auto settle = [&](QImage &picture, const std::function<bool(const QImage &)> &ready) {
        return QTest::qWaitFor(
            [&] {
                const QImage earlier = windows.screenImage(strip);
                QTest::qWait(250);
                picture = windows.screenImage(strip);
                return !picture.isNull() && picture == earlier && ready(picture);
            },
            patienceMs);
    };
    QImage before;
    ASSERT_TRUE(settle(before, [](const QImage &) { return true; }));

    QProcess *application = m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    ASSERT_TRUE(m_desktop.waitForItem(*application));
    QImage after;
    const bool shown = settle(after, [&](const QImage &now) { return changedArea(before, now).width() >= 12; });
    const QRect mark = changedArea(before, after);
    ASSERT_FALSE(after.isNull());
    const QColor background = panelBackground(after);
    saveEnlarged(u"tray-lxqt-"_s + QString::fromStdString(c.name),
                 shown ? after.copy(mark.adjusted(-40, -strip.height(), 40, strip.height()).intersected(after.rect()))
                       : after);
    ASSERT_TRUE(shown) << "no icon on the panel";
    EXPECT_EQ(Contrast::luminance(background) < 0.2, c.darkPanel) << background.name().toStdString();
    // One icon, as large as panels draw them.
    EXPECT_LE(mark.width(), 40);
    EXPECT_LE(mark.height(), 40);

    const QImage icon = after.copy(mark.adjusted(-3, -3, 3, 3).intersected(after.rect()));
    const int reach = int(std::ceil(std::max(mark.width(), mark.height()) * 2 / 18.0));
    const double outline = Contrast::outlineRatio(icon, background, reach);
    EXPECT_GE(outline, 3.0) << outline << " on " << background.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panels, LxqtPanel,
                         ::testing::Values(LxqtCase{"noTheme", u"/etc/xdg"_s, true},
                                           LxqtCase{"defaultTheme", u"/etc/xdg:/usr/share"_s, false}),
                         [](const ::testing::TestParamInfo<LxqtCase> &row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Panels, XEmbedTray,
    ::testing::Values(XEmbedCase{"dark", QColor(0x2f, 0x2f, 0x2f), std::nullopt},
                      XEmbedCase{"light", QColor(0xf0, 0xf0, 0xf0), std::nullopt},
                      XEmbedCase{"blackAnnouncingLightGrey", QColor(0x00, 0x00, 0x00), QColor(0xd0, 0xd0, 0xd0)}),
    [](const ::testing::TestParamInfo<XEmbedCase> &row) { return row.param.name; });

} // namespace
