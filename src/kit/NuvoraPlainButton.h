#pragma once

#include "kit/GlyphView.h"
#include "kit/NuvoraControlTone.h"
#include "kit/NuvoraInkPhase.h"

#include <QAbstractButton>

namespace nuvora {

class NuvoraInteraction;

// The kit's general button: the control ink (fill, sheen, border) in a continuous
// rounded rectangle of `radius`, the hover and press of NuvoraInteraction, and the
// same rounded rectangle as its hit area. It has a least height.
//
// Two ways to use it:
// - Painted: a text and/or a glyph, laid out in a row (glyph first, `spacing` apart)
//   inside the contents margins and aligned by contentAlignment(), drawn in the
//   ink's foreground. The text is plain text and is elided when it does not fit.
// - Container: give it a layout and child widgets (a card, a settings row, a
//   dropdown trigger). The contents margins pad the layout as usual. Children read
//   the values the button publishes through ControlContext and repaint with it:
//     ControlContext::controlForeground(child)  the label colour
//     ControlContext::controlBackground(child)  the fill colour
//     ControlContext::controlActive(child)      enabled and hovered or pressed
//     ControlContext::colorScheme(child)        dark over fills below level 0.46
//   Children that take no clicks (labels, glyph views) let them through to the
//   button; the button does not clip them, so keep them inside its padding.
//
// Accessibility comes from QAbstractButton: a button role, the accessible name or
// else the text as its name, and the press action. Tooltips should go through
// PlainText::setToolTip(). Keyboard focus comes by Tab only, so a click leaves the focus
// where it was.
class NuvoraPlainButton : public QAbstractButton {
    Q_OBJECT
public:
    NuvoraPlainButton(qreal radius, NuvoraControlTone tone, QWidget *parent = nullptr);
    ~NuvoraPlainButton() override;

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    NuvoraControlTone tone() const { return m_tone; }
    void setTone(NuvoraControlTone tone);

    // A glyph painter: draws into a box in the colour given, the ink's foreground
    // here. The glyph families' paint functions fit it, e.g.
    //     [](QPainter &p, const QRectF &box, const QColor &c) { PanelActionIcon::paint(p, PanelActionKind::add, box, c); }
    using Glyph = GlyphView::Painter;

    // The glyph drawn before the text, in a box of `size`; an empty glyph removes it.
    void setGlyph(Glyph glyph, const QSizeF &size);
    void setSpacing(qreal spacing);
    qreal spacing() const { return m_spacing; }
    void setContentAlignment(Qt::Alignment alignment);
    Qt::Alignment contentAlignment() const { return m_alignment; }

    // The ink as it is drawn now, and what it publishes.
    NuvoraInkPhase inkPhase() const;
    NuvoraInk ink() const { return inkPhase().ink(); }
    NuvoraInteraction *interaction() const { return m_interaction; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The outline the ink is clipped to and the hit area: the continuous rounded
    // rectangle of radius() by default. Styles with other corners override it.
    virtual QPainterPath inkShape(const QRectF &bounds) const;
    // The painted content's natural size (glyph and text), without margins.
    QSizeF contentSize() const;
    // Paints the glyph and text into `area` (the contents rectangle) in `color`, the
    // ink's foreground, between the fill and the border and clipped to the ink's
    // shape. Controls that show something else (a dropdown's label and chevron)
    // override it.
    virtual void paintContent(QPainter &painter, const QRectF &area, const QColor &color) const;

    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    bool event(QEvent *event) override;

private:
    void publish();

    qreal m_radius;
    NuvoraControlTone m_tone;
    Glyph m_glyph;
    QSizeF m_glyphSize{0, 0};
    qreal m_spacing = 6;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    NuvoraInteraction *m_interaction;
};

} // namespace nuvora
