// Pictures of the input controls (switch, dropdown with its open list, text fields),
// light and dark, at pixel ratio 2, in the build folder's renders/ directory: for
// people to look at.
#include "KitTestSupport.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/DropdownList.h"
#include "kit/NuvoraDropdown.h"
#include "kit/NuvoraFieldChrome.h"
#include "kit/NuvoraFieldFeedback.h"
#include "kit/NuvoraInteraction.h"
#include "kit/NuvoraSurfaceLayer.h"
#include "kit/NuvoraSwitchStyle.h"
#include "kit/NuvoraTheme.h"
#include "kit/UiBus.h"
#include "support/widgets/RenderOutput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::Canvas;
using test::Caption;

// One set of states serves the switches, the dropdowns and the fields. The field rows use
// `pressed` for a focused field and caption it "focused" themselves, so `stateName` is bypassed
// there.
enum class State { rest, hover, pressed, disabled };

// `pressed` reads "hover + press" because the switch and dropdown galleries put the control under
// hover as well before pressing it.
QString stateName(State state)
{
    switch (state) {
    case State::rest:
        return u"rest"_s;
    case State::hover:
        return u"hover"_s;
    case State::pressed:
        return u"hover + press"_s;
    case State::disabled:
        return u"disabled"_s;
    }
    // Reached only by a value outside the enumerators, which gives a null string and so an empty
    // caption.
    return {};
}

// A card of rows, each a caption and a line of controls.
struct Gallery {
    // Only a handle for building: the struct has no destructor, so the canvas outlives it. The
    // gallery functions return `canvas` without a parent, and whoever calls them must delete it.
    explicit Gallery(ColorScheme scheme) : canvas(new Canvas(scheme))
    {
        auto *outer = new QVBoxLayout(canvas);
        outer->setContentsMargins(24, 24, 24, 24);
        card = new NuvoraSurfaceLayer(20);
        outer->addWidget(card);
        rows = new QVBoxLayout(card);
        rows->setContentsMargins(20, 20, 20, 20);
        rows->setSpacing(16);
    }

    // Hands back the line with its caption already in place, so callers append their controls and
    // then a stretch. The line has no parent until `addLayout` adopts it, which also moves the
    // caption under the card.
    QHBoxLayout *row(const QString &title)
    {
        auto *line = new QHBoxLayout;
        line->setSpacing(16);
        auto *caption = new Caption(title, 11, AppFont::medium, 0.6);
        // A fixed width makes the controls of every row start at the same place: 150 for the
        // caption plus 16 of spacing, whatever the length of the title.
        caption->setFixedWidth(150);
        line->addWidget(caption);
        rows->addLayout(line);
        return line;
    }

    Canvas *canvas;
    NuvoraSurfaceLayer *card;
    QVBoxLayout *rows;
};

// Returns a cell without a parent; the line it is added to takes it over together with the control
// and its caption.
QWidget *labelled(QWidget *control, const QString &label)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new Caption(label, 10, AppFont::regular, 0.45));
    // Left alignment keeps the control at its own width. Without it the column would stretch the
    // control whenever the caption is the wider of the two.
    column->addWidget(control, 0, Qt::AlignLeft);
    return cell;
}

// After the window is laid out and shown: puts each control in its state. Those in
// `moving` start after the others have settled and are caught partway.
using Stage = std::function<void()>;
// The stages hold bare pointers to the gallery's controls, so they may run only while that gallery
// exists. A stage added to the wrong list is either carried to its end by the second settle or
// caught halfway.
struct Stages {
    QList<Stage> settled;
    QList<Stage> moving;
};

// Builds eight switches, off and on in four states. Checked and enabled are set at once, while
// hover and press are sent as events and so wait in `stages.settled` until the window is shown.
QWidget *switchesGallery(ColorScheme scheme, Stages &stages)
{
    Gallery gallery(scheme);
    for (const bool on : {false, true}) {
        QHBoxLayout *line = gallery.row(on ? u"NuvoraSwitchStyle on"_s : u"NuvoraSwitchStyle off"_s);
        for (const State state : {State::rest, State::hover, State::pressed, State::disabled}) {
            auto *control = new NuvoraSwitchStyle(u"隐藏完整邮箱"_s);
            control->setChecked(on);
            control->setEnabled(state != State::disabled);
            line->addWidget(labelled(control, stateName(state)));
            // Both captures are by value, as the loop variables are gone by the time the stage
            // runs. A pressed switch is entered first and then pressed without a release, so it is
            // still held down when the picture is taken.
            stages.settled.append([control, state] {
                if (state == State::hover || state == State::pressed)
                    test::hoverEnter(control, QPointF(22, 13));
                if (state == State::pressed)
                    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(22, 13));
            });
        }
        line->addStretch();
    }
    return gallery.canvas;
}

// The value is the bare number and the text is made from it, so 5 gives "每 5 分钟". Callers select
// by a number from this list.
QList<NuvoraDropdown::Option> intervals()
{
    QList<NuvoraDropdown::Option> options;
    for (const int value : {1, 3, 5, 10, 15})
        options.append({value, u"每 %1 分钟"_s.arg(value)});
    return options;
}

// Needs no stages, since every state is set while building. The unused parameter stays so that the
// signature fits `Make` in the test below.
QWidget *dropdownsGallery(ColorScheme scheme, Stages &)
{
    Gallery gallery(scheme);
    QHBoxLayout *line = gallery.row(u"NuvoraDropdown"_s);
    for (const State state : {State::rest, State::hover, State::pressed, State::disabled}) {
        auto *cell = new QWidget;
        auto *cellLine = new QHBoxLayout(cell);
        cellLine->setContentsMargins(0, 0, 0, 0);
        // Hover comes from the context and not from an event. Each dropdown has a cell of its own
        // so that the value set for one state does not reach its neighbours in the row.
        ControlContext::of(cell)->setHoverAll(state == State::hover || state == State::pressed);
        auto *dropdown = new NuvoraDropdown(u"刷新间隔"_s, intervals());
        dropdown->setSelection(5);
        dropdown->setEnabled(state != State::disabled);
        cellLine->addWidget(dropdown);
        // Set on the interaction object directly, with no mouse event sent to the dropdown.
        if (state == State::pressed)
            dropdown->interaction()->setPressed(true);
        line->addWidget(labelled(cell, stateName(state)));
    }
    line->addStretch();
    QHBoxLayout *appearance = gallery.row(u"long label"_s);
    // A single option with a string as its value, where `intervals()` uses numbers; its text is
    // long so that the label has something to elide.
    auto *wide = new NuvoraDropdown(u"外观"_s, {{u"system"_s, u"跟随系统设置的外观与配色"_s}});
    appearance->addWidget(labelled(wide, u"elided"_s));
    appearance->addStretch();
    return gallery.canvas;
}

// The general page's first row with its dropdown open: the window and its list
// window drawn together where they are on the screen, the list see-through with its
// shadow where the desktop composites, else cut to its outline.
QImage openDropdownPicture(ColorScheme scheme, bool composited, test::ManualClock &clock)
{
    auto window = std::make_unique<Canvas>(scheme);
    // Set before the dropdown is built and opened, so that the answer is already there when the
    // list window appears.
    ControlContext::of(window.get())->setWindowsComposited(composited);
    auto *outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(24, 24, 24, 24);
    auto *card = new NuvoraSurfaceLayer(20);
    outer->addWidget(card);
    // Takes up the spare height of the 360 high window, so the card stays at the top at its own
    // height.
    outer->addStretch();
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(20, 20, 20, 20);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(new Caption(u"自动刷新"_s, 13, AppFont::medium));
    titles->addWidget(new Caption(u"平台限流时会自动延长等待时间"_s, 11, AppFont::regular, 0.5));
    line->addLayout(titles);
    line->addStretch();
    auto *dropdown = new NuvoraDropdown(u"刷新间隔"_s, intervals());
    dropdown->setSelection(5);
    line->addWidget(dropdown);
    window->resize(460, 360);
    window->move(0, 0);
    window->show();
    dropdown->setExpanded(true);
    dropdown->list()->setMarks(dropdown->selectedIndex(), 3);
    // Runs the opening to its end on the manual clock; grabbed sooner, the list could be caught
    // partway.
    clock.settle();

    QImage picture = test::grabWidget(window.get());
    // The list is a window of its own, so grabbing the main window does not include it and it
    // needs a second picture.
    const QImage list = test::grabWidget(dropdown->list());
    QPainter painter(&picture);
    // Both positions are on the screen, and their difference is the list's place inside the
    // window. With the window at (10, 20) and the list at (310, 110), the list is drawn at (300,
    // 90), so the result holds even if the window is not placed at (0, 0).
    painter.drawImage(dropdown->list()->geometry().topLeft() - window->geometry().topLeft(), list);
    // Ended before `picture` is returned, so that no painter is still active on the image when it
    // is handed over.
    painter.end();
    // Closes the list while the window and the dropdown still exist; both are deleted on return.
    dropdown->setExpanded(false);
    return picture;
}

QWidget *fieldsGallery(ColorScheme scheme, Stages &stages)
{
    Gallery gallery(scheme);
    // The fields' end-editing notices; the pictures post none.
    auto *bus = new UiBus;
    // The fields are built on a reference to the bus, so it is tied to the canvas and not to this
    // function, which returns before the fields are shown.
    bus->setParent(gallery.canvas);
    QHBoxLayout *compact = gallery.row(u"NuvoraFieldFeedback"_s);
    for (const State state : {State::rest, State::hover, State::pressed, State::disabled}) {
        auto *field = new NuvoraFieldFeedback(*bus);
        field->field()->setFont(AppFont::font(14, AppFont::semibold));
        field->field()->setPlaceholderText(u"工作账号 / 个人账号"_s);
        // The resting field stays empty and so shows its placeholder; the others show entered
        // text.
        if (state != State::rest)
            field->field()->setText(u"个人账号"_s);
        field->setFixedWidth(170);
        field->setEnabled(state != State::disabled);
        const QString name = state == State::pressed ? u"focused"_s : stateName(state);
        compact->addWidget(labelled(field, name));
        // Focus is set on the field itself and not through the keyboard focus, which one widget at
        // a time can hold: this gallery shows two focused fields at once.
        stages.settled.append([field, state] {
            if (state == State::hover)
                test::hoverEnter(field, QPointF(80, 13));
            if (state == State::pressed)
                field->setFocused(true);
        });
    }
    compact->addStretch();

    QHBoxLayout *regular = gallery.row(u"NuvoraFieldChrome 11"_s);
    for (const State state : {State::rest, State::hover, State::pressed}) {
        auto *box = new NuvoraFieldChrome(11, false);
        auto *line = new QHBoxLayout(box);
        // Leaves 240 - 2 * 12 = 216 for the text inside the chrome.
        line->setContentsMargins(12, 0, 12, 0);
        auto *password = new QLineEdit;
        // The line edit drops its own frame, as the box around it is the one being pictured.
        password->setFrame(false);
        password->setEchoMode(QLineEdit::Password);
        password->setFont(AppFont::font(12));
        password->setPlaceholderText(u"至少 12 个字符"_s);
        // Drawn as password characters because of the echo mode, while the placeholder of the
        // resting field stays readable. The text has 13 characters, enough for the 12 the
        // placeholder asks for.
        if (state != State::rest)
            password->setText(u"correct horse"_s);
        line->addWidget(password);
        box->setFixedSize(240, 42);
        const QString name = state == State::pressed ? u"focused"_s : stateName(state);
        regular->addWidget(labelled(box, name));
        stages.settled.append([box, state] {
            if (state == State::hover)
                test::hoverEnter(box, QPointF(100, 21));
            if (state == State::pressed)
                box->setFocused(true);
        });
    }
    auto *sweeping = new NuvoraFieldFeedback(*bus);
    sweeping->field()->setFont(AppFont::font(14, AppFont::semibold));
    sweeping->field()->setText(u"个人账号"_s);
    sweeping->setFixedWidth(170);
    // The time in this caption is the sum of the two clock steps in the test, 16 + 104 = 120 ms;
    // change them together.
    regular->addWidget(labelled(sweeping, u"entering, 0.12 s"_s));
    stages.moving.append([sweeping] { test::hoverEnter(sweeping, QPointF(80, 13)); });
    regular->addStretch();
    return gallery.canvas;
}

// Saves five pictures for each scheme: three galleries and the open dropdown twice. The only check
// here is that a gallery's picture is not null; how it looks is judged by eye.
TEST(InputRender, SwitchDropdownAndFieldsInBothSchemes)
{
    test::ManualClock clock;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;
        using Make = QWidget *(*)(ColorScheme, Stages &);
        for (const auto &[name, make] : {std::pair<QString, Make>{u"kit-switch"_s, &switchesGallery},
                                         std::pair<QString, Make>{u"kit-dropdown"_s, &dropdownsGallery},
                                         std::pair<QString, Make>{u"kit-fields"_s, &fieldsGallery}}) {
            Stages stages;
            // Declared after `stages`, so the gallery is deleted first at the end of each round;
            // by then the stages have run and their pointers are not used again.
            std::unique_ptr<QWidget> gallery(make(scheme, stages));
            gallery->resize(gallery->sizeHint());
            gallery->show();
            // Lets everything started by showing the window finish, so each stage begins from a
            // control at rest.
            clock.settle();
            for (const Stage &stage : stages.settled)
                stage();
            clock.settle();
            for (const Stage &stage : stages.moving)
                stage();
            // No settle follows these steps, since that would finish the very transition the
            // picture is meant to catch.
            if (!stages.moving.isEmpty()) {
                clock.step(16);
                clock.step(104);
            }
            const QImage image = test::grabWidget(gallery.get());
            EXPECT_FALSE(image.isNull());
            test::saveRender(name + u"-"_s + suffix, image);
        }
        test::saveRender(u"kit-dropdown-open-"_s + suffix, openDropdownPicture(scheme, true, clock));
        test::saveRender(u"kit-dropdown-open-cut-"_s + suffix, openDropdownPicture(scheme, false, clock));
    }
}

} // namespace
} // namespace nuvora
