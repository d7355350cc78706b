/*
 * Draws a check box whose look follows one number, the progress from 0 (off) to 1 (on). setOn
 * records the new state at once and then moves the progress to it, eased or in one jump. Painting
 * takes its opacities from the progress and its colours from the enclosing control, so a change of
 * either asks for a repaint.
 */
#include "settings/TransferSelectionMark.h"

#include "kit/AdaptiveColor.h"
#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/SymbolIcon.h"

#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal radius = 6;
constexpr qreal offFill = 0.06;
constexpr qreal offOutline = 0.35;
constexpr qreal checkPointSize = 10;
constexpr qreal outlineWidth = 1;
constexpr double easeSeconds = 0.16;

} // namespace

// The progress starts at the end that matches isOn, so a new mark shows its state without
// animating.
TransferSelectionMark::TransferSelectionMark(bool isOn, QWidget *parent)
    : QWidget(parent), m_isOn(isOn), m_progress(new AnimatedValue(this, isOn ? 1 : 0))
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_progress, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void TransferSelectionMark::setOn(bool on, bool animated)
{
    // Without this, a repeated call with animated false would cut a running ease short.
    if (on == m_isOn)
        return;
    m_isOn = on;
    if (animated)
        m_progress->animateTo(on ? 1 : 0, easeSeconds, Easing::easeOut());
    else
        m_progress->jumpTo(on ? 1 : 0);
    update();
}

qreal TransferSelectionMark::progress() const { return m_progress->value(); }

void TransferSelectionMark::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = ControlContext::colorScheme(this);
    const QColor ink = ControlContext::controlForeground(this).value_or(NuvoraTheme::ink(scheme));
    const QColor background = ControlContext::controlBackground(this).value_or(NuvoraTheme::onInk(scheme));
    const qreal on = m_progress->value();
    const QRectF box = QRectF(rect());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Halfway, at 0.5, the fill opacity is 0.06 + 0.94 * 0.5 = 0.53, while the outline below is
    // down to 0.175 and the check is at half opacity.
    painter.setBrush(withOpacity(ink, offFill + (1 - offFill) * on));
    painter.drawPath(Squircle::path(box, radius));
    if (on < 1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(withOpacity(ink, offOutline * (1 - on)), outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        // A stroke is centred on its path, so the path is inset to keep the line inside the
        // widget.
        painter.drawPath(Squircle::path(Squircle::strokeInside(box, outlineWidth), radius));
    }
    if (on > 0) {
        QRectF check(0, 0, SymbolIcon::side(checkPointSize), SymbolIcon::side(checkPointSize));
        check.moveCenter(box.center());
        SymbolIcon::paint(painter, Symbol::checkmark, check, withOpacity(background, on), QFont::DemiBold);
    }
}

bool TransferSelectionMark::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_TransferSelectionMark.cpp"
