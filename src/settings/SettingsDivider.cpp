/*
 * Paints a one-pixel line whose long axis stretches with the layout while the short axis stays
 * fixed. The constructor runs setOrientation() for the horizontal case, and a caller may switch it
 * later. Painting takes its colour from color() afresh.
 */
#include "settings/SettingsDivider.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal separatorOpacity = 0.1;
constexpr int thickness = 1;

} // namespace

SettingsDivider::SettingsDivider(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setOrientation(Qt::Horizontal);
}

void SettingsDivider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    if (orientation == Qt::Horizontal) {
        // An earlier vertical call fixed the width to 1, minimum and maximum alike, so both limits
        // are released before the height is fixed.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(thickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(thickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    update();
}

QColor SettingsDivider::color() const
{
    // The factors multiply: an m_opacity of 0.5 gives 0.1 * 0.5 = 0.05, the default of 1 leaves
    // 0.1.
    return NuvoraTheme::ink(ControlContext::colorScheme(this), separatorOpacity * m_opacity);
}

void SettingsDivider::paintEvent(QPaintEvent *)
{
    // Lookups happen while painting, so a scheme change needs no handling of its own.
    QPainter(this).fillRect(rect(), color());
}

} // namespace nuvora

#include "moc_SettingsDivider.cpp"
