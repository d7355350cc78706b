// Windows drawn as floating surfaces: see-through with a shadow where the desktop
// composites, cut to their outline with a clean edge where it does not; and the
// desktop's own answer, asked of a real X server with and without a real compositing
// manager.
#include "kit/FloatingSurface.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/DesktopCompositing.h"
#include "kit/NuvoraTheme.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::near;
using test::pixelAt;

class FloatingWindow final : public QWidget {
public:
    explicit FloatingWindow(QWidget *owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), surface(new FloatingSurface(this, 17))
    {
        resize(QSize(184, 120).grownBy(surface->margins()));
    }
    FloatingSurface *surface;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        surface->paint(painter);
    }
};

// `over` with `color` laid over it, as the painter blends.
QColor over(const QColor &under, const QColor &color)
{
    const qreal a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + under.redF() * (1 - a)),
                            float(color.greenF() * a + under.greenF() * (1 - a)),
                            float(color.blueF() * a + under.blueF() * (1 - a)));
}

struct LookCase {
    std::string name;
    bool composited;
    ColorScheme scheme;
};

class FloatingSurfaceLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(FloatingSurfaceLooks, SeeThroughWithAShadowOrCutWithAnEdge)
{
    const LookCase &c = GetParam();
    QWidget owner;
    ControlContext::of(&owner)->setColorScheme(c.scheme);
    ControlContext::of(&owner)->setWindowsComposited(c.composited);
    auto *window = new FloatingWindow(&owner);
    window->show();
    const FloatingSurface &surface = *window->surface;
    const QRect plate = surface.plate();
    ASSERT_EQ(plate.size(), QSize(184, 120));
    EXPECT_EQ(surface.isTranslucent(), c.composited);
    EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), c.composited);

    const QImage image = test::grabWidget(window);
    const QColor surfaceColor = NuvoraTheme::surface(c.scheme);
    EXPECT_TRUE(near(pixelAt(image, plate.center()), surfaceColor));
    const QPointF topMiddle(plate.center().x(), plate.top() + 0.25);
    if (c.composited) {
        const QMargins room = surface.margins();
        EXPECT_GT(room.left(), 0);
        EXPECT_GT(room.bottom(), room.top()); // the shadow falls downwards
        EXPECT_TRUE(window->mask().isEmpty());
        // Shadow under the plate, nothing far out in the window's corner, and the
        // plate's own corner rounded away.
        EXPECT_GT(pixelAt(image, {qreal(plate.center().x()), plate.bottom() + 4.0}).alpha(), 0);
        EXPECT_EQ(pixelAt(image, {0, 0}).alpha(), 0);
        EXPECT_LT(pixelAt(image, plate.topLeft()).alpha(), 128);
        // The hairline just inside the straight edge.
        EXPECT_TRUE(near(pixelAt(image, topMiddle), over(surfaceColor, FloatingSurface::hairline(c.scheme)), 3));
    } else {
        EXPECT_EQ(surface.margins(), QMargins());
        EXPECT_EQ(plate, window->rect());
        // Cut to the continuous outline: the corners are outside, the edges inside.
        const QRegion cut = window->mask();
        EXPECT_FALSE(cut.contains(QPoint(0, 0)));
        EXPECT_FALSE(cut.contains(QPoint(183, 119)));
        EXPECT_TRUE(cut.contains(QPoint(92, 0)));
        EXPECT_TRUE(cut.contains(QPoint(0, 60)));
        // The edge along the cut, the plate inside it.
        const QColor edge = over(surfaceColor, FloatingSurface::cutEdge(c.scheme));
        EXPECT_TRUE(near(pixelAt(image, topMiddle), edge, 3));
        EXPECT_TRUE(near(pixelAt(image, {0.25, 60}), edge, 3));
        EXPECT_TRUE(near(pixelAt(image, {92, 1.5}), surfaceColor));
        // The cut follows the window's size, and takes every edge's outermost pixels.
        window->resize(200, 150);
        EXPECT_TRUE(window->mask().contains(QPoint(199, 75)));
        EXPECT_TRUE(window->mask().contains(QPoint(100, 149)));
        EXPECT_FALSE(window->mask().contains(QPoint(199, 149)));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, FloatingSurfaceLooks,
                         ::testing::Values(LookCase{"compositedLight", true, ColorScheme::light},
                                           LookCase{"compositedDark", true, ColorScheme::dark},
                                           LookCase{"cutLight", false, ColorScheme::light},
                                           LookCase{"cutDark", false, ColorScheme::dark}),
                         test::CaseName());

// A private X server for one test, with nothing on it but what the test starts.
class XServer {
public:
    XServer()
    {
        m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"320x240x24"_s, u"-nolisten"_s,
                                   u"tcp"_s});
        // The server writes its display number once it accepts clients.
        const QDeadlineTimer deadline(std::chrono::seconds(20));
        m_server.waitForStarted(20000);
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running && !deadline.hasExpired())
            m_server.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (m_server.canReadLine())
            m_display = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
        if (!m_display.isEmpty())
            m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    }
    ~XServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        for (QProcess *process : {&m_client, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished();
        }
    }

    bool isUp() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_connection_t *connection() const { return m_connection; }
    // Starts `program` as a client of this server.
    void run(const QString &program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_display);
        m_client.setProcessEnvironment(environment);
        m_client.start(program, QStringList());
    }
    void stopClient()
    {
        m_client.terminate();
        m_client.waitForFinished(10000);
    }

private:
    QProcess m_server;
    QProcess m_client;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
};

bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

TEST(DesktopCompositing, SeesACompositingManagerComeAndGo)
{
    for (const QString &program : {u"Xvfb"_s, u"xcompmgr"_s}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program.toStdString() << " is not installed";
    }
    XServer server;
    ASSERT_TRUE(server.isUp());
    EXPECT_FALSE(DesktopCompositing::managerRunning(server.connection()));

    server.run(u"xcompmgr"_s);
    EXPECT_TRUE(waitFor([&] { return DesktopCompositing::managerRunning(server.connection()); }));

    server.stopClient();
    EXPECT_TRUE(waitFor([&] { return !DesktopCompositing::managerRunning(server.connection()); }));
    EXPECT_FALSE(DesktopCompositing::managerRunning(nullptr));
}

} // namespace
} // namespace nuvora
