/*
 * Joins the interaction's progress, the tone, the enabled state and the surrounding scheme into
 * one ink, then uses it twice: publish() hands its colours to child widgets through the control
 * context, and paintEvent() draws with it. Progress steps, tone changes, enabling and context
 * changes all go through publish(), which also schedules the repaint. Painting runs from fill and
 * sheen through content to border, and the shape that clips it is also the hit area.
 */
#include "kit/NuvoraPlainButton.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraInteraction.h"
#include "kit/Squircle.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

constexpr int leastHeight = 26;

} // namespace

NuvoraPlainButton::NuvoraPlainButton(qreal radius, NuvoraControlTone tone, QWidget *parent)
    : QAbstractButton(parent), m_radius(radius), m_tone(tone), m_interaction(new NuvoraInteraction(this, radius))
{
    setFocusPolicy(Qt::TabFocus);
    connect(m_interaction, &NuvoraInteraction::progressChanged, this, &NuvoraPlainButton::publish);
    // Qt also emits released and pressed when a held mouse is dragged out of the hit area and back
    // in, so reading isDown() in both handlers keeps the pressed look in step with the pointer.
    connect(this, &QAbstractButton::pressed, this, [this] { m_interaction->setPressed(isDown()); });
    connect(this, &QAbstractButton::released, this, [this] { m_interaction->setPressed(isDown()); });
    // Gives children their colours before any event arrives. It needs m_interaction, whose
    // progress the ink reads.
    publish();
}

NuvoraPlainButton::~NuvoraPlainButton() = default;

void NuvoraPlainButton::setRadius(qreal radius)
{
    m_radius = radius;
    // The interaction keeps its own copy of the radius for the hover area, so both must change
    // together.
    m_interaction->setRadius(radius);
    update();
}

void NuvoraPlainButton::setTone(NuvoraControlTone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    publish();
}

void NuvoraPlainButton::setGlyph(Glyph glyph, const QSizeF &size)
{
    m_glyph = std::move(glyph);
    // Without a glyph the size is zeroed, so the size passed along with an empty glyph has no
    // effect.
    m_glyphSize = m_glyph ? size : QSizeF(0, 0);
    updateGeometry();
    update();
}

void NuvoraPlainButton::setSpacing(qreal spacing)
{
    m_spacing = spacing;
    updateGeometry();
    update();
}

void NuvoraPlainButton::setContentAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

NuvoraInkPhase NuvoraPlainButton::inkPhase() const
{
    // The ink sits in its surroundings' scheme; this button's own context carries
    // the scheme of its label.
    return {m_interaction->progress(), m_tone, isEnabled(), m_radius, ControlContext::colorScheme(parentWidget())};
}

void NuvoraPlainButton::publish()
{
    const NuvoraInk look = ink();
    ControlContext *context = ControlContext::of(this);
    // Starts from the context's current values, so that those the ink does not decide are carried
    // over.
    ControlValues values = context->values();
    values.colorScheme = look.labelScheme;
    values.controlForeground = look.foreground;
    values.controlBackground = look.fill;
    values.controlActive = look.active;
    context->setValues(values);
    update();
}

QSizeF NuvoraPlainButton::contentSize() const
{
    // An 18 by 18 glyph, the default spacing of 6 and a text 40 wide give 18 + 6 + 40 = 64.
    // Spacing counts only when both are there, and the taller of the two sets the height.
    QSizeF size = m_glyph ? m_glyphSize : QSizeF(0, 0);
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(font());
        const qreal textWidth = metrics.horizontalAdvance(text());
        size.setWidth(size.width() + (m_glyph ? m_spacing : 0) + textWidth);
        size.setHeight(std::max(size.height(), metrics.height()));
    }
    return size;
}

QSize NuvoraPlainButton::sizeHint() const
{
    const QSizeF content = contentSize();
    const QMargins margins = contentsMargins();
    QSize hint(int(std::ceil(content.width())) + margins.left() + margins.right(),
               int(std::ceil(content.height())) + margins.top() + margins.bottom());
    // A layout's hint competes with the painted content and the larger wins in each dimension; the
    // two are not added up.
    if (layout())
        hint = hint.expandedTo(layout()->sizeHint());
    return hint.expandedTo(QSize(0, leastHeight));
}

QSize NuvoraPlainButton::minimumSizeHint() const
{
    // The painted text is left out, so a layout may squeeze the button below its natural width;
    // paintContent() then elides the text.
    QSize hint(0, leastHeight);
    if (layout())
        hint = hint.expandedTo(layout()->minimumSize());
    return hint;
}

QPainterPath NuvoraPlainButton::inkShape(const QRectF &bounds) const { return Squircle::path(bounds, m_radius); }

bool NuvoraPlainButton::hitButton(const QPoint &position) const
{
    // Tests the centre of the pixel, as the integer position names its top left corner.
    return rect().contains(position) && inkShape(rect()).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void NuvoraPlainButton::paintContent(QPainter &painter, const QRectF &area, const QColor &color) const
{
    const QSizeF natural = contentSize();
    if (natural.isEmpty())
        return;
    // With content 64 wide, a centred area of 100 starts the glyph at 18 and the text at 42,
    // ending at 82. In an area of 50 the row starts at 0 and the text keeps 26 of its 40.
    const qreal width = std::min(natural.width(), area.width());
    qreal x = area.left();
    if (m_alignment & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    else if (m_alignment & Qt::AlignRight)
        x += area.width() - width;
    const qreal right = x + width;
    if (m_glyph) {
        const QRectF glyphRect(x, area.top() + (area.height() - m_glyphSize.height()) / 2, m_glyphSize.width(),
                               m_glyphSize.height());
        // Keeps whatever the glyph painter changes on the painter from reaching the text.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        m_glyph(painter, glyphRect, color);
        painter.restore();
        x += m_glyphSize.width() + m_spacing;
    }
    // When the glyph and its spacing use up the width, no room is left and the text is skipped.
    if (!text().isEmpty() && right > x) {
        const QFontMetricsF metrics(font());
        const QRectF textRect(x, area.top(), right - x, area.height());
        // A little slack so rounding never elides a text that was measured to fit.
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, textRect.width() + 0.5);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(textRect.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void NuvoraPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // One phase serves the whole paint, so fill, content and border show the same progress.
    const NuvoraInkPhase phase = inkPhase();
    const QPainterPath clip = inkShape(bounds);
    phase.paintBackground(painter, bounds, clip);
    // Limits the content to the ink's shape and drops that clip again before the border is
    // painted.
    painter.save();
    painter.setClipPath(clip);
    paintContent(painter, contentsRect(), phase.ink().foreground);
    painter.restore();
    phase.paintBorder(painter, bounds, clip);
}

bool NuvoraPlainButton::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    // The interaction's event filter runs before this handler, so on EnabledChange its progress
    // has already jumped when publish() reads it.
    if (type == ControlContext::changeEvent() || type == QEvent::EnabledChange)
        publish();
    return QAbstractButton::event(event);
}

} // namespace nuvora

#include "moc_NuvoraPlainButton.cpp"
