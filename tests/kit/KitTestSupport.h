#pragma once

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/FrameTicker.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolIcon.h"

#include <QColor>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace nuvora::test {

// Runs the kit's animation clock by hand for one test: nothing moves unless the
// test steps it.
class ManualClock {
public:
    ManualClock() { FrameTicker::instance().setManual(true); }
    ~ManualClock()
    {
        settle();
        FrameTicker::instance().setManual(false);
    }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    void step(int milliseconds = 16) { FrameTicker::instance().step(milliseconds); }
    // Steps until every motion has ended (at most a few seconds of frames).
    void settle()
    {
        for (int frame = 0; frame < 400; ++frame) {
            step();
            if (!FrameTicker::instance().isTicking())
                return;
        }
    }
};

// A view that reads what its surroundings publish, as badges and glyphs do, and
// counts the change notices it receives.
class ContextReader final : public QWidget {
public:
    using QWidget::QWidget;
    int notices = 0;

    std::optional<QColor> foreground() const { return ControlContext::controlForeground(this); }
    std::optional<QColor> background() const { return ControlContext::controlBackground(this); }
    bool active() const { return ControlContext::controlActive(this); }
    ColorScheme scheme() const { return ControlContext::colorScheme(this); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == ControlContext::changeEvent())
            ++notices;
        return QWidget::event(event);
    }
};

// Pointer over or away from a widget, as QApplication reports it to widgets that
// track hover.
inline void hoverAt(QWidget *widget, const QPointF &at, QEvent::Type type = QEvent::HoverMove)
{
    QHoverEvent event(type, at, widget->mapToGlobal(at), at);
    QCoreApplication::sendEvent(widget, &event);
}

inline void hoverEnter(QWidget *widget, const QPointF &at) { hoverAt(widget, at, QEvent::HoverEnter); }

inline void hoverLeave(QWidget *widget)
{
    QHoverEvent event(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
    QCoreApplication::sendEvent(widget, &event);
}

// The colour of an image at a point given in interface points.
inline QColor pixelAt(const QImage &image, const QPointF &point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(point.x() * ratio)), int(std::floor(point.y() * ratio)));
}

// Colours compared to within `tolerance` in each 8-bit channel.
inline ::testing::AssertionResult near(const QColor &actual, const QColor &expected, int tolerance = 2)
{
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance
                       && std::abs(actual.green() - expected.green()) <= tolerance
                       && std::abs(actual.blue() - expected.blue()) <= tolerance
                       && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not near "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// Shows `window` and makes it the active window, as the user's click on it would.
inline ::testing::AssertionResult activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    if (QTest::qWaitForWindowActive(window))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window did not become active";
}

// Input as the user makes it: through the window, where the application first sees
// it (event monitors, shortcuts), and on to the widget under the pointer or with focus.
inline void clickThroughWindow(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, {}, widget->mapTo(window, at));
}

inline void keyThroughWindow(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

inline QColor greyColor(qreal level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

// The window background of a picture.
class Canvas final : public QWidget {
public:
    explicit Canvas(ColorScheme scheme) { ControlContext::of(this)->setColorScheme(scheme); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), NuvoraTheme::canvas(ControlContext::colorScheme(this)));
    }
};

// A line of text in a picture: in `colour` of the scheme when given, else in the
// foreground a surrounding control publishes, else in ink at `opacity`.
class Caption final : public QWidget {
public:
    using Colour = std::function<QColor(ColorScheme)>;

    Caption(const QString &text, qreal size, int weight, qreal opacity = 1.0, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_font(AppFont::font(size, weight)), m_opacity(opacity)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFontMetrics metrics(m_font);
        setMinimumSize(metrics.horizontalAdvance(m_text) + 1, metrics.height());
    }
    Caption(const QString &text, qreal size, int weight, Colour colour) : Caption(text, size, weight)
    {
        m_colour = std::move(colour);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = ControlContext::colorScheme(this);
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_colour ? m_colour(scheme)
                                : ControlContext::controlForeground(this).value_or(NuvoraTheme::ink(scheme, m_opacity)));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
    qreal m_opacity;
    Colour m_colour;
};

// The name a symbol stands for ("chevron.down"), to label pictures and failures.
inline QString symbolName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::gearshape:
        return QStringLiteral("gearshape");
    case Symbol::chevronDown:
        return QStringLiteral("chevron.down");
    case Symbol::chevronRight:
        return QStringLiteral("chevron.right");
    case Symbol::checkmark:
        return QStringLiteral("checkmark");
    case Symbol::clock:
        return QStringLiteral("clock");
    case Symbol::eye:
        return QStringLiteral("eye");
    case Symbol::terminal:
        return QStringLiteral("terminal");
    case Symbol::asterisk:
        return QStringLiteral("asterisk");
    case Symbol::keyFill:
        return QStringLiteral("key.fill");
    case Symbol::lockShield:
        return QStringLiteral("lock.shield");
    case Symbol::docText:
        return QStringLiteral("doc.text");
    case Symbol::exclamationmarkCircle:
        return QStringLiteral("exclamationmark.circle");
    case Symbol::exclamationmarkTriangle:
        return QStringLiteral("exclamationmark.triangle");
    case Symbol::infoCircle:
        return QStringLiteral("info.circle");
    case Symbol::link:
        return QStringLiteral("link");
    case Symbol::arrowUpCircleFill:
        return QStringLiteral("arrow.up.circle.fill");
    case Symbol::squareAndArrowUp:
        return QStringLiteral("square.and.arrow.up");
    case Symbol::squareAndArrowDown:
        return QStringLiteral("square.and.arrow.down");
    case Symbol::personCropCircleBadgePlus:
        return QStringLiteral("person.crop.circle.badge.plus");
    }
    return {};
}

} // namespace nuvora::test
