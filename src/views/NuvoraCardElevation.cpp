/*
 * Draws a card's plate and keeps a separate shadow widget, a sibling under the same parent, in
 * step with it. Hovering starts an animation of one lift value between 0 and 1; each change of
 * that value repaints plate, hairline and shadow, and look() turns it into opacities, blurs, drops
 * and the border colour. event() carries the card's moves, resizes, visibility, stacking and
 * parent changes over to the shadow, which as a sibling would not follow them by itself.
 */
#include "views/NuvoraCardElevation.h"

#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/HairlineEdge.h"
#include "kit/NuvoraInteraction.h"
#include "kit/NuvoraTheme.h"
#include "kit/ShadowCache.h"
#include "kit/Squircle.h"
#include "views/NuvoraPanelEntry.h"

#include <QPainter>

#include <algorithm>

namespace nuvora {

namespace {

// A shadow measure at rest and with the card fully raised.
struct Span {
    qreal resting;
    qreal hovered;
};

// The wide shadow's blur and drop, then the close one's.
constexpr Span firstBlur{8, 14};
constexpr Span firstDrop{2, 6};
constexpr Span secondBlur{1, 3};
constexpr Span secondDrop{1, 2};

// Linear between the two ends: the first blur, 8 at rest and 14 hovered, is 8 + 6 * 0.5 = 11 at
// half lift.
qreal between(qreal resting, qreal hovered, qreal lift) { return resting + (hovered - resting) * lift; }
qreal between(Span span, qreal lift) { return between(span.resting, span.hovered, lift); }

ShadowStyle black(qreal opacity, qreal blur, qreal y) { return {QColor::fromRgbF(0, 0, 0, float(opacity)), blur, {0, y}}; }

} // namespace

// The card's shadows, painted by a sibling that lies directly under the card: above
// the cards before it, so a raised card's shadow falls over its neighbours.
class NuvoraCardElevation::Shadow final : public QWidget {
public:
    Shadow(NuvoraCardElevation *card, QWidget *parent) : QWidget(parent), m_card(card)
    {
        // The shadow's rectangle reaches past the card, so without this it would take mouse events
        // meant for the widgets it overlaps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow()
    {
        // Card and shadow share a parent, so the card's geometry can be used here without mapping.
        const QRect plate = m_card->geometry();
        // Room below for the entrance, which lowers the shadows with the card.
        const QMarginsF reach = shadowExtent() + QMarginsF(0, 0, 0, NuvoraPanelEntry::lift);
        setGeometry(QRectF(plate).marginsAdded(reach).toAlignedRect().adjusted(-1, -1, 1, 1));
        stackUnder(m_card);
        // Asks whether the card would show once the parent does. Plain visibility would be false
        // under a hidden parent and would hide the shadow explicitly.
        setVisible(m_card->isVisibleTo(parentWidget()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Look now = m_card->look();
        // From the parent's coordinates into the shadow's own, where the painter works.
        QRectF plate = QRectF(m_card->geometry()).translated(-QPointF(pos()));
        QPainter painter(this);
        // Faded and lowered with the card while it enters.
        if (const NuvoraPanelEntry *entry = m_card->entrance()) {
            painter.setOpacity(entry->opacity());
            plate.translate(0, entry->offset());
        }
        for (const ShadowStyle &shadow : {now.first, now.second})
            ShadowCache::paint(painter, plate, m_card->radius(), shadow);
    }

private:
    NuvoraCardElevation *m_card;
};

NuvoraCardElevation::Look NuvoraCardElevation::look(ColorScheme scheme, qreal lift)
{
    // Keeps each measure between its resting and hovered ends. In the dark scheme at 0.5, for
    // example, the first shadow's opacity is 0.10 + 0.16 * 0.5 = 0.18.
    const qreal t = std::clamp(lift, 0.0, 1.0);
    const bool dark = scheme == ColorScheme::dark;
    const qreal blurFirst = between(firstBlur, t);
    const qreal yFirst = between(firstDrop, t);
    const qreal blurSecond = between(secondBlur, t);
    const qreal ySecond = between(secondDrop, t);
    if (dark)
        return {black(between(0.10, 0.26, t), blurFirst, yFirst), black(between(0.05, 0.16, t), blurSecond, ySecond),
                QColor::fromRgbF(1, 1, 1, float(between(0.045, 0.065, t)))};
    return {black(between(0.018, 0.055, t), blurFirst, yFirst), black(between(0.008, 0.028, t), blurSecond, ySecond),
            QColor::fromRgbF(0, 0, 0, float(between(0.022, 0.035, t)))};
}

QMarginsF NuvoraCardElevation::shadowExtent()
{
    // Dark and light share the geometry; the hovered shadows reach furthest.
    const Look hovered = look(ColorScheme::light, 1);
    // Taken side by side, because a drop makes a shadow reach further below the plate than above
    // it.
    const QMarginsF first = hovered.first.extent();
    const QMarginsF second = hovered.second.extent();
    return {std::max(first.left(), second.left()), std::max(first.top(), second.top()),
            std::max(first.right(), second.right()), std::max(first.bottom(), second.bottom())};
}

// The hairline's callback reads the lift through look(), so m_lift has to stay declared before
// m_edge: members are initialised in the order of their declaration.
NuvoraCardElevation::NuvoraCardElevation(qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_lift(new AnimatedValue(this, 0)),
      m_hover(new NuvoraInteraction(this, radius)), m_edge(new HairlineEdge(this, radius, [this] { return look().border; }))
{
    connect(m_lift, &AnimatedValue::valueChanged, this, &NuvoraCardElevation::restyle);
    connect(m_hover, &NuvoraInteraction::hoveredChanged, this, &NuvoraCardElevation::follow);
    placeShadow();
}

// The parent owns the shadow as its child, so it would outlive the card and paint through a
// dangling pointer. If the parent has already deleted it, the QPointer is null and this does
// nothing.
NuvoraCardElevation::~NuvoraCardElevation() { delete m_shadow; }

void NuvoraCardElevation::setRadius(qreal radius)
{
    m_radius = radius;
    m_hover->setRadius(radius);
    m_edge->setRadius(radius);
    restyle();
}

bool NuvoraCardElevation::hovered() const { return m_hover->hovered(); }

qreal NuvoraCardElevation::lift() const { return m_lift->value(); }

NuvoraCardElevation::Look NuvoraCardElevation::look() const { return look(ControlContext::colorScheme(this), lift()); }

// Raising the card sends it a ZOrderChange, on which event() stacks the shadow directly under it
// again. When the pointer leaves, the card keeps its place in the stack and only the lift goes
// back.
void NuvoraCardElevation::follow(bool hovered)
{
    // A hovered card lies above its siblings, so its larger shadow falls over them.
    if (hovered)
        raise();
    m_lift->animateTo(hovered ? 1 : 0, 0.22, Easing::cubic(0.22, 0.8, 0.25, 1.0));
}

// Looked up when the shadow paints, so an entrance attached after construction is still found.
// Once found it is kept and connected a single time; if it is destroyed the pointer turns null and
// the next paint searches again.
NuvoraPanelEntry *NuvoraCardElevation::entrance()
{
    if (!m_entrance) {
        m_entrance = findChild<NuvoraPanelEntry *>(QString(), Qt::FindDirectChildrenOnly);
        if (m_entrance)
            connect(m_entrance, &NuvoraPanelEntry::changed, this, [this] {
                if (m_shadow)
                    m_shadow->update();
            });
    }
    return m_entrance;
}

void NuvoraCardElevation::placeShadow()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        delete m_shadow;
        return;
    }
    // A shadow left in a former parent cannot lie under the card. Deleting it clears the QPointer,
    // so the next test builds a new one in the current parent.
    if (m_shadow && m_shadow->parentWidget() != parent)
        delete m_shadow;
    if (!m_shadow)
        m_shadow = new Shadow(this, parent);
    m_shadow->follow();
}

// Repaints without touching geometry: the shadow widget is always sized for the fully hovered
// reach, so no lift value needs more room.
void NuvoraCardElevation::restyle()
{
    update();
    m_edge->update();
    if (m_shadow)
        m_shadow->update();
}

void NuvoraCardElevation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::surface(ControlContext::colorScheme(this)));
    painter.drawPath(Squircle::path(rect(), m_radius));
}

bool NuvoraCardElevation::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange)
        placeShadow();
    else if (type == ControlContext::changeEvent())
        restyle();
    const bool result = QWidget::event(event);
    // The hover engine takes its first state ("--qa-hover-all") as the card is
    // polished or shown; the card takes it at once.
    if ((type == QEvent::Polish || type == QEvent::Show) && !m_started) {
        // Done once, so that showing the card again later does not cut short a running animation.
        // The jump makes the first frame appear already raised when the hover state starts out
        // true.
        m_started = true;
        m_lift->jumpTo(m_hover->hovered() ? 1 : 0);
        if (m_hover->hovered())
            raise();
    }
    // Runs after QWidget has handled the event. Restacking inside follow() notifies the shadow,
    // not the card, so it does not lead back here.
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (m_shadow)
            m_shadow->follow();
        break;
    default:
        break;
    }
    return result;
}

} // namespace nuvora

#include "moc_NuvoraCardElevation.cpp"
