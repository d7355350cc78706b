#pragma once

#include <QAbstractSlider>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QScrollBar;

namespace nuvora {

class AnimatedValue;

// The menu scroll chrome's vertical scroller: an overlay over the right edge of a
// scroll area that draws only a thin, round-ended knob inset at each end (in a faint
// label colour), no track and no arrows. It mirrors the area's own
// (hidden) vertical scroll bar both ways, shows itself while the list scrolls or the
// pointer rests on it, and fades out after a moment of rest. It is hidden outright
// while there is nothing to scroll. Dragging the knob scrolls; a click beside it
// pages.
class ThinScroller final : public QAbstractSlider {
    Q_OBJECT
public:
    // The overlay's width: the strip of the area's edge it covers.
    static constexpr int stripWidth = 11;
    static constexpr int minimumKnob = 20;
    static constexpr std::chrono::milliseconds defaultHideDelay{1000};

    ThinScroller(QScrollBar *source, QWidget *parent);

    // The knob's part of the scroller: as tall as the visible share of the list, placed
    // by the scroll position; empty while there is nothing to scroll.
    QRectF knobPart() const;
    // The knob drawn for a knob part: thin on its middle, inset at each end (never
    // less than 0 high); none when the part has no height.
    static std::optional<QRectF> thinKnob(const QRectF &knobPart);

    // Whether the knob is showing or on its way in (not fading or faded out).
    bool isShown() const;
    // The knob's opacity now.
    qreal visibility() const;
    // Shows the knob and (re)starts the rest before it fades.
    void flash();
    void setHideDelay(std::chrono::milliseconds delay);
    // Takes the source's range, page and position again.
    void follow();

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The source's page: the area sets it after the range, without a signal.
    int page() const;
    void restAfterwards();
    void fadeOut();
    void setShown(bool shown);

    QPointer<QScrollBar> m_source;
    AnimatedValue *m_visibility;
    QTimer m_rest;
    bool m_shown = false;
    bool m_hovered = false;
    std::optional<qreal> m_grab; // pointer offset into the knob while dragging
};

} // namespace nuvora
