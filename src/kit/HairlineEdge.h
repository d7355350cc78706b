#pragma once

#include <QWidget>

#include <functional>

namespace nuvora {

// The 0.5 hairline just inside the continuous rounded edge of a raised plate, drawn
// over the plate's content: it covers its owner, follows the owner's size, stays above
// every child added later and takes no clicks. Its colour is asked on every paint, so
// the owner only calls update() when the colour changes.
class HairlineEdge final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal width = 0.5;

    using Color = std::function<QColor()>;

    HairlineEdge(QWidget *owner, qreal radius, Color color);

    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal m_radius;
    Color m_color;
};

} // namespace nuvora
