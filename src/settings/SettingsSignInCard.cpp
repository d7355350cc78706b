/*
 * Stacks the two sign-in rows, their dividers and the connect button on one card. Both rows are
 * handed the store, and the card itself looks after the connect button. A click on it calls the
 * store's connectCurrentCodex(), and follow() enables or disables it when the login provider, the
 * refreshing state or the storage error changes.
 */
#include "settings/SettingsSignInCard.h"

#include "kit/AppFont.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/SymbolIcon.h"
#include "settings/SettingsDivider.h"
#include "settings/SettingsLoginRow.h"
#include "settings/SettingsMetrics.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal connectPoints = 12;
constexpr qreal connectRadius = 11;
constexpr int connectPadding = 12;
constexpr int connectMinimumHeight = 38;
// The connect button's room inside the card.
constexpr int connectInset = 12;
// A divider's inset from the card's sides: the rows' padding; the one between the
// rows starts under their texts, past the badge (padding, badge and the gap after it).
constexpr int dividerInset = 16;
// Written out rather than computed: 16 of padding leaves 46 for the badge and its gap. A change to
// those sizes in the login row has to be repeated here.
constexpr int textDividerInset = 62;

// Gives one widget its own margins inside a column that has none, with `vertical` used both above
// and below. The returned layout has no parent, so the caller must add it to another layout, which
// then owns it.
QLayout *inset(QWidget *widget, int leading, int trailing, int vertical = 0)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(leading, vertical, trailing, vertical);
    row->addWidget(widget);
    return row;
}

} // namespace

SettingsSignInCard::SettingsSignInCard(Store &store, QWidget *parent)
    : NuvoraSurfaceLayer(SettingsMetrics::cardRadius, parent), m_store(store),
      m_codex(new SettingsLoginRow(store, Provider::codex)), m_claude(new SettingsLoginRow(store, Provider::claude)),
      m_connect(new NuvoraPlainButton(connectRadius, NuvoraControlTone::inset))
{
    m_connect->setText(u"连接本机已登录的 Codex"_s);
    m_connect->setFont(AppFont::font(connectPoints));
    const qreal side = SymbolIcon::side(connectPoints);
    // The painter callback receives its colour on each call, so the symbol follows the button's
    // current foreground instead of a colour fixed here.
    m_connect->setGlyph([](QPainter &painter, const QRectF &box,
                           const QColor &color) { SymbolIcon::paint(painter, Symbol::link, box, color); },
                        {side, side});
    m_connect->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_connect->setContentsMargins(connectPadding, 0, connectPadding, 0);
    m_connect->setMinimumHeight(connectMinimumHeight);
    m_connect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    // Without margins or spacing the rows reach the card's edges, and each part below brings its
    // own inset.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_codex);
    // Under the texts only, past the badge.
    column->addLayout(inset(new SettingsDivider, textDividerInset, dividerInset));
    column->addWidget(m_claude);
    column->addLayout(inset(new SettingsDivider, dividerInset, dividerInset));
    // With 12 above and below a button at least 38 high, this strip takes at least 62.
    column->addLayout(inset(m_connect, connectInset, connectInset, connectInset));

    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        m_store.connectCurrentCodex();
    });
    // The list compiles because these signals share one member-pointer type; a signal with other
    // parameters needs its own connect().
    for (auto signal : {&Store::loginProviderChanged, &Store::refreshingChanged, &Store::storageErrorChanged})
        connect(&store, signal, this, &SettingsSignInCard::follow);
    follow();
}

// Asks the store afresh instead of relying on signal arguments, so the constructor can use the
// same call for the initial state.
void SettingsSignInCard::follow() { m_connect->setEnabled(m_store.canStartLogin()); }

} // namespace nuvora

#include "moc_SettingsSignInCard.cpp"
