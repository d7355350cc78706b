/*
 * Shows a scroll bar's position as a fading knob and lets the mouse move it. Changes in the source
 * arrive through follow() or setValue(), and the slider's own valueChanged writes back to the
 * source; the loop ends because setting an unchanged value emits nothing. Painting and mouse
 * handling share the geometry of knobPart(). Visibility runs beside this: flash() brings the knob
 * up and restAfterwards() starts or holds the timer that leads to fadeOut().
 */
#include "kit/ThinScroller.h"

#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>

namespace nuvora {

namespace {

constexpr qreal knobWidth = 3;
constexpr qreal knobInset = 2;
// The desktop's label colour (black or white) at 0.16.
constexpr qreal knobAlpha = 0.16;
constexpr double fadeSeconds = 0.25;

} // namespace

ThinScroller::ThinScroller(QScrollBar *source, QWidget *parent)
    : QAbstractSlider(parent), m_source(source), m_visibility(new AnimatedValue(this, 0))
{
    setOrientation(Qt::Vertical);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_rest.setSingleShot(true);
    m_rest.setInterval(defaultHideDelay);
    connect(&m_rest, &QTimer::timeout, this, &ThinScroller::fadeOut);
    connect(m_visibility, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));

    // Both ways: the list scrolls the knob, the knob scrolls the list.
    connect(source, &QScrollBar::rangeChanged, this, &ThinScroller::follow);
    connect(source, &QScrollBar::valueChanged, this, [this](int value) {
        setValue(value);
        flash();
    });
    connect(this, &QAbstractSlider::valueChanged, source, &QScrollBar::setValue);
    follow();
}

void ThinScroller::follow()
{
    if (!m_source)
        return;
    // The range must come before the value, because setValue() clamps to the current range: with
    // an old range of 0 to 50, a position of 80 would be cut to 50 and written back to the source.
    setRange(m_source->minimum(), m_source->maximum());
    setPageStep(m_source->pageStep());
    setSingleStep(m_source->singleStep());
    setValue(m_source->value());
    setVisible(maximum() > minimum());
    update();
}

QRectF ThinScroller::knobPart() const
{
    // With a range of 0 to 300, page 100, height 100 and value 150, the knob is 100 * 100 / 400 =
    // 25 long and starts at 75 * 150 / 300 = 37.5. A very long list gets the minimum length
    // instead, though never more than the track.
    const qreal span = maximum() - minimum();
    const qreal track = height();
    if (span <= 0 || track <= 0)
        return {};
    const qreal visible = page();
    const qreal length = std::min(std::max(track * visible / (span + visible), qreal(minimumKnob)), track);
    const qreal top = (track - length) * (value() - minimum()) / span;
    return QRectF(0, top, width(), length);
}

// Once the source is destroyed, the last page step copied from it is used.
int ThinScroller::page() const { return m_source ? m_source->pageStep() : pageStep(); }

std::optional<QRectF> ThinScroller::thinKnob(const QRectF &knobPart)
{
    if (!(knobPart.height() > 0))
        return std::nullopt;
    // A part 11 wide and 25 high gives a knob from x 4 to 7 and 21 high; a part under 4 high gives
    // height 0.
    return QRectF(knobPart.center().x() - knobWidth / 2, knobPart.top() + knobInset, knobWidth,
                  std::max(0.0, knobPart.height() - 2 * knobInset));
}

bool ThinScroller::isShown() const { return m_shown; }

qreal ThinScroller::visibility() const { return m_visibility->value(); }

void ThinScroller::setHideDelay(std::chrono::milliseconds delay) { m_rest.setInterval(delay); }

void ThinScroller::flash()
{
    if (maximum() <= minimum())
        return;
    m_visibility->jumpTo(1);
    setShown(true);
    restAfterwards();
}

// Starting a running timer again begins the full delay anew, so steady scrolling keeps the knob
// up.
void ThinScroller::restAfterwards()
{
    // No fading while the pointer is on the knob or drags it.
    if (m_hovered || m_grab)
        m_rest.stop();
    else
        m_rest.start();
}

void ThinScroller::fadeOut()
{
    // The state changes as the fade begins, not when it ends.
    setShown(false);
    m_visibility->animateTo(0, fadeSeconds, Easing::easeOut());
}

void ThinScroller::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void ThinScroller::paintEvent(QPaintEvent *)
{
    const std::optional<QRectF> knob = thinKnob(knobPart());
    const qreal opacity = m_visibility->value();
    if (!knob || opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the fill's own alpha: at visibility 0.5 the knob is drawn at 0.08.
    painter.setOpacity(opacity);
    QPainterPath shape;
    shape.addRoundedRect(*knob, knobWidth / 2, knobWidth / 2);
    const float label = ControlContext::colorScheme(this) == ColorScheme::dark ? 1.0f : 0.0f;
    painter.fillPath(shape, QColor::fromRgbF(label, label, label, float(knobAlpha)));
}

void ThinScroller::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QRectF knob = knobPart();
    const qreal y = event->position().y();
    // Only the height of the press counts; the knob's own centre stands in for x, so the whole
    // strip beside the thin knob can grab it.
    if (knob.contains(QPointF(knob.center().x(), y))) {
        m_grab = y - knob.top();
        setSliderDown(true);
    } else {
        setValue(value() + (y < knob.top() ? -page() : page()));
    }
    // Comes after m_grab is set, so that restAfterwards() sees the drag and holds the timer.
    flash();
    event->accept();
}

void ThinScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_grab) {
        event->ignore();
        return;
    }
    const QRectF knob = knobPart();
    // Reverses knobPart(): with height 100, a knob of 25 and a range of 0 to 300, a top of 52.5
    // gives 52.5 / 75 * 300 = 210. A knob that fills the track has no travel, and dividing by it
    // must be avoided.
    const qreal travel = height() - knob.height();
    if (travel > 0) {
        const qreal top = std::clamp(event->position().y() - *m_grab, 0.0, travel);
        setValue(minimum() + qRound(top / travel * (maximum() - minimum())));
    }
    event->accept();
}

void ThinScroller::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_grab) {
        // Cleared before restAfterwards(), which would otherwise still see a drag and never start
        // the timer.
        m_grab.reset();
        setSliderDown(false);
        restAfterwards();
    }
    event->accept();
}

void ThinScroller::enterEvent(QEnterEvent *event)
{
    // Set before flash(), so that the timer is held rather than started.
    m_hovered = true;
    flash();
    QAbstractSlider::enterEvent(event);
}

void ThinScroller::leaveEvent(QEvent *event)
{
    m_hovered = false;
    if (m_shown)
        restAfterwards();
    QAbstractSlider::leaveEvent(event);
}

bool ThinScroller::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QAbstractSlider::event(event);
}

} // namespace nuvora

#include "moc_ThinScroller.cpp"
