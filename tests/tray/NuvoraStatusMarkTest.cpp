#include "shell/NuvoraStatusMark.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

const QColor ink(30, 160, 90);

struct PixelCase {
    std::string name;
    qreal ratio;
    QPoint pixel; // in device pixels
    int minAlpha;
    int maxAlpha;
};

void PrintTo(const PixelCase &c, std::ostream *os) { *os << c.name; }

class MarkPixels : public ::testing::TestWithParam<PixelCase> {};

// Known points of the 18-point mark: the tile spans 0.5...17.5 with 5.1-point corners;
// the signal line is 1.35 points wide, its flat start at y 9.2108 from x 3.3696.
TEST_P(MarkPixels, CoverageAtKnownPoints)
{
    const PixelCase &c = GetParam();
    const QImage mark = NuvoraStatusMark::image(ink, c.ratio);
    const int alpha = qAlpha(mark.pixel(c.pixel));
    EXPECT_GE(alpha, c.minAlpha) << "alpha " << alpha;
    EXPECT_LE(alpha, c.maxAlpha) << "alpha " << alpha;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkPixels, ::testing::Values(
    PixelCase{"x1_tileInterior", 1, {9, 2}, 255, 255},
    PixelCase{"x1_cornerOutside", 1, {0, 0}, 0, 0},
    PixelCase{"x1_farCornerOutside", 1, {17, 17}, 0, 0},
    PixelCase{"x1_halfCoveredEdge", 1, {0, 9}, 100, 160},
    PixelCase{"x1_lineMostlyCleared", 1, {4, 9}, 0, 70},
    PixelCase{"x1_belowLineOpaque", 1, {4, 11}, 255, 255},
    PixelCase{"x2_tileInterior", 2, {18, 4}, 255, 255},
    PixelCase{"x2_cornerOutside", 2, {1, 1}, 0, 0},
    PixelCase{"x2_lineCentreCleared", 2, {9, 18}, 0, 0},
    // 1.35 points wide, not 5 % of the tile (0.85): the rows beside the centre are
    // mostly cleared too.
    PixelCase{"x2_lineUpperRow", 2, {9, 17}, 0, 60},
    PixelCase{"x2_lineLowerRow", 2, {9, 19}, 20, 110},
    PixelCase{"x2_clearOfLine", 2, {9, 21}, 255, 255},
    // The round start cap reaches 0.675 points left of the line's first point.
    PixelCase{"x2_roundCapCleared", 2, {6, 18}, 0, 0},
    PixelCase{"x2_roundCapEdge", 2, {5, 18}, 1, 254},
    PixelCase{"x2_peakCleared", 2, {15, 11}, 0, 0}),
    nuvora::test::CaseName());

TEST(Mark, IsEighteenPointsAtEachRatio)
{
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage mark = NuvoraStatusMark::image(ink, ratio);
        EXPECT_EQ(mark.size(), QSize(18, 18) * ratio);
        EXPECT_EQ(mark.devicePixelRatio(), ratio);
    }
}

// Clearing only lowers coverage: no pixel anywhere shows another colour than the one
// given, and none under the line shows it at full strength.
TEST(Mark, ShowsOnlyTheGivenColour)
{
    const QImage mark = NuvoraStatusMark::image(ink, 2).convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb pixel = mark.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            if (qAlpha(pixel) == 255)
                ++opaque;
            if (qAlpha(pixel) < 32)
                continue; // too faint for its unpremultiplied colour to be exact
            EXPECT_NEAR(qRed(pixel), ink.red(), 8) << x << "," << y;
            EXPECT_NEAR(qGreen(pixel), ink.green(), 8) << x << "," << y;
            EXPECT_NEAR(qBlue(pixel), ink.blue(), 8) << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 36 * 36 / 2);
}

// The mark for a panel of unknown colour: the tile inside a contrasting edge, the
// signal line drawn in the edge colour.
TEST(Mark, WithAnEdgeOutlinesTheTileAndDrawsTheLine)
{
    const QColor edge(250, 250, 250);
    const QImage mark = NuvoraStatusMark::image(ink, 2, edge).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(mark.pixel(18, 8), ink.rgb());   // the tile inside its edge
    EXPECT_EQ(mark.pixel(18, 2), edge.rgb());  // the edge, 1 point wide inside the tile's rim
    EXPECT_EQ(mark.pixel(9, 18), edge.rgb());  // the line
    EXPECT_EQ(mark.pixel(6, 18), edge.rgb());  // its round start
    EXPECT_EQ(qAlpha(mark.pixel(0, 0)), 0);    // outside the rounded corner
}

// The tray's icon: the painted mark at any size, centred.
TEST(Mark, AsAnIconFillsTheShorterSide)
{
    const QIcon icon = NuvoraStatusMark::icon(ink);
    EXPECT_FALSE(icon.isNull());
    const QImage square = icon.pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(square.size(), QSize(36, 36));
    EXPECT_EQ(square.pixel(18, 4), ink.rgb());
    EXPECT_EQ(qAlpha(square.pixel(9, 18)), 0);
    EXPECT_EQ(qAlpha(square.pixel(0, 0)), 0);
    const QImage wide = icon.pixmap(QSize(44, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(wide.pixel(22, 4), ink.rgb());
    EXPECT_EQ(qAlpha(wide.pixel(2, 18)), 0);
}

// Hosts find the symbolic icon in the folder the item names: beside the program, or
// in the build tree where the program runs from it.
TEST(Mark, TheSymbolicIconLiesInTheFolderBesideTheProgram)
{
    const QString folder = NuvoraStatusMark::iconThemeFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + u"/hicolor/symbolic/apps/app.nuvora.Nuvora-symbolic.svg"_s));
}

// Without our folder a host finds the icon only where it is installed in hicolor.
class InstalledIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        m_savedHome = qgetenv("XDG_DATA_HOME");
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.filePath(u"home"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.filePath(u"system"_s)));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_savedHome);
        qputenv("XDG_DATA_DIRS", m_savedDirs);
    }
    void install(const QString &dataFolder, const QString &themeFolder)
    {
        const QString apps = m_data.filePath(dataFolder + u"/icons/"_s + themeFolder + u"/apps"_s);
        ASSERT_TRUE(QDir().mkpath(apps));
        QFile icon(apps + u"/app.nuvora.Nuvora-symbolic.svg"_s);
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
        icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 18 18\"/>");
    }

    QTemporaryDir m_data;
    QByteArray m_savedHome;
    QByteArray m_savedDirs;
};

TEST_F(InstalledIcon, CountsInHicolorOnly)
{
    EXPECT_FALSE(NuvoraStatusMark::symbolicIconInstalled());
    install(u"system"_s, u"Adwaita/symbolic"_s);
    EXPECT_FALSE(NuvoraStatusMark::symbolicIconInstalled());
    for (const QString &folder : {u"home"_s, u"system"_s}) {
        SCOPED_TRACE(folder.toStdString());
        QDir(m_data.filePath(u"home"_s)).removeRecursively();
        QDir(m_data.filePath(u"system"_s)).removeRecursively();
        install(folder, u"hicolor/symbolic"_s);
        EXPECT_TRUE(NuvoraStatusMark::symbolicIconInstalled());
    }
}

// For people to look at: the mark in each scheme's text colour on its panel colour,
// and the edged mark in the light scheme's ink on both, as is and eight times enlarged.
TEST(Mark, Render)
{
    const QColor lightInk(0x1d, 0x1d, 0x1f);
    const QColor darkInk(0xf5, 0xf5, 0xf7);
    const QColor lightPanel(0xf2, 0xf2, 0xf2);
    const QColor darkPanel(0x2f, 0x2f, 0x2f);
    for (const auto &[name, text, panel, edge] :
         {std::tuple{"light", lightInk, lightPanel, std::optional<QColor>()},
          std::tuple{"dark", darkInk, darkPanel, std::optional<QColor>()},
          std::tuple{"edged-light", lightInk, lightPanel, std::optional<QColor>(darkInk)},
          std::tuple{"edged-dark", lightInk, darkPanel, std::optional<QColor>(darkInk)}}) {
        const QImage mark = NuvoraStatusMark::image(text, 2, edge);
        QImage onPanel(QSize(22, 22) * 2, QImage::Format_ARGB32_Premultiplied);
        onPanel.setDevicePixelRatio(2);
        onPanel.fill(panel);
        QPainter(&onPanel).drawImage(QPoint(2, 2), mark);
        test::saveRender(u"status-mark-"_s + QLatin1String(name), onPanel);
        QImage large = onPanel.scaled(onPanel.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        large.setDevicePixelRatio(2);
        test::saveRender(u"status-mark-"_s + QLatin1String(name) + u"-x8"_s, large);
    }
}

} // namespace
