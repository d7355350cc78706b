#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace nuvora {

// The strip along the panel's bottom edge that turns a vertical drag into panel
// heights: the height follows the pointer point for point (down is taller), and the
// end of the drag is reported once. It draws the grabber capsule itself, so a press
// on the capsule is a press on the strip.
class NuvoraPanelResizeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *helpText = "拖动底边调整面板高度";

    // Where a drag started: the pointer in global coordinates and the height then.
    struct Start {
        QPointF point;
        double height = 0;
    };

    // Until actions are set: the current height is the sizing's fallback height, resizing and its end do
    // nothing.
    explicit NuvoraPanelResizeView(QWidget *parent = nullptr);

    void setActions(std::function<double()> currentHeight, std::function<void(double)> resize,
                    std::function<void()> didResize);

    const std::optional<Start> &start() const { return m_start; }
    // The grabber capsule in the strip's coordinates.
    QRectF grabberRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Whether the strip is in a window on screen, where pointer positions mean anything.
    bool hasWindow() const;
    void resizeTo(const QMouseEvent *event);

    std::function<double()> m_currentHeight;
    std::function<void(double)> m_resize;
    std::function<void()> m_didResize;
    std::optional<Start> m_start;
};

} // namespace nuvora
