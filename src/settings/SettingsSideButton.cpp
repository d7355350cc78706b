/*
 * Paints a sidebar page button by hand and cross-fades it between its selected and resting looks.
 * setSelected() switches state, font and tone at once, then runs a blend from 0 to 1. Each change
 * of the blend repaints the widget, and paintEvent() lays the new look over the old one at that
 * opacity. Both looks come from paintLook(), which takes the state as an argument so that it can
 * still draw the one just left.
 */
#include "settings/SettingsSideButton.h"

#include "kit/AnimatedValue.h"
#include "kit/AppFont.h"
#include "kit/Easing.h"
#include "kit/NuvoraInteraction.h"
#include "settings/SidebarDuotoneIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

constexpr qreal titleSize = 13;
constexpr qreal glyphSpacing = 12;
constexpr int padding = 12;
constexpr double blendSeconds = 0.16;

NuvoraControlTone toneFor(bool selected) { return selected ? NuvoraControlTone::primary : NuvoraControlTone::surface; }

QFont titleFont(bool selected) { return AppFont::font(titleSize, selected ? AppFont::semibold : AppFont::medium); }

} // namespace

// The blend starts at 1, so the first paint draws a single look, and the tone and font set here
// match the unselected state that m_selected starts with.
SettingsSideButton::SettingsSideButton(SettingsPage page, const QString &title, SidebarSymbol symbol,
                                       QWidget *parent)
    : NuvoraPlainButton(radius, toneFor(false), parent), m_page(page), m_symbol(symbol),
      m_blend(new AnimatedValue(this, 1))
{
    setText(title);
    setAccessibleName(title);
    setFont(titleFont(false));
    setContentsMargins(padding, 0, padding, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_blend, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

SettingsSideButton::~SettingsSideButton() = default;

// Setting the current state again returns early and leaves a running fade alone. A real change in
// mid-fade, say at 0.4, starts over from 0, with the look it was fading to as the full background.
void SettingsSideButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setFont(titleFont(selected));
    setTone(toneFor(selected));
    // With nobody to see a fade, the blend goes straight to 1 and the next paint shows the new
    // look alone.
    if (!isVisible()) {
        m_blend->jumpTo(1);
        return;
    }
    // The new look fades in over the old one.
    m_blend->jumpTo(0);
    m_blend->animateTo(1, blendSeconds, Easing::easeOut());
}

qreal SettingsSideButton::selectionBlend() const { return m_blend->value(); }

QSize SettingsSideButton::sizeHint() const
{
    // Measured in the selected (semibold) font in either state, so selecting a page does not
    // change the hint and move the layout.
    const QFontMetricsF metrics(titleFont(true));
    const int width = int(std::ceil(SidebarDuotoneIcon::side + glyphSpacing + metrics.horizontalAdvance(text()))) + 2 * padding;
    return {width, minimumHeight};
}

// The minimum width is just the two paddings, 24, so a narrow column can squeeze the button; the
// title is then elided.
QSize SettingsSideButton::minimumSizeHint() const { return {2 * padding, minimumHeight}; }

void SettingsSideButton::paintLook(QPainter &painter, bool selected) const
{
    const QRectF bounds = rect();
    NuvoraInkPhase phase = inkPhase();
    // The button's own tone already belongs to the new state, so the tone is set from the
    // argument; otherwise both layers of a fade would have the same ink.
    phase.tone = toneFor(selected);
    const NuvoraInk ink = phase.ink();
    const QPainterPath clip = inkShape(bounds);
    phase.paintBackground(painter, bounds, clip);

    painter.save();
    painter.setClipPath(clip);
    const QRectF area = contentsRect();
    const QRectF glyph(area.left(), area.center().y() - SidebarDuotoneIcon::side / 2, SidebarDuotoneIcon::side,
                       SidebarDuotoneIcon::side);
    painter.setRenderHint(QPainter::Antialiasing);
    SidebarDuotoneIcon::paint(painter, m_symbol, selected, glyph, ink.foreground);
    const QFont font = titleFont(selected);
    // The width is held at zero when the glyph and its gap already use up the contents area.
    const QRectF title(glyph.right() + glyphSpacing, area.top(), std::max(0.0, area.right() - glyph.right() - glyphSpacing),
                       area.height());
    painter.setFont(font);
    painter.setPen(ink.foreground);
    // The extra half pixel keeps a title that just fits from being elided over a rounding
    // difference.
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, title.width() + 0.5));
    painter.restore();

    phase.paintBorder(painter, bounds, clip);
}

void SettingsSideButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal blend = m_blend->value();
    // There are two states, so the negated one is the look being left. At a blend of 0.25 it is
    // painted in full and the new look goes over it at a quarter opacity; at 1 this layer is
    // skipped.
    if (blend < 1) {
        paintLook(painter, !m_selected);
        painter.setOpacity(blend);
    }
    paintLook(painter, m_selected);
}

} // namespace nuvora

#include "moc_SettingsSideButton.cpp"
