/*
 * Shows the store's accounts as selectable rows, above two password fields and the notices.
 * Selection runs in a loop: a click on a row or on the select-all button leaves as a signal, and
 * the owner answers with setSelection(), which updates the counter, the button, the marks and the
 * reminder. m_selected is just the last set received, kept so that rebuildRows() can restore the
 * marks after the store's accounts or settings change. The form keeps no copy of the passwords;
 * updateHint() reads them from the fields on each edit.
 */
#include "settings/TransferExportForm.h"

#include "kit/AppFont.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraSurfaceLayer.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "settings/PasswordEntry.h"
#include "settings/SettingsDivider.h"
#include "settings/SettingsMetrics.h"
#include "settings/TransferAccountSelectionStyle.h"
#include "settings/TransferGlyphView.h"
#include "settings/TransferListView.h"
#include "settings/TransferNote.h"
#include "store/Store.h"
#include "store/TransferSession.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int formSpacing = 16;
constexpr int cardPadding = 16;
constexpr int cardSpacing = 12;
constexpr qreal cardTitleSize = 13;
constexpr qreal captionSize = 11;
constexpr int headerSpacing = 8;
constexpr int fieldSpacing = 12;
constexpr int hintSpacing = 4;
// The notices under the cards stand a little in from the form's sides.
constexpr int noticesInset = 2;
constexpr int noticeSpacing = 8;
constexpr qreal warningGlyphSize = 18;
constexpr qreal warningSize = 12;
constexpr qreal warningLineSpacing = 3;
// A divider between two rows, inset to run under the text column, clear of the badge.
constexpr int dividerLeading = 56;
// Matches the right padding of an account row, so the line ends level with the selection mark.
constexpr int dividerTrailing = 12;
constexpr qreal dividerOpacity = 0.55;

TextLabel *cardTitle(const QString &text)
{
    auto *title = new TextLabel(text, cardTitleSize, AppFont::semibold);
    title->setWordWrap(false);
    return title;
}

TextLabel *caption(const QString &text)
{
    auto *label = new TextLabel(text, captionSize, AppFont::regular);
    label->setForeground(ForegroundStyle::secondary);
    return label;
}

// The surface comes with a column layout already installed. The callers' static_cast to
// QVBoxLayout rests on that, so a different layout type here has to be changed there too.
NuvoraSurfaceLayer *card(QWidget *parent)
{
    auto *surface = new NuvoraSurfaceLayer(SettingsMetrics::cardRadius, parent);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardSpacing);
    return surface;
}

} // namespace

TransferExportForm::TransferExportForm(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(formSpacing);
    column->addWidget(makeSelectionCard());
    column->addWidget(makePasswordCard());
    column->addWidget(makeNotices());
    m_reminder = caption(u"请选择至少一个账号后继续。"_s);
    column->addWidget(m_reminder);

    connect(&m_store, &Store::accountsChanged, this, &TransferExportForm::rebuildRows);
    // The detail lines follow the e-mail masking.
    connect(&m_store, &Store::settingsChanged, this, &TransferExportForm::rebuildRows);
    // Comes last, since it ends in setSelection(), which uses the counter, the button, the list
    // and the reminder built above.
    rebuildRows();
}

QWidget *TransferExportForm::makeSelectionCard()
{
    NuvoraSurfaceLayer *surface = card(this);
    auto *layout = static_cast<QVBoxLayout *>(surface->layout());

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    header->addWidget(cardTitle(u"选择导出账号"_s), 0, Qt::AlignVCenter);
    m_counter = caption({});
    m_counter->setWordWrap(false);
    header->addWidget(m_counter, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_selectAll = new NuvoraButton(u"全选"_s, false);
    // Signal to signal: the press changes nothing here until the owner calls setSelection().
    connect(m_selectAll, &QAbstractButton::clicked, this, &TransferExportForm::selectAllPressed);
    header->addWidget(m_selectAll, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_list = new TransferListView(0);
    layout->addWidget(m_list);
    return surface;
}

QWidget *TransferExportForm::makePasswordCard()
{
    NuvoraSurfaceLayer *surface = card(this);
    auto *layout = static_cast<QVBoxLayout *>(surface->layout());

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    header->addWidget(cardTitle(u"设置迁移密码"_s), 0, Qt::AlignVCenter);
    header->addStretch(1);
    // The form only states this rule; updateHint() compares the two fields and does not look at
    // their length.
    TextLabel *rule = caption(u"至少 12 个字符"_s);
    rule->setWordWrap(false);
    header->addWidget(rule, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    m_password = new PasswordEntry(u"迁移密码"_s, u"输入迁移密码"_s, TransferIconKind::lock);
    m_confirmation = new PasswordEntry(u"确认密码"_s, u"再次输入密码"_s, TransferIconKind::check);
    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(fieldSpacing);
    fields->addWidget(m_password, 1, Qt::AlignTop);
    fields->addWidget(m_confirmation, 1, Qt::AlignTop);
    layout->addLayout(fields);

    auto *hint = new QHBoxLayout;
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(hintSpacing);
    m_hintSymbol = new SymbolView(Symbol::exclamationmarkCircle, captionSize);
    m_hintSymbol->setForeground(ForegroundColor::warning());
    m_hint = caption({});
    hint->addWidget(m_hintSymbol, 0, Qt::AlignTop);
    hint->addWidget(m_hint, 1);
    layout->addLayout(hint);

    // Both fields are watched, because an edit of the first can also create or end a mismatch with
    // what the second already holds.
    connect(m_password, &PasswordEntry::textChanged, this, &TransferExportForm::updateHint);
    connect(m_confirmation, &PasswordEntry::textChanged, this, &TransferExportForm::updateHint);
    updateHint();
    return surface;
}

QWidget *TransferExportForm::makeNotices()
{
    auto *notices = new QWidget(this);
    auto *column = new QVBoxLayout(notices);
    column->setContentsMargins(noticesInset, 0, noticesInset, 0);
    column->setSpacing(noticeSpacing);

    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(noticeSpacing);
    first->addWidget(new TransferGlyphView(TransferIconKind::shield, warningGlyphSize), 0, Qt::AlignVCenter);
    auto *warning = new TextLabel(u"文件包含登录会话，请妥善保管"_s, warningSize, AppFont::medium);
    warning->setLineSpacing(warningLineSpacing);
    first->addWidget(warning, 1, Qt::AlignVCenter);
    column->addLayout(first);
    column->addWidget(TransferNote::info(u"导出不会删除或退出本机账号。请将迁移密码与文件分开保存。"_s));
    column->addWidget(TransferNote::sessionNote());
    return notices;
}

QList<TransferAccountSelectionStyle *> TransferExportForm::rows() const
{
    // The dividers are plain QWidgets, so the type filter passes over them.
    return m_list->widget()->findChildren<TransferAccountSelectionStyle *>(Qt::FindDirectChildrenOnly);
}

void TransferExportForm::rebuildRows()
{
    const QList<Account> accounts = m_store.accounts();
    m_list->clear();
    for (qsizetype index = 0; index < accounts.size(); ++index) {
        const Account &account = accounts[index];
        // Dividers go between rows only: three accounts get two, a single account gets none.
        if (index > 0) {
            auto *divider = new QWidget;
            auto *inset = new QHBoxLayout(divider);
            inset->setContentsMargins(dividerLeading, 0, dividerTrailing, 0);
            inset->addWidget(new SettingsDivider(dividerOpacity));
            m_list->addRow(divider);
        }
        auto *row = new TransferAccountSelectionStyle(account, m_store.email(account.email));
        // Set before the row is added and without motion, so a rebuild does not replay the marks.
        // The setSelection() at the end then finds each row already in its state, and no toggled
        // is emitted.
        row->setSelected(m_selected.contains(account.id), false);
        // A copy, because account refers into the local list, which is gone by the time the row is
        // clicked.
        const QUuid id = account.id;
        // clicked, not toggled: setChecked() emits toggled as well, so a change made by
        // setSelection() would come back to the owner as if the user had asked for it.
        connect(row, &QAbstractButton::clicked, this, [this, id](bool on) { Q_EMIT toggled(id, on); });
        m_list->addRow(row);
    }
    // The count is of accounts, without the dividers. At 59 points a row, three make 177 and stay
    // under the cap of 196, while four make 236 and pass it.
    m_list->fitRows(accounts.size(), rowHeight, listCap);
    // The selection is the same, but the counter's total and the button's text depend on the new
    // number of accounts.
    setSelection(m_selected);
}

void TransferExportForm::setSelection(const QSet<QUuid> &selected, bool animated)
{
    // When rebuildRows() calls, selected is m_selected itself, so this step must stay harmless if
    // both are the same set; clearing m_selected first would lose the selection.
    m_selected = selected;
    const qsizetype total = m_store.accounts().size();
    m_counter->setText(QString::number(selected.size()) + u" / "_s + QString::number(total));
    // Only the two counts decide, as the button's action does.
    m_selectAll->setText(selected.size() == total ? u"取消全选"_s : u"全选"_s);
    m_selectAll->updateGeometry();
    for (TransferAccountSelectionStyle *row : rows())
        row->setSelected(selected.contains(row->accountId()), animated);
    m_reminder->setVisible(selected.isEmpty());
}

bool TransferExportForm::showsMismatch(const QString &password, const QString &confirmation)
{
    // An empty confirmation is no mismatch, whatever the password, so the warning does not meet a
    // user who has filled in only the first field.
    return !confirmation.isEmpty() && !TransferSession::confirms(password, confirmation);
}

void TransferExportForm::updateHint()
{
    const bool mismatch = showsMismatch(m_password->text(), m_confirmation->text());
    m_hintSymbol->setVisible(mismatch);
    m_hint->setText(mismatch ? u"两次密码尚不一致"_s : u"密码不会保存，丢失后无法恢复文件。"_s);
    if (mismatch)
        m_hint->setForeground(ForegroundColor::warning());
    else
        m_hint->setForeground(ForegroundStyle::secondary);
}

} // namespace nuvora

#include "moc_TransferExportForm.cpp"
