#pragma once

#include <QWidget>

namespace nuvora {

class DropShadow;
class HairlineEdge;

// A raised panel for content: a continuous rounded plate of `radius` in the
// palette's surface colour with a soft shadow (blur 10, 3 down; black at 0.026 in
// the light scheme, 0.12 in the dark) and a 0.5 hairline inside its edge over the
// content (black 0.025 light, white 0.045 dark), which takes no clicks.
//
// A container: give it a layout and children; its size is the plate's. The shadow
// is painted by the parent (DropShadow), which needs margins of at least
// shadowExtent() around it.
class NuvoraSurfaceLayer : public QWidget {
    Q_OBJECT
public:
    explicit NuvoraSurfaceLayer(qreal radius, QWidget *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // How far the shadow reaches around the plate.
    QMarginsF shadowExtent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    qreal m_radius;
    DropShadow *m_shadow;
    HairlineEdge *m_edge;
};

} // namespace nuvora
