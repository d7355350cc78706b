/*
 * Shows a small text with an optional symbol on a tinted plate. The layout places the two children
 * inside the padding, and paintEvent() fills the whole widget behind them. The requested symbol is
 * stored apart from the view that draws it, because the view exists even when no symbol is wanted.
 */
#include "settings/SettingsNotice.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"
#include "kit/SymbolIcon.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "settings/SettingsMetrics.h"

#include <QHBoxLayout>
#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal textSize = 11;
constexpr qreal radius = 12;
constexpr qreal plateOpacity = 0.05;
constexpr int padding = 14;
constexpr int symbolSpacing = 8;

} // namespace

// The view needs some symbol to be built with, so infoCircle stands in until setSymbol() at the
// end applies the caller's choice.
SettingsNotice::SettingsNotice(const QString &text, std::optional<Symbol> symbol, QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolView(Symbol::infoCircle, textSize, QFont::Normal, ForegroundStyle::secondary)),
      m_text(new TextLabel(text, textSize, AppFont::regular))
{
    m_text->setForeground(ForegroundStyle::secondary);
    m_text->setLineSpacing(SettingsMetrics::noteLineSpacing);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, padding, padding, padding);
    line->setSpacing(symbolSpacing);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    line->addWidget(m_symbol, 0, Qt::AlignTop);
    line->addWidget(m_text, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Runs after addWidget() has given the view a parent: making a parentless widget visible would
    // open it as a window.
    setSymbol(symbol);
}

QString SettingsNotice::text() const { return m_text->text(); }

void SettingsNotice::setText(const QString &text) { m_text->setText(text); }

void SettingsNotice::setSymbol(std::optional<Symbol> symbol)
{
    m_symbolShown = symbol;
    if (symbol)
        m_symbol->setSymbol(*symbol);
    // A box layout skips hidden widgets along with their spacing, so without a symbol the text
    // starts right at the padding of 14. The view keeps its last symbol while hidden;
    // m_symbolShown tells that none is shown.
    m_symbol->setVisible(symbol.has_value());
}

void SettingsNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::accent(ControlContext::colorScheme(this), plateOpacity));
    painter.drawPath(Squircle::path(rect(), radius));
}

} // namespace nuvora

#include "moc_SettingsNotice.cpp"
