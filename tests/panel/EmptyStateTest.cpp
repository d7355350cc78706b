/*
 * Checks the placeholder for an empty account list: its button, its spacing and the centring of
 * its hint. EmptyScene builds it in a window at the panel's width and counts the button's presses,
 * while items() and inkSpan() measure the layout and the drawn pixels. The last test makes no
 * comparison; it saves a picture for each colour scheme.
 */
#include "panel/EmptyState.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/RenderOutput.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// The panel's list column: 358 wide (390 less 16 on each side), on the canvas.
struct EmptyScene {
    explicit EmptyScene(ColorScheme scheme = ColorScheme::light)
    {
        ControlContext::of(&window)->setColorScheme(scheme);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 0, 16, 0);
        // The callback holds the scene's address, so a scene must stay where it was built and not
        // be copied.
        state = new EmptyState([this] { ++presses; });
        column->addWidget(state);
        window.resize(390, window.sizeHint().height());
        window.show();
        // Places the children now, so that geometry can be read without running the event loop.
        column->activate();
    }
    QWidget window;
    EmptyState *state;
    int presses = 0;
};

// The top-level children of the state's column, top to bottom.
QList<QWidget *> items(EmptyState *state)
{
    // A spacer item has no widget and would appear as null, so it would also change the count that
    // the spacing test expects.
    QList<QWidget *> found;
    for (int i = 0; i < state->layout()->count(); ++i)
        found.append(state->layout()->itemAt(i)->widget());
    return found;
}

TEST(EmptyState, OneClickRunsTheActionOnce)
{
    EmptyScene scene;
    NuvoraButton *button = scene.state->button();
    EXPECT_EQ(button->text(), u"添加第一个账号"_s);
    EXPECT_TRUE(button->isPrimary());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(scene.presses, 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(scene.presses, 2);
    // Nothing else in the placeholder reacts to the pointer.
    QTest::mouseClick(scene.state, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(scene.presses, 2);
}

TEST(EmptyState, StacksCentredItemsWithTheirSpacing)
{
    EmptyScene scene;
    const QList<QWidget *> column = items(scene.state);
    ASSERT_EQ(column.size(), 5);
    const QWidget *mark = column[0];
    const QWidget *note = column[4];
    EXPECT_EQ(scene.state->width(), 358);
    EXPECT_EQ(mark->size(), QSize(68, 68));
    // 34 above the mark and below the note.
    EXPECT_EQ(mark->geometry().top(), 34);
    EXPECT_EQ(scene.state->height() - note->geometry().bottom() - 1, 34);
    for (int i = 1; i < column.size(); ++i) {
        // 14 between items; the button 4 further down.
        const int gap = column[i]->geometry().top() - column[i - 1]->geometry().bottom() - 1;
        // bottom() is the last pixel row inside an item, hence the extra 1. The mark starts at 34
        // and is 68 high, so its bottom is 101; the next item starts at 116, and 116 - 101 - 1 =
        // 14.
        EXPECT_EQ(gap, 14) << i;
        EXPECT_NEAR(column[i]->geometry().center().x(), 179, 1) << i;
    }
    // Positions are relative to the parent. The button lies 4 down inside its own item, on top of
    // the 14 between items.
    EXPECT_EQ(scene.state->button()->geometry().top(), 4);
}

// The columns of `image` that carry ink between two heights, in points.
std::pair<qreal, qreal> inkSpan(const QImage &image, qreal top, qreal bottom)
{
    const qreal ratio = image.devicePixelRatio();
    // Starting values that the first ink replaces; an image without ink gives a right edge of 0.
    int left = image.width(), right = -1;
    for (int y = int(top * ratio); y < int(bottom * ratio); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // `right` is the last inked pixel, so 1 is added to get the edge. At ratio 2, pixels 20 to 99
    // give 10 to 50.
    return {left / ratio, (right + 1) / ratio};
}

TEST(EmptyState, EachLineOfTheHintIsCentred)
{
    EmptyScene scene;
    const auto *hint = qobject_cast<TextLabel *>(items(scene.state)[2]);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), u"连接 Codex 或 Claude 账号\n剩余额度与恢复时间，都在这里"_s);
    EXPECT_EQ(hint->foreground().style(), ForegroundStyle::secondary);
    EXPECT_EQ(hint->lineSpacing(), 4);
    const QImage image = test::grabWidget(const_cast<TextLabel *>(hint));
    const qreal middle = hint->width() / 2.0;
    const qreal half = hint->height() / 2.0;
    const auto [firstLeft, firstRight] = inkSpan(image, 0, half);
    const auto [secondLeft, secondRight] = inkSpan(image, half, hint->height());
    // Two lines of different lengths, each centred on its own.
    EXPECT_GT(std::abs((firstRight - firstLeft) - (secondRight - secondLeft)), 10);
    EXPECT_NEAR((firstLeft + firstRight) / 2, middle, 1.5);
    EXPECT_NEAR((secondLeft + secondRight) / 2, middle, 1.5);
}


TEST(EmptyStateRender, LightAndDark)
{
    test::ManualClock clock;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::RenderCanvas canvas(scheme);
        auto *column = new QVBoxLayout(&canvas);
        column->setContentsMargins(16, 0, 16, 0);
        column->addWidget(new EmptyState({}));
        canvas.resize(390, canvas.sizeHint().height());
        canvas.show();
        clock.settle();
        test::saveRender(u"empty-state-"_s + test::RenderCanvas::suffix(scheme), test::grabWidget(&canvas));
    }
}

} // namespace
} // namespace nuvora
