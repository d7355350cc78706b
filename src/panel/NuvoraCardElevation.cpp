/*
 * Draws a card surface that lifts as the pointer enters it, using three stacked widgets: a sibling
 * below for the shadows, the card itself for the fill, and a child on top for the hairline. Hover
 * events set the target of one animated lift, and each value it takes calls restyle(), which
 * repaints all three. Shadow and hairline read the current look() while painting, so no colours
 * are stored. Because the shadow is a sibling, Qt does not move, hide or restack it with the card;
 * event() does so through follow().
 */
#include "panel/NuvoraCardElevation.h"

#include "kit/KitAnimation.h"
#include "kit/KitContext.h"
#include "kit/KitEasing.h"
#include "kit/NuvoraTheme.h"
#include "kit/ShadowCache.h"
#include "kit/Squircle.h"

#include <QChildEvent>
#include <QHoverEvent>
#include <QPainter>

#include <algorithm>

namespace nuvora {

namespace {

constexpr qreal edgeWidth = 0.5;

// Linear blend: lift 0 gives `resting`, 1 gives `hovered`, and between(8, 14, 0.5) is 11.
qreal between(qreal resting, qreal hovered, qreal lift) { return resting + (hovered - resting) * lift; }

KitShadow black(qreal opacity, qreal blur, qreal y) { return {QColor::fromRgbF(0, 0, 0, float(opacity)), blur, {0, y}}; }

} // namespace

// The hairline over the content, kept above every child and out of the pointer's way.
class NuvoraCardElevation::Edge final : public QWidget {
public:
    explicit Edge(NuvoraCardElevation *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_card->look().border, edgeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The same width goes to the pen and to strokeInside, so the two must change together.
        painter.drawPath(Squircle::path(Squircle::strokeInside(rect(), edgeWidth), m_card->radius()));
    }

private:
    NuvoraCardElevation *m_card;
};

// The card's shadows, painted by a sibling that lies directly under the card: above
// the cards before it, so a raised card's shadow falls over its neighbours.
class NuvoraCardElevation::Shadow final : public QWidget {
public:
    Shadow(NuvoraCardElevation *card, QWidget *parent) : QWidget(parent), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // Brings the shadow back in line with the card's geometry, stacking and visibility. The
    // rectangle already has room for the fully hovered shadows, so the lift can animate with
    // repaints alone.
    void follow()
    {
        const QRect plate = m_card->geometry();
        setGeometry(QRectF(plate).marginsAdded(shadowExtent()).toAlignedRect().adjusted(-1, -1, 1, 1));
        stackUnder(m_card);
        // Asks whether the card would show if the parent did, so a hidden parent does not leave
        // the shadow explicitly hidden when it is shown again.
        setVisible(m_card->isVisibleTo(parentWidget()));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Look now = m_card->look();
        // The card's geometry is in parent coordinates; subtracting this widget's position makes
        // it local. A card at (20, 30) with the shadow at (5, 10) is painted from (15, 20).
        const QRectF plate = QRectF(m_card->geometry()).translated(-QPointF(pos()));
        QPainter painter(this);
        for (const KitShadow &shadow : {now.first, now.second})
            ShadowCache::paint(painter, plate, m_card->radius(), shadow);
    }

private:
    NuvoraCardElevation *m_card;
};

// The lift is clamped first, so a value outside 0 to 1 cannot push opacities or blurs past the
// listed ends, which shadowExtent() relies on. Halfway in the dark scheme, the first shadow has
// opacity 0.18, blur 11 and offset 4.
NuvoraCardElevation::Look NuvoraCardElevation::look(ColorScheme scheme, qreal lift)
{
    const qreal t = std::clamp(lift, 0.0, 1.0);
    const bool dark = scheme == ColorScheme::dark;
    const qreal blurFirst = between(8, 14, t);
    const qreal yFirst = between(2, 6, t);
    const qreal blurSecond = between(1, 3, t);
    const qreal ySecond = between(1, 2, t);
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
    const QMarginsF first = hovered.first.extent();
    const QMarginsF second = hovered.second.extent();
    return {std::max(first.left(), second.left()), std::max(first.top(), second.top()),
            std::max(first.right(), second.right()), std::max(first.bottom(), second.bottom())};
}

NuvoraCardElevation::NuvoraCardElevation(qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_lift(new KitAnimation(this, 0))
{
    // Without this attribute Qt sends the card no hover events, and the lift would not react.
    setAttribute(Qt::WA_Hover);
    m_edge = new Edge(this);
    connect(m_lift, &KitAnimation::valueChanged, this, &NuvoraCardElevation::restyle);
    // A parent given to the QWidget constructor cannot reach this class's event() override, so the
    // first shadow is placed by hand.
    placeShadow();
}

// The shadow is the parent's child, so destroying the card alone would leave it behind.
NuvoraCardElevation::~NuvoraCardElevation() { delete m_shadow; }

void NuvoraCardElevation::setRadius(qreal radius)
{
    m_radius = radius;
    restyle();
}

qreal NuvoraCardElevation::lift() const { return m_lift->value(); }

NuvoraCardElevation::Look NuvoraCardElevation::look() const { return look(KitContext::colorScheme(this), lift()); }

void NuvoraCardElevation::start()
{
    // The developer hover switch is read where the card sits, once it has its place.
    m_started = true;
    m_hovered = KitContext::hoverAll(this);
    // Jumps instead of animating, so the card first appears in its final state.
    m_lift->jumpTo(m_hovered ? 1 : 0);
    if (m_hovered)
        raise();
}

void NuvoraCardElevation::setHovered(bool hovered)
{
    // Hover moves arrive repeatedly; only a real change may restart the animation or raise the
    // card.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (hovered)
        raise();
    m_lift->animateTo(hovered ? 1 : 0, 0.22, KitEasing::cubic(0.22, 0.8, 0.25, 1.0));
}

void NuvoraCardElevation::placeShadow()
{
    QWidget *parent = parentWidget();
    if (!parent) {
        delete m_shadow;
        return;
    }
    // After a move to another parent the old shadow is dropped and a new one is made there, which
    // needs m_shadow to read null once deleted.
    if (m_shadow && m_shadow->parentWidget() != parent)
        delete m_shadow;
    if (!m_shadow)
        m_shadow = new Shadow(this, parent);
    m_shadow->follow();
}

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
    painter.setBrush(NuvoraTheme::surface(KitContext::colorScheme(this)));
    painter.drawPath(Squircle::path(rect(), m_radius));
}

void NuvoraCardElevation::resizeEvent(QResizeEvent *event)
{
    m_edge->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool NuvoraCardElevation::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
        if (!m_started)
            start();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPointF at = static_cast<QHoverEvent *>(event)->position();
        // Tests the rounded shape, so a pointer in a cut-off corner of the rectangle does not
        // count as hovering.
        setHovered(Squircle::path(rect(), m_radius).contains(at) || KitContext::hoverAll(this));
        break;
    }
    case QEvent::HoverLeave:
        setHovered(KitContext::hoverAll(this));
        break;
    case QEvent::ParentChange:
        placeShadow();
        break;
    case QEvent::ChildAdded:
        // Keeps the hairline above content added later. m_edge is still unset while the edge
        // itself is being constructed.
        if (m_edge && static_cast<QChildEvent *>(event)->child() != m_edge
            && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            m_edge->raise();
        break;
    default:
        // The event type comes from a function call, so it cannot be a case label.
        if (event->type() == KitContext::changeEvent())
            restyle();
        break;
    }
    // The base class handles the event before the shadow follows. raise() also ends up here
    // through ZOrderChange, which brings the shadow up directly beneath the raised card.
    const bool result = QWidget::event(event);
    switch (event->type()) {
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
