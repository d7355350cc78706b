/*
 * Paints a fixed square tile with one centred glyph, working out both colours afresh at each
 * paint. The static colors() chooses from plain values, and the member overload feeds it what
 * ControlContext reports for this widget. No colour is stored, so a repaint is enough to pick up a
 * new provider, scheme or control state.
 */
#include "views/ProviderBadge.h"

#include "kit/AdaptiveColor.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/SymbolIcon.h"
#include "kit/SystemColor.h"

#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal radius = 10;
constexpr qreal glyphPoints = 15;

} // namespace

ProviderBadge::Colors ProviderBadge::colors(Provider provider, bool controlActive,
                                            const std::optional<QColor> &controlForeground, ColorScheme scheme)
{
    // Tested before the provider, so a Claude badge in an active control gives up its orange too.
    if (controlActive) {
        const QColor foreground = controlForeground.value_or(NuvoraTheme::ink(scheme));
        return {withOpacity(foreground, 0.12), foreground};
    }
    if (provider == Provider::claude)
        return {SystemColor::orange(scheme, 0.12), NuvoraTheme::claude(scheme)};
    return {NuvoraTheme::accent(scheme, 0.10), NuvoraTheme::accent(scheme)};
}

ProviderBadge::ProviderBadge(Provider provider, QWidget *parent) : QWidget(parent), m_provider(provider)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    // Hover and presses go to the widget underneath, as if the badge were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProviderBadge::setProvider(Provider provider)
{
    if (provider == m_provider)
        return;
    m_provider = provider;
    update();
}

ProviderBadge::Colors ProviderBadge::colors() const
{
    return colors(m_provider, ControlContext::controlActive(this), ControlContext::controlForeground(this),
                  ControlContext::colorScheme(this));
}

void ProviderBadge::paintEvent(QPaintEvent *)
{
    const Colors now = colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(now.tile);
    painter.drawPath(Squircle::path(QRectF(0, 0, side, side), radius));
    const qreal glyph = SymbolIcon::side(glyphPoints);
    // Equal margins centre the glyph: one 20 wide would start at (34 - 20) / 2 = 7 on both axes.
    const QRectF box((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
    SymbolIcon::paint(painter, m_provider == Provider::claude ? Symbol::asterisk : Symbol::terminal, box, now.glyph,
                      QFont::Medium);
}

} // namespace nuvora

#include "moc_ProviderBadge.cpp"
