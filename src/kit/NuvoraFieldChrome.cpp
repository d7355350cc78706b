/*
 * Draws a text field's box in two layers: the chrome paints the fill beneath the field, and a
 * child overlay paints the border and the sweep above it. Pointer and focus changes start two
 * animations between 0 and 1, whose steps call refresh() to set the shadow and schedule a repaint.
 * Both layers and the shadow take their values from look(), which computes them from the
 * animations at that moment. When the control context changes, restyle() first recolours the
 * palette that the field inherits.
 */
#include "kit/NuvoraFieldChrome.h"

#include "kit/AdaptiveColor.h"
#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/DropShadow.h"
#include "kit/Easing.h"
#include "kit/NuvoraTheme.h"
#include "kit/PointerHover.h"
#include "kit/Squircle.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace nuvora {

namespace {

constexpr qreal sweepWidth = 1;
// Placeholder text: ink, faint.
constexpr qreal placeholderOpacity = 0.35;
// The colour stays unset here because it depends on the scheme and the hover; refresh() fills it
// in on a copy.
const ShadowStyle hoverShadow{QColor(), 6, {0, 2}};

QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    const auto lerp = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

// The border and the sweep, over the field's content and out of the pointer's way.
class NuvoraFieldChrome::Overlay final : public QWidget {
public:
    explicit Overlay(NuvoraFieldChrome *chrome) : QWidget(chrome), m_chrome(chrome)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Look look = m_chrome->look();
        const qreal radius = m_chrome->radius();
        const QRectF bounds = rect();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        if (look.border.alpha() > 0) {
            painter.setPen(QPen(look.border, look.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.drawPath(Squircle::path(Squircle::strokeInside(bounds, look.borderWidth), radius));
        }
        // Skipped near zero, since the round caps would show even the shortest dash as a dot.
        if (look.sweep > 0.001) {
            // The outline inset by half the line, so the whole stroke shows; trimmed by
            // a single dash as long as the share of the outline that is drawn.
            const QPainterPath outline = Squircle::path(Squircle::strokeInside(bounds, sweepWidth), radius);
            const ColorScheme scheme = ControlContext::colorScheme(m_chrome);
            QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
            gradient.setColorAt(0, NuvoraTheme::ink(scheme, 0.02));
            gradient.setColorAt(0.5, NuvoraTheme::ink(scheme, 0.24));
            gradient.setColorAt(1, NuvoraTheme::ink(scheme, 0.05));
            QPen pen(QBrush(gradient), sweepWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            const qreal length = outline.length();
            if (look.sweep < 1) {
                // Dash lengths count in pen widths, which equal path units only because sweepWidth
                // is 1. For an outline of 400 and a sweep of 0.25 the dash is 100 and the gap 402,
                // longer than what remains, so no second dash begins. The floor of 0.01 keeps the
                // dash from having no length.
                pen.setDashPattern({std::max(look.sweep * length, 0.01), length + 2 * sweepWidth});
            }
            painter.setPen(pen);
            painter.drawPath(outline);
        }
    }

private:
    NuvoraFieldChrome *m_chrome;
};

NuvoraFieldChrome::NuvoraFieldChrome(qreal radius, bool compact, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_compact(compact)
{
    m_hover = new AnimatedValue(this);
    m_focus = new AnimatedValue(this);
    m_shadow = new DropShadow(this, radius);
    m_overlay = new Overlay(this);
    // No layout manages the overlay, so it is sized here and again on each resize.
    m_overlay->setGeometry(rect());
    // Enter and leave come for the whole box, also while the pointer is over the
    // field inside it.
    setAttribute(Qt::WA_Hover);
    for (AnimatedValue *animation : {m_hover, m_focus})
        connect(animation, &AnimatedValue::valueChanged, this, &NuvoraFieldChrome::refresh);
    restyle();
}

NuvoraFieldChrome::~NuvoraFieldChrome() = default;

void NuvoraFieldChrome::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_focus->animateTo(focused ? 1 : 0, 0.16, Easing::easeOut());
    refresh();
}

void NuvoraFieldChrome::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->animateTo(hovered ? 1 : 0, 0.34, Easing::hover());
    refresh();
}

bool NuvoraFieldChrome::isActive() const { return isEnabled() && (m_hovered || m_focused); }

NuvoraFieldChrome::Look NuvoraFieldChrome::look() const
{
    const ColorScheme scheme = ControlContext::colorScheme(this);
    const bool enabled = isEnabled();
    const qreal hover = m_hover->value();
    const qreal focus = m_focus->value();
    Look result;
    // The stronger of the two wins, so a focused field keeps its active fill while the hover fades
    // out. Disabling drops it to 0 at once, whatever the animations hold.
    const qreal active = enabled ? std::max(hover, focus) : 0.0;
    result.fill = m_compact ? mix(NuvoraTheme::surface(scheme), NuvoraTheme::inset(scheme), active)
                            : NuvoraTheme::inset(scheme);
    // Focus takes over from hover instead of adding to it: with hover 1 and focus 0.5 the opacity
    // is 0.05 + 0.15 = 0.2, and at full focus the hover no longer counts.
    result.border = NuvoraTheme::ink(scheme, 0.1 * hover * (1 - focus) + 0.3 * focus);
    result.borderWidth = 1.0 + 0.2 * focus;
    result.sweep = enabled ? hover : 0.0;
    result.shadowOpacity = enabled ? 0.045 * hover : 0.0;
    return result;
}

QMarginsF NuvoraFieldChrome::shadowExtent() const { return hoverShadow.extent(); }

void NuvoraFieldChrome::refresh()
{
    const Look now = look();
    if (now.shadowOpacity > 0) {
        ShadowStyle shadow = hoverShadow;
        shadow.color = NuvoraTheme::ink(ControlContext::colorScheme(this), now.shadowOpacity);
        m_shadow->setShadows({shadow});
    } else {
        // An empty list takes the shadow away once the hover has faded or the field is disabled.
        m_shadow->setShadows({});
    }
    update();
    m_overlay->update();
}

void NuvoraFieldChrome::restyle()
{
    // What the field inside draws: its text, caret and selection in ink, on no
    // background of its own.
    const ColorScheme scheme = ControlContext::colorScheme(this);
    // Starts from the current palette, so roles not set below keep their colours.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::transparent);
        colours.setColor(group, QPalette::Text, NuvoraTheme::ink(scheme));
        colours.setColor(group, QPalette::WindowText, NuvoraTheme::ink(scheme));
        colours.setColor(group, QPalette::PlaceholderText, NuvoraTheme::ink(scheme, placeholderOpacity));
        colours.setColor(group, QPalette::Highlight, NuvoraTheme::ink(scheme));
        colours.setColor(group, QPalette::HighlightedText, NuvoraTheme::onInk(scheme));
    }
    // Compared first, so a context change that leaves these colours alone does not send palette
    // changes to the children.
    if (colours != palette())
        setPalette(colours);
    // Needed even when the palette stayed the same, as the fill, border and shadow take their
    // colours from the scheme directly.
    refresh();
}

bool NuvoraFieldChrome::event(QEvent *event)
{
    // Creating the parts in the constructor already sends ChildAdded here. Until the overlay is
    // assigned, the handling below would work with null pointers.
    if (!m_overlay)
        return QWidget::event(event);
    // An empty result means the event says nothing about hovering, and the state stays as it is.
    if (const std::optional<bool> hovered = PointerHover::follow(this, event))
        setHovered(*hovered);
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::EnabledChange:
        // A disabled field is never hovered.
        if (!isEnabled() && m_hovered) {
            // Set directly rather than through setHovered(), which would let the hover fade over
            // 0.34 s. With the flag cleared, the next hover counts as a change again.
            m_hovered = false;
            m_hover->jumpTo(0);
        }
        refresh();
        break;
    case QEvent::Resize:
        m_overlay->setGeometry(rect());
        break;
    case QEvent::ChildAdded:
        // A new child widget is stacked on top, so the overlay is raised again to keep the border
        // above the field. Layouts and animations are children too but have no place in the stack.
        // isWidgetType() can be asked even while the child is still being constructed.
        if (static_cast<QChildEvent *>(event)->child() != m_overlay
            && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            m_overlay->raise();
        break;
    default:
        if (type == ControlContext::changeEvent())
            restyle();
        break;
    }
    return QWidget::event(event);
}

void NuvoraFieldChrome::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Asked for at paint time, so the fill is current even if the animations moved on after the
    // repaint was scheduled.
    painter.setBrush(look().fill);
    painter.drawPath(Squircle::path(rect(), m_radius));
}

} // namespace nuvora

#include "moc_NuvoraFieldChrome.cpp"
