#pragma once

#include "kit/ColorScheme.h"
#include "kit/ShadowStyle.h"

#include <QPointer>
#include <QWidget>

namespace nuvora {

class HairlineEdge;
class AnimatedValue;
class NuvoraInteraction;
class NuvoraPanelEntry;

// The raised background of a card: a continuous rounded plate of `radius` in the
// surface colour, two soft black shadows and a hairline over the content, all of
// which deepen while the pointer rests on the plate (0.22 s; at once with reduce
// motion). A hovered card is raised above its siblings, shadow included, so the card
// below does not cover its larger shadow. With "--qa-hover-all" every card starts and
// stays hovered.
//
// A container: give it a layout and the card's content. Its shadows are painted by a
// sibling stacked just under it, reaching shadowExtent() around the plate, so keep
// that much room inside the parent's edges. A NuvoraPanelEntry attached to the card
// brings the shadows in with the card.
class NuvoraCardElevation : public QWidget {
    Q_OBJECT
public:
    struct Look {
        ShadowStyle first;
        ShadowStyle second; // drawn over the first
        QColor border;
        bool operator==(const Look &other) const = default;
    };

    // The look at `lift` between resting (0) and hovered (1); the light values in the
    // light scheme, the dark ones otherwise.
    static Look look(ColorScheme scheme, qreal lift);
    // How far the hovered shadows reach around the plate.
    static QMarginsF shadowExtent();

    explicit NuvoraCardElevation(qreal radius, QWidget *parent = nullptr);
    ~NuvoraCardElevation() override;

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool hovered() const;
    // 0 resting ... 1 hovered, as drawn now.
    qreal lift() const;
    Look look() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Shadow;
    void follow(bool hovered);
    // The card's entrance, if it has one.
    NuvoraPanelEntry *entrance();
    void placeShadow();
    void restyle();

    qreal m_radius;
    bool m_started = false;
    AnimatedValue *m_lift;
    NuvoraInteraction *m_hover; // hover tracking only: the card takes no presses
    HairlineEdge *m_edge;
    QPointer<Shadow> m_shadow;
    QPointer<NuvoraPanelEntry> m_entrance;
};

} // namespace nuvora
