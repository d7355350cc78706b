// Pictures of every button style and surface, light and dark, at pixel ratio 2, in
// the build folder's renders/ directory: for people to look at.
#include "KitTestSupport.h"
#include "kit/AccountActionIcon.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraFooterButton.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraInteraction.h"
#include "kit/NuvoraLoginButton.h"
#include "kit/NuvoraScrollEdgeFade.h"
#include "kit/NuvoraSurfaceLayer.h"
#include "kit/NuvoraTheme.h"
#include "kit/PanelActionIcon.h"
#include "kit/SymbolIcon.h"
#include "support/widgets/RenderOutput.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::Canvas;
using test::Caption;

// The kind is captured by value because the button keeps the returned function and calls it for
// painting, long after this call has ended.
NuvoraPlainButton::Glyph panelGlyph(PanelActionKind kind)
{
    return [kind](QPainter &painter, const QRectF &box, const QColor &color) {
        PanelActionIcon::paint(painter, kind, box, color);
    };
}

// Fixes the symbol and its medium weight; the box and the colour arrive with each call, so one
// glyph can follow the button's state.
NuvoraPlainButton::Glyph symbol(Symbol which)
{
    return [which](QPainter &painter, const QRectF &box, const QColor &color) {
        SymbolIcon::paint(painter, which, box, color, QFont::Medium);
    };
}

// As in the column headings, `pressed` stands for hover and press together.
enum class State { rest, hover, pressed, disabled };

// A row holding one control per state, each in a cell that sets the state.
QWidget *states(const QString &title, const std::function<NuvoraPlainButton *()> &make)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    auto *label = new Caption(title, 11, AppFont::medium, 0.6);
    // This width and the spacing of 14 fix where the first button starts; the headings in
    // `buttonsGallery` rely on the sum.
    label->setFixedWidth(120);
    line->addWidget(label);
    for (const State state : {State::rest, State::hover, State::pressed, State::disabled}) {
        auto *cell = new QWidget;
        auto *cellLine = new QHBoxLayout(cell);
        cellLine->setContentsMargins(0, 0, 0, 0);
        // Hover is a value of the cell's context, so each button needs a cell of its own; set on
        // the whole row, it would show all four as hovered.
        ControlContext::of(cell)->setHoverAll(state == State::hover || state == State::pressed);
        // Called once for each state, so `make` must return a new button every time: the cell
        // takes it over, and the same button returned twice would move from one cell to the next.
        NuvoraPlainButton *button = make();
        cellLine->addWidget(button);
        button->setEnabled(state != State::disabled);
        // The press is set on the interaction object and no event is sent, so this can be done
        // before the window is shown and the test needs no later stage.
        if (state == State::pressed)
            button->interaction()->setPressed(true);
        line->addWidget(cell);
    }
    line->addStretch();
    return row;
}

// Returns a canvas without a parent, which the caller owns. Each row is built by `states`, so a
// new style needs only a title and a function that makes one button.
QWidget *buttonsGallery(ColorScheme scheme)
{
    auto *canvas = new Canvas(scheme);
    auto *column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto *heading = new QWidget;
    auto *headings = new QHBoxLayout(heading);
    headings->setContentsMargins(0, 0, 0, 0);
    headings->setSpacing(14);
    // The 120 of a row's caption plus the 14 of spacing after it, so that the first heading stands
    // over the first button. It has to follow a change to either number in `states`.
    headings->addSpacing(134);
    // The names must stay in the order in which `states` goes through its states.
    for (const QString &name : {u"rest"_s, u"hover"_s, u"hover + press"_s, u"disabled"_s})
        headings->addWidget(new Caption(name, 10, AppFont::regular, 0.5));
    headings->addStretch();
    column->addWidget(heading);
    column->addWidget(states(u"NuvoraButton"_s, [] { return new NuvoraButton(u"加密导出"_s); }));
    column->addWidget(states(u"primary"_s, [] { return new NuvoraButton(u"添加第一个账号"_s, true); }));
    column->addWidget(states(u"with glyph"_s, [] {
        auto *button = new NuvoraButton(u"合并导入"_s);
        // Scales a unit size into a square whose side is worked out by the icon for a size of 12.
        button->setGlyph(symbol(Symbol::squareAndArrowDown), QSizeF(1, 1) * SymbolIcon::side(12));
        return button;
    }));
    column->addWidget(states(u"NuvoraIconButton"_s, [] {
        return new NuvoraIconButton([](QPainter &painter, const QRectF &box, const QColor &color) {
            AccountActionIcon::paint(painter, AccountActionKind::refresh, box, color);
        });
    }));
    column->addWidget(states(u"NuvoraLoginButton"_s, [] { return new NuvoraLoginButton(u"登录 Codex"_s); }));
    column->addWidget(states(u"plain, inset 7"_s, [] {
        auto *button = new NuvoraPlainButton(7, NuvoraControlTone::inset);
        button->setText(u"登录已过期  重新登录"_s);
        button->setFont(AppFont::font(11));
        button->setContentsMargins(8, 0, 8, 0);
        return button;
    }));
    column->addWidget(states(u"plain row"_s, [] {
        auto *button = new NuvoraPlainButton(12, NuvoraControlTone::surface);
        // The layout sits on the button itself, so its content is an ordinary caption and not the
        // button's own text. The fixed size below sets the button's extent whatever the content
        // asks for.
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(12);
        line->addWidget(new Caption(u"通用"_s, 13, AppFont::medium));
        // Keeps the caption at the left edge of the 150 wide button.
        line->addStretch();
        button->setFixedSize(150, 42);
        return button;
    }));
    column->addWidget(states(u"plain, primary"_s, [] {
        auto *button = new NuvoraPlainButton(12, NuvoraControlTone::primary);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(12, 0, 12, 0);
        line->addWidget(new Caption(u"账号"_s, 13, AppFont::semibold));
        line->addStretch();
        button->setFixedSize(150, 42);
        return button;
    }));

    // The panel footer: 390 wide, padding 16, spacing 8.
    auto *footer = new QWidget;
    // The margins take 32 and the two gaps 16, which leaves 390 - 32 - 16 = 342 for the three
    // buttons, or 114 each if they share it equally.
    footer->setFixedWidth(390);
    auto *footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(16, 10, 16, 14);
    footerLine->setSpacing(8);
    for (const auto &[text, kind] : {std::pair{u"添加账号"_s, PanelActionKind::add},
                                     std::pair{u"刷新"_s, PanelActionKind::refresh},
                                     std::pair{u"退出"_s, PanelActionKind::power}}) {
        auto *button = new NuvoraFooterButton(text);
        button->setGlyph(panelGlyph(kind), {16, 16});
        footerLine->addWidget(button);
    }
    auto *footerRow = new QWidget;
    auto *footerRowLine = new QHBoxLayout(footerRow);
    footerRowLine->setContentsMargins(0, 0, 0, 0);
    auto *footerLabel = new Caption(u"NuvoraFooterButton"_s, 11, AppFont::medium, 0.6);
    footerLabel->setFixedWidth(120);
    footerRowLine->addWidget(footerLabel);
    footerRowLine->addSpacing(14);
    footerRowLine->addWidget(footer);
    footerRowLine->addStretch();
    column->addWidget(footerRow);
    return canvas;
}

// Lays out a large card, a small one and a clipped list side by side. They are aligned to the top,
// since their heights differ and they would otherwise be centred in the line.
QWidget *surfacesGallery(ColorScheme scheme)
{
    auto *canvas = new Canvas(scheme);
    auto *line = new QHBoxLayout(canvas);
    line->setContentsMargins(30, 30, 30, 30);
    line->setSpacing(30);

    auto *surface = new NuvoraSurfaceLayer(20);
    auto *content = new QVBoxLayout(surface);
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(8);
    content->addWidget(new Caption(u"通用设置"_s, 17, AppFont::semibold));
    content->addWidget(new Caption(u"设置刷新间隔、外观与隐私选项。"_s, 12, AppFont::regular, 0.6));
    auto *button = new NuvoraButton(u"检查更新…"_s);
    content->addWidget(button);
    content->addStretch();
    surface->setFixedSize(300, 180);
    line->addWidget(surface, 0, Qt::AlignTop);

    auto *small = new NuvoraSurfaceLayer(12);
    auto *smallContent = new QVBoxLayout(small);
    smallContent->setContentsMargins(14, 14, 14, 14);
    smallContent->addWidget(new Caption(u"请在登录窗口完成 Codex 授权"_s, 12, AppFont::regular));
    small->setFixedSize(260, 52);
    line->addWidget(small, 0, Qt::AlignTop);

    // A scrolled list under a 12 / 24 fade.
    auto *viewport = new QWidget;
    // The fixed size clips whatever the list has beyond it, as a child widget is not drawn outside
    // its parent.
    viewport->setFixedSize(200, 180);
    // The viewport gets no layout: one would place the list itself and undo the offset given
    // further down.
    auto *list = new QWidget(viewport);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 0, 16, 0);
    rows->setSpacing(12);
    for (int n = 1; n <= 6; ++n) {
        auto *row = new NuvoraSurfaceLayer(14);
        auto *rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(14, 0, 14, 0);
        rowLine->addWidget(new Caption(u"账号 %1"_s.arg(n), 12, AppFont::medium));
        row->setFixedHeight(44);
        rows->addWidget(row);
    }
    // Six rows of 44 and five gaps of 12 make a height of 324. Moved up by 20, the list shows its
    // part from 20 to 200: the first row loses its top 20, the fourth, from 168 to 212, is cut at
    // the bottom, and the last two are out of sight. A change to the row count, row height or
    // spacing must be repeated here.
    list->setGeometry(0, -20, 200, 6 * 44 + 5 * 12);
    new NuvoraScrollEdgeFade(viewport, 12, 24);
    line->addWidget(viewport, 0, Qt::AlignTop);
    line->addStretch();
    return canvas;
}

// Saves four pictures, two galleries in two schemes, and checks only that each one is not null.
TEST(KitRender, ButtonsAndSurfacesInBothSchemes)
{
    test::ManualClock clock;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;
        // Both entries must have the same type for the list to compile, so a further gallery
        // function has to take a scheme and return a widget as these do.
        for (const auto &[name, make] : {std::pair{u"kit-buttons"_s, &buttonsGallery},
                                         std::pair{u"kit-surfaces"_s, &surfacesGallery}}) {
            std::unique_ptr<QWidget> gallery(make(scheme));
            // The size comes from the layouts, so a gallery grows with its rows and nothing has to
            // be adjusted here.
            gallery->resize(gallery->sizeHint());
            gallery->show();
            // Finishes what showing the window and the preset states have started, so that the
            // picture shows end states and comes out the same on each run.
            clock.settle();
            const QImage image = test::grabWidget(gallery.get());
            EXPECT_FALSE(image.isNull());
            // The name is joined from gallery and scheme, as in "kit-buttons-dark"; two galleries
            // of the same name would share one picture name.
            test::saveRender(name + u"-"_s + suffix, image);
        }
    }
}

} // namespace
} // namespace nuvora
