/*
 * Draws the refresh icon at an angle worked out from a start time and the shared frame clock.
 * setActive() and showEvent() lead to restart(), which stores m_start and attaches to the ticker;
 * each frame then repaints until the turn is over and rest() detaches and clears m_start. A set
 * m_start therefore means that a turn is under way, while m_active only says that the button is
 * busy.
 */
#include "panel/NuvoraRefreshGlyph.h"

#include "kit/ControlContext.h"
#include "kit/FrameTicker.h"
#include "kit/NuvoraTheme.h"
#include "kit/PanelActionIcon.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuvora {

NuvoraRefreshGlyph::NuvoraRefreshGlyph(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal NuvoraRefreshGlyph::angle(std::optional<double> start, double now)
{
    if (!start)
        return 0;
    // A turn begun at 10 s and seen at 10.25 s has done 0.25 / 0.75, a third, which gives 120
    // degrees.
    const double t = (now - *start) / turn;
    if (!(t >= 0)) // before the start, or not a number
        return 0;
    return std::min(t, 1.0) * 360;
}

double NuvoraRefreshGlyph::now() { return double(FrameTicker::instance().now()) / 1000; }

qreal NuvoraRefreshGlyph::angle() const { return angle(m_start, now()); }

void NuvoraRefreshGlyph::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    restart();
}

void NuvoraRefreshGlyph::restart()
{
    // A glyph made active while hidden stays at rest here; showEvent() comes back and starts its
    // turn then.
    if (m_active && isVisible() && !ControlContext::reduceMotion(this)) {
        m_start = now();
        FrameTicker::instance().attach(this, [this] { frame(); });
        update();
    } else {
        rest();
    }
}

void NuvoraRefreshGlyph::rest()
{
    FrameTicker::instance().detach(this);
    if (m_start) {
        m_start.reset();
        update();
    }
}

void NuvoraRefreshGlyph::frame()
{
    // The end is judged in the clock's whole milliseconds: seconds as doubles could
    // put it a rounding error past its frame, depending on how long the clock has run.
    const qint64 turnMs = std::llround(turn * 1000);
    if (m_start && FrameTicker::instance().now() - std::llround(*m_start * 1000) >= turnMs)
        rest();
    else
        update();
}

void NuvoraRefreshGlyph::paintEvent(QPaintEvent *)
{
    const QColor color =
        ControlContext::controlForeground(this).value_or(NuvoraTheme::ink(ControlContext::colorScheme(this)));
    QPainter painter(this);
    QRectF box(0, 0, m_size, m_size);
    // The widget's side is the size rounded up, so a fractional size is centred in it.
    box.moveCenter(QRectF(rect()).center());
    PanelActionIcon::paint(painter, PanelActionKind::refresh, box, color, angle());
}

void NuvoraRefreshGlyph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void NuvoraRefreshGlyph::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    rest();
}

bool NuvoraRefreshGlyph::event(QEvent *event)
{
    // Switching reduce motion on ends a turn under way; switching it off starts none.
    if (event->type() == ControlContext::changeEvent() && m_start && ControlContext::reduceMotion(this))
        rest();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_NuvoraRefreshGlyph.cpp"
