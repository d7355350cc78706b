#include "settings/SettingsAccountsPage.h"

#include "kit/LayoutOrder.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "settings/SettingsAccountRow.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsListHeader.h"
#include "settings/SettingsMetrics.h"
#include "settings/SettingsPendingSignIn.h"
#include "settings/SettingsSignInCard.h"
#include "settings/SettingsTransferRow.h"
#include "store/Store.h"
#include "views/NuvoraCardElevation.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int pageSpacing = 20;
constexpr int listSpacing = 10;
constexpr qreal footnoteSize = 11;
// The placeholder of an empty list: a symbol over a title and a hint, centred.
constexpr int emptyPadding = 24;
constexpr int emptySpacing = 8;
constexpr qreal emptySymbolSize = 25;
constexpr qreal emptyTitleSize = 13;
constexpr qreal emptyHintSize = 12;

// The placeholder of an empty list.
QWidget *makeEmptyState()
{
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, emptyPadding, 0, emptyPadding);
    column->setSpacing(emptySpacing);
    column->addWidget(
        new SymbolView(Symbol::personCropCircleBadgePlus, emptySymbolSize, QFont::Normal, ForegroundStyle::secondary), 0,
        Qt::AlignHCenter);
    auto *title = new TextLabel(u"还没有账号"_s, emptyTitleSize);
    auto *hint = new TextLabel(u"选择上方的平台开始连接"_s, emptyHintSize);
    hint->setForeground(ForegroundStyle::secondary);
    for (TextLabel *label : {title, hint}) {
        label->setWordWrap(false);
        column->addWidget(label, 0, Qt::AlignHCenter);
    }
    return empty;
}

} // namespace

SettingsAccountsPage::SettingsAccountsPage(Store &store, UiBus &bus, QWidget *parent)
    : QWidget(parent), m_store(store), m_bus(bus), m_signIn(new SettingsSignInCard(store)),
      m_transfer(new SettingsTransferRow(store)), m_pending(new SettingsPendingSignIn(store, this)),
      m_header(new SettingsListHeader), m_list(new QVBoxLayout), m_empty(makeEmptyState()), m_rows(m_list)
{
    auto *footnote = new TextLabel(u"通过平台登录查询，无需 API Key。用量恢复时间不等于会员到期时间。"_s, footnoteSize);
    footnote->setForeground(ForegroundStyle::secondary);
    footnote->setLineSpacing(SettingsMetrics::noteLineSpacing);

    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(listSpacing);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(shadowRoom(), 0, shadowRoom(), 0);
    page->setSpacing(pageSpacing);
    page->addWidget(new SettingsHeading(u"你的 AI 账号"_s, u"连接、管理，在这里整理好每一个账号。"_s));
    page->addWidget(m_signIn);
    page->addWidget(m_transfer);
    page->addWidget(m_pending);
    page->addWidget(m_header);
    page->addLayout(m_list);
    page->addWidget(m_empty);
    page->addWidget(footnote);

    // Screen readers and Tab go through the page as it reads, the rows in list order.
    LayoutOrder::readInOrder(this);

    connect(m_transfer, &SettingsTransferRow::requested, this, &SettingsAccountsPage::transferRequested);
    for (auto signal : {&Store::accountsChanged, &Store::refreshingChanged, &Store::loginProviderChanged,
                        &Store::storageErrorChanged, &Store::settingsChanged, &Store::transferInProgressChanged})
        connect(&store, signal, this, &SettingsAccountsPage::follow);
    follow();
}

int SettingsAccountsPage::shadowRoom()
{
    // The hovered cards reach furthest; one more point for antialiased edges.
    const QMarginsF reach = NuvoraCardElevation::shadowExtent();
    return int(std::ceil(std::max(reach.left(), reach.right()))) + 1;
}

void SettingsAccountsPage::follow()
{
    const QList<Account> accounts = m_store.accounts();
    // Rows are moved in the layout, not made again: a field keeps focus and caret. A
    // row that goes is deleted later: this may run inside a click on that very row.
    const bool moved = m_rows.reconcile(
        accounts, &Account::id,
        [this](const Account &account) {
            auto *row = new SettingsAccountRow(m_store, m_bus, account, this);
            connect(row, &SettingsAccountRow::removeRequested, this, &SettingsAccountsPage::removeRequested);
            return row;
        },
        [&accounts](SettingsAccountRow *row, const Account &account, int) {
            // "First" and "last" compare identifiers.
            row->setAccount(account, accounts.first().id == account.id, accounts.last().id == account.id);
        });
    // A row made now stands last in the window's focus chain, and a moved one keeps
    // its old turn, until the chain is laid again.
    if (moved)
        LayoutOrder::chainFocus(this);

    m_header->setCount(accounts.size());
    m_empty->setVisible(accounts.isEmpty());
}

} // namespace nuvora

#include "moc_SettingsAccountsPage.cpp"
