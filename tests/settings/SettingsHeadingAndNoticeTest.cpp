/*
 * Shows the settings heading and notice in plain windows and reads back fonts, geometry and
 * pixels. Each test sets the colour scheme on the window's ControlContext, then lays the column
 * out at once, so the numbers are final when the checks begin. The notice tests share a scene
 * whose constructor does this set-up, and differ in text, symbol and width. The expected distances
 * are whole logical pixels measured between QRect edges.
 */
#include "settings/SettingsHeading.h"
#include "settings/SettingsNotice.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolIcon.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "support/widgets/RenderOutput.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

TEST(SettingsHeading, TitleOverSecondarySubtitleSevenApart)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new SettingsHeading(u"<i>通用设置</i>"_s, u"设置刷新间隔、外观与隐私选项。"_s);
    column->addWidget(heading);
    window.resize(500, 200);
    window.show();
    // Lays the column out now instead of when a posted event is handled; the geometry checks below
    // run without an event loop.
    column->activate();

    EXPECT_EQ(heading->title(), u"<i>通用设置</i>"_s); // verbatim, never markup
    const TextLabel *title = heading->titleLabel();
    const TextLabel *subtitle = heading->subtitleLabel();
    EXPECT_EQ(title->font().pixelSize(), 25);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(subtitle->font().pixelSize(), 12);
    EXPECT_EQ(subtitle->foreground().style(), ForegroundStyle::secondary);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: a title ending on
    // row 29 and a subtitle starting on row 37 leave 37 - 29 - 1 = 7 free rows.
    EXPECT_EQ(subtitle->geometry().top() - title->geometry().bottom() - 1, 7);
    EXPECT_EQ(title->geometry().left(), subtitle->geometry().left());

    heading->setSubtitle(u"版本 0.1.1 · Build 1"_s);
    EXPECT_EQ(heading->subtitle(), u"版本 0.1.1 · Build 1"_s);
}

// A notice in a column of the given width.
struct NoticeScene {
    NoticeScene(const QString &text, std::optional<Symbol> symbol, int width)
    {
        ControlContext::of(&window)->setColorScheme(ColorScheme::light);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        notice = new SettingsNotice(text, symbol);
        column->addWidget(notice);
        // The stretch takes what is left of the 600 of height, so the notice keeps the height its
        // text asks for.
        column->addStretch();
        window.resize(width, 600);
        window.show();
        column->activate();
    }
    QWidget window;
    // Owned by the window, which became its parent through the layout.
    SettingsNotice *notice;
};

TEST(SettingsNotice, TakesTheFullWidthAndWrapsWithoutCuttingTheText)
{
    const QString message = u"账号登录状态保存在本机系统密钥环。刷新时直接连接对应平台，不经过 Nuvora 服务器。"_s;
    NoticeScene wide(message, Symbol::lockShield, 900);
    NoticeScene narrow(message, Symbol::lockShield, 260);
    for (NoticeScene *scene : {&wide, &narrow}) {
        EXPECT_EQ(scene->notice->width(), scene->window.width());
        const TextLabel *label = scene->notice->label();
        // 14 of padding; the text keeps its whole height at its width.
        EXPECT_EQ(label->geometry().top(), 14);
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
        EXPECT_EQ(scene->notice->height(), label->height() + 28);
    }
    // The same text needs more lines at 260 than at 900, so the height must follow the width.
    EXPECT_GT(narrow.notice->height(), wide.notice->height());
    EXPECT_EQ(narrow.notice->label()->lineSpacing(), 3);
}

TEST(SettingsNotice, SymbolBesideTheTopOfTheText)
{
    NoticeScene scene(u"无法访问系统密钥环，稍后自动重试。"_s, Symbol::exclamationmarkTriangle, 400);
    const auto *symbol = scene.notice->findChild<SymbolView *>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_EQ(symbol->symbol(), Symbol::exclamationmarkTriangle);
    EXPECT_EQ(symbol->geometry().top(), 14);
    EXPECT_EQ(symbol->geometry().left(), 14);
    // right() is the symbol's last column; 1 more is the first free one, and 8 is the gap before
    // the text.
    EXPECT_EQ(scene.notice->label()->geometry().left(), symbol->geometry().right() + 1 + 8);

    // Without a symbol the text stands alone.
    scene.notice->setSymbol(std::nullopt);
    EXPECT_FALSE(symbol->isVisible());
    scene.notice->setSymbol(Symbol::infoCircle);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_EQ(symbol->symbol(), Symbol::infoCircle);
}

TEST(SettingsNotice, SitsOnAFaintAccentPlateWithRoundCorners)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        NoticeScene scene(u"提示"_s, Symbol::infoCircle, 300);
        ControlContext::of(&scene.window)->setColorScheme(scheme);
        const QImage image = test::grabWidget(scene.notice);
        // The accent at 0.05: faint, and green over red like the accent itself.
        const QColor plate = test::pixelAt(image, {200, 3});
        // The sampled point is in the 14 of padding above the text, so no glyph tints it. In 8
        // bits 0.05 becomes 13 / 255, about 0.051, hence the tolerance.
        EXPECT_NEAR(plate.alphaF(), 0.05, 0.01);
        EXPECT_GT(plate.green(), plate.red());
        EXPECT_EQ(test::pixelAt(image, {0.2, 0.2}).alpha(), 0); // the corner is cut
    }
}

} // namespace
} // namespace nuvora
