// The symbolic icon the tray item names, as the two kinds of hosts draw it: recoloured
// for their panel, as GTK-based hosts do, or as it is, as hosts that load it through
// Qt's icons do; on a black, a mid-grey and a white panel.
#include "shell/NuvoraStatusMark.h"
#include "support/CaseName.h"
#include "support/tray/Contrast.h"
#include "support/widgets/RenderOutput.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

enum class Host { recolouring, asItIs };

struct Panel {
    std::string name;
    QColor background;
    QColor text; // what a recolouring host paints symbolic icons in on it
};

const Panel black{"black", QColor(0x00, 0x00, 0x00), QColor(0xee, 0xee, 0xec)};
const Panel midGrey{"midGrey", QColor(0x80, 0x80, 0x80), QColor(0x00, 0x00, 0x00)};
const Panel white{"white", QColor(0xff, 0xff, 0xff), QColor(0x2e, 0x34, 0x36)};

struct HostCase {
    std::string name;
    Host host;
    Panel panel;
    int side; // pixels
};

void PrintTo(const HostCase &c, std::ostream *os) { *os << c.name; }

QString iconFile()
{
    return NuvoraStatusMark::iconThemeFolder() + u"/hicolor/symbolic/apps/"_s + NuvoraStatusMark::symbolicIconName()
        + u".svg"_s;
}

// What GTK hands to librsvg for a symbolic icon: the file included whole under a style
// sheet that forces the foreground onto the fill of every shape and the three state
// colours onto their classes.
QByteArray recolouredAsGtkDoes(const QByteArray &icon, const QColor &foreground)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg version=\"1.1\"\n"
           "     xmlns=\"http://www.w3.org/2000/svg\"\n"
           "     xmlns:xi=\"http://www.w3.org/2001/XInclude\"\n"
           "     width=\"16\"\n"
           "     height=\"16\">\n"
           "  <style type=\"text/css\">\n"
           "    rect,circle,path {\n"
           "      fill: "
        + foreground.name().toLatin1()
        + " !important;\n"
          "    }\n"
          "    .warning {\n"
          "      fill: #f57900 !important;\n"
          "    }\n"
          "    .error {\n"
          "      fill: #cc0000 !important;\n"
          "    }\n"
          "    .success {\n"
          "      fill: #4e9a06 !important;\n"
          "    }\n"
          "  </style>\n"
          "  <xi:include href=\"data:text/xml;base64,"
        + icon.toBase64()
        + "\"/>\n"
          "</svg>";
}

// `svg` drawn by librsvg at `side` pixels square, with its transparency.
QImage render(const QByteArray &svg, int side)
{
    QTemporaryDir scratch;
    EXPECT_TRUE(scratch.isValid());
    QFile input(scratch.filePath(u"icon.svg"_s));
    EXPECT_TRUE(input.open(QIODevice::WriteOnly) && input.write(svg) == svg.size());
    input.close();
    const QString png = scratch.filePath(u"icon.png"_s);
    QProcess convert;
    convert.start(u"rsvg-convert"_s,
                  {u"-w"_s, QString::number(side), u"-h"_s, QString::number(side), u"-o"_s, png, input.fileName()});
    EXPECT_TRUE(convert.waitForFinished(30'000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return QImage(png).convertToFormat(QImage::Format_ARGB32);
}

class SymbolicIconFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"rsvg-convert"_s).isEmpty())
            GTEST_SKIP() << "rsvg-convert is not installed (scripts/bootstrap installs it)";
        QFile file(iconFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << iconFile().toStdString();
        m_icon = file.readAll();
    }

    QByteArray m_icon;
};

// Recoloured, it is the mark the application paints, to the pixel: the layers that
// give it its edge where it is drawn as it is leave no trace, not even along the
// borders of its line, where two layers' smoothed borders on one another would thicken
// the smoothing and slim the line.
TEST_F(SymbolicIconFile, RecolouredItCoversWhatThePaintedMarkCovers)
{
    const QColor text(0xee, 0xee, 0xec);
    const QImage drawn = render(recolouredAsGtkDoes(m_icon, text), 36);
    const QImage painted = NuvoraStatusMark::image(text, 2).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), painted.size());
    int apart = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            apart += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(painted.pixel(x, y))) > 24;
    }
    // Two renderers smooth a few border pixels differently.
    EXPECT_LE(apart, 12);
}

class SymbolicIcon : public SymbolicIconFile, public ::testing::WithParamInterface<HostCase> {};

// Its outline holds 3:1 on the panel: in the host's colour alone where the host
// recolours it, so that what those hosts show stays the mark they always drew, and by
// its light edge or its dark body where the host draws it as it is.
TEST_P(SymbolicIcon, ItsOutlineHoldsThreeToOneOnThePanel)
{
    const HostCase &c = GetParam();
    const QImage drawn =
        render(c.host == Host::recolouring ? recolouredAsGtkDoes(m_icon, c.panel.text) : m_icon, c.side);
    ASSERT_EQ(drawn.size(), QSize(c.side, c.side));
    const QImage laid = Contrast::onPanel(drawn, c.panel.background);
    saveRender(u"symbolic-icon-"_s + QString::fromStdString(c.name),
               laid.scaled(laid.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    // Two of the mark's eighteen units: past its edges to the body they outline.
    const int reach = int(std::ceil(c.side * 2 / 18.0));
    const double outline = Contrast::outlineRatio(laid, c.panel.background, reach);
    EXPECT_GE(outline, 3.0) << outline;

    if (c.host == Host::recolouring) {
        // Nothing keeps a colour of its own through the recolouring: every pixel is the
        // host's colour, at some coverage.
        int covered = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                if (qAlpha(pixel) == 255)
                    ++covered;
                if (qAlpha(pixel) < 32)
                    continue; // too faint for its colour to be exact
                ASSERT_LE(std::abs(qRed(pixel) - c.panel.text.red()) + std::abs(qGreen(pixel) - c.panel.text.green())
                              + std::abs(qBlue(pixel) - c.panel.text.blue()),
                          12)
                    << x << "," << y << " is " << QColor(pixel).name().toStdString();
            }
        }
        EXPECT_GT(covered, c.side * c.side / 2);
        EXPECT_NEAR(outline, Contrast::ratio(c.panel.text, c.panel.background), 0.01);
    }
}

std::vector<HostCase> hostCases()
{
    std::vector<HostCase> cases;
    for (const auto &[host, hostName] : {std::pair{Host::recolouring, "recoloured"}, std::pair{Host::asItIs, "asItIs"}}) {
        for (const Panel &panel : {black, midGrey, white}) {
            for (const int side : {16, 22})
                cases.push_back({std::string(hostName) + "_" + panel.name + "_" + std::to_string(side), host, panel, side});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Hosts, SymbolicIcon, ::testing::ValuesIn(hostCases()), CaseName());

} // namespace
