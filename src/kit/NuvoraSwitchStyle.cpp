/*
 * Draws a two-state capsule button from three animated values: the knob's place, the hover shade's
 * reveal and the press scale. Qt's button signals and the events seen in event() set these values
 * going, each step of theirs asks for a repaint, and paintEvent() reads whatever they hold at that
 * moment. The checked state stays in QAbstractButton; only the hover flag is kept here.
 */
#include "kit/NuvoraSwitchStyle.h"

#include "kit/AdaptiveColor.h"
#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/NuvoraRevealMask.h"
#include "kit/PointerHover.h"
#include "kit/Squircle.h"

#include <QAccessibleActionInterface>
#include <QPainter>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal knobSide = 20;
// With the 44 by 26 capsule the knob's centre sits at x = 22 - 9 = 13 or 22 + 9 = 31, so the knob
// spans 3 to 23 or 21 to 41 and keeps 3 points free at the ends, as above and below.
constexpr qreal knobTravel = 9; // either side of the middle
constexpr qreal pressedScale = 0.96;
constexpr qreal disabledOpacity = 0.38;

QPainterPath capsule(const QRectF &rect) { return Squircle::path(rect, rect.height() / 2); }

} // namespace

NuvoraSwitchStyle::NuvoraSwitchStyle(const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_title(title), m_knob(new AnimatedValue(this)), m_reveal(new AnimatedValue(this)),
      m_scale(new AnimatedValue(this, 1))
{
    setCheckable(true);
    setFixedSize(fixedSize);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    for (AnimatedValue *animation : {m_knob, m_reveal, m_scale})
        connect(animation, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    // Runs for clicks and for setChecked() alike, so the knob follows either way.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // The knob slides; the track, shade and knob greys change at once.
        if (isVisible())
            m_knob->animateTo(on ? 1 : 0, 0.2, Easing::hover());
        else
            m_knob->jumpTo(on ? 1 : 0);
        // Here the flag marks which part of the state changed, not its new value; that is read
        // from accessibleState().
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    });
    connect(this, &QAbstractButton::pressed, this, &NuvoraSwitchStyle::followPress);
    connect(this, &QAbstractButton::released, this, &NuvoraSwitchStyle::followPress);
}

NuvoraSwitchStyle::~NuvoraSwitchStyle() = default;

QString NuvoraSwitchStyle::accessibleValue() const { return isChecked() ? u"已开启"_s : u"已关闭"_s; }

QAccessible::State NuvoraSwitchStyle::accessibleState() const
{
    QAccessible::State state;
    state.checkable = true;
    state.checked = isChecked();
    return state;
}

QStringList NuvoraSwitchStyle::accessibleActions() const
{
    return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
}

// The action's name does not matter, since both offered actions flip the switch; click() does
// nothing while the button is disabled.
void NuvoraSwitchStyle::doAccessibleAction(const QString &) { click(); }

void NuvoraSwitchStyle::setTitle(const QString &title) { m_title = title; }

NuvoraSwitchStyle::Greys NuvoraSwitchStyle::greys(bool on, ColorScheme scheme)
{
    if (scheme == ColorScheme::dark)
        return on ? Greys{grey(0.94), grey(0.84), grey(0.08)} : Greys{grey(0.25), grey(0.36), grey(0.94)};
    return on ? Greys{grey(0.07), grey(0.17), grey(1.0)} : Greys{grey(0.86), grey(0.72), grey(1.0)};
}

qreal NuvoraSwitchStyle::knobPosition() const { return m_knob->value(); }
qreal NuvoraSwitchStyle::reveal() const { return m_reveal->value(); }
qreal NuvoraSwitchStyle::scale() const { return m_scale->value(); }

void NuvoraSwitchStyle::setHovered(bool hovered)
{
    // Hover moves arrive in a stream with the same answer; without this test each one would start
    // the reveal again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_reveal->animateTo(hovered && isEnabled() ? 1 : 0, 0.24, Easing::easeOut());
}

void NuvoraSwitchStyle::followState()
{
    // Enabling or disabling shows at once; a disabled switch has no shade and no press.
    if (!isEnabled())
        m_hovered = false;
    // After disabling, the hover flag is false, so a switch enabled again under a resting pointer
    // shows no shade until the next hover event.
    m_reveal->jumpTo(m_hovered && isEnabled() ? 1 : 0);
    m_scale->jumpTo(1);
    update();
}

void NuvoraSwitchStyle::followPress()
{
    // Qt updates isDown() before it emits either signal, so one slot serves both; dragging off the
    // capsule with the button held also counts as a release.
    const bool shrink = isDown() && isEnabled() && !ControlContext::reduceMotion(this);
    m_scale->animateTo(shrink ? pressedScale : 1, 0.1, Easing::easeOut());
}

bool NuvoraSwitchStyle::hitButton(const QPoint &position) const
{
    // Tests the middle of the pixel, not its top left corner: pixel (0, 0) is tried at (0.5, 0.5),
    // which lies outside the rounded end and so does not click.
    return capsule(rect()).contains(QPointF(position) + QPointF(0.5, 0.5));
}

bool NuvoraSwitchStyle::event(QEvent *event)
{
    // Hover is only observed here; the event still reaches the base class below.
    if (const std::optional<bool> hovered = PointerHover::follow(this, event))
        setHovered(*hovered);
    switch (event->type()) {
    case QEvent::EnabledChange:
        followState();
        break;
    case QEvent::Show:
        // A switch that appears shows its state, without sliding there.
        m_knob->jumpTo(isChecked() ? 1 : 0);
        break;
    default:
        if (event->type() == ControlContext::changeEvent())
            update();
        break;
    }
    return QAbstractButton::event(event);
}

void NuvoraSwitchStyle::paintEvent(QPaintEvent *)
{
    const Greys look = greys(isChecked(), ControlContext::colorScheme(this));
    const QRectF bounds(QPointF(0, 0), QSizeF(fixedSize));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const qreal factor = m_scale->value();
    // Moving the centre to the origin before scaling, and back after, keeps (22, 13) in place, so
    // the capsule shrinks evenly from all sides.
    painter.translate(bounds.center());
    painter.scale(factor, factor);
    painter.translate(-bounds.center());

    // The track and the revealed shade share the capsule's edge; each is painted
    // only where the other is not, so the edge is antialiased once.
    const QPainterPath track = capsule(bounds);
    const QPainterPath mask = NuvoraRevealMask{m_reveal->value()}.path(bounds);
    painter.setPen(Qt::NoPen);
    // With nothing revealed the whole capsule is drawn directly, without any path arithmetic.
    if (mask.isEmpty()) {
        painter.setBrush(look.track);
        painter.drawPath(track);
    } else {
        painter.setBrush(look.track);
        painter.drawPath(track.subtracted(mask));
        painter.setBrush(look.shade);
        painter.drawPath(track.intersected(mask));
    }

    // Maps 0 to 1 onto -9 to 9: a knob halfway through its slide, at 0.5, gets 0 and sits in the
    // middle.
    const qreal travel = -knobTravel + 2 * knobTravel * m_knob->value();
    QRectF knob(QPointF(0, 0), QSizeF(knobSide, knobSide));
    knob.moveCenter(bounds.center() + QPointF(travel, 0));
    painter.setBrush(look.knob);
    painter.drawEllipse(knob);
}

} // namespace nuvora

#include "moc_NuvoraSwitchStyle.cpp"
