#pragma once

#include <QColor>
#include <QWidget>

namespace nuvora {

class DropShadow;
class AnimatedValue;

// The box of a text field, for QLineEdits that draw no frame or background of their
// own (give them setFrame(false); the chrome makes their base transparent). A
// container: lay the field, and whatever sits beside it, out inside it.
//
// In a continuous rounded rectangle of `radius`, bottom to top:
// - the fill: the palette's surface while a compact field is not active (enabled and
//   hovered or focused), else the inset colour;
// - the content, whose text, caret and selection are drawn in ink;
// - the border inside the edge: ink 0.3 at 1.2 wide while focused, else ink 0.1 at
//   1.0 while hovered, else none;
// - the sweep: a 1-wide stroke along the outline, ink 0.02 / 0.24 / 0.05 from corner
//   to corner, that runs once around when the pointer enters and retracts when it
//   leaves.
// While hovered and enabled the fill casts a faint ink shadow (0.045, blur 6, 2
// down), painted by the parent, which leaves room around the box (shadowExtent()).
//
// Hover is tracked over the whole box and only while enabled; focus is the owner's
// to say (setFocused). Hover changes move along the kit's hover curve in 0.34 s,
// focus changes ease out in 0.16 s; reduce motion shows them at once.
class NuvoraFieldChrome : public QWidget {
    Q_OBJECT
public:
    NuvoraFieldChrome(qreal radius, bool compact, QWidget *parent = nullptr);
    ~NuvoraFieldChrome() override;

    qreal radius() const { return m_radius; }
    bool isCompact() const { return m_compact; }

    bool isFocused() const { return m_focused; }
    void setFocused(bool focused);
    bool isHovered() const { return m_hovered; }
    // Enabled, and hovered or focused.
    bool isActive() const;

    // The look at this moment, for the painter and for tests.
    struct Look {
        QColor fill;
        QColor border; // transparent when there is none
        qreal borderWidth = 1;
        qreal sweep = 0; // the share of the outline stroked, 0 .. 1
        qreal shadowOpacity = 0;
    };
    Look look() const;

    QMarginsF shadowExtent() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void restyle();
    void refresh();

    class Overlay;
    // Made in the constructor's body, the overlay last: events that arrive while
    // the parts are being made find them missing.
    AnimatedValue *m_hover = nullptr;
    AnimatedValue *m_focus = nullptr;
    DropShadow *m_shadow = nullptr;
    Overlay *m_overlay = nullptr;
    qreal m_radius;
    bool m_compact;
    bool m_focused = false;
    bool m_hovered = false;
};

} // namespace nuvora
