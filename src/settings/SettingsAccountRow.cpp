/*
 * Shows one account and turns its buttons and nickname field into calls on the store, except
 * removal, which is only signalled. State comes back through setAccount(), which copies the
 * account, derives status and error from it, and ends in follow(). That second step recomputes
 * what also depends on the store, the clock or visibility, using the kept copy, so the alarm and
 * the show event can run it without a new account. The nickname is read from the store's list
 * rather than from the copy, and m_shown remembers it between edits.
 */
#include "settings/SettingsAccountRow.h"

#include "kit/AccountActionIcon.h"
#include "kit/AppFont.h"
#include "kit/NuvoraFieldFeedback.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/PlainText.h"
#include "kit/TextLabel.h"
#include "store/Store.h"
#include "views/ClockAlarm.h"
#include "views/NuvoraReauthorizeButton.h"
#include "views/ProviderBadge.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal cardRadius = 18;
constexpr int padding = 16;
constexpr int lineSpacing = 12;
constexpr qreal lineSize = 11;
constexpr qreal nicknameSize = 14;
constexpr int nameSpacing = 5;
// The identity line starts a little in, under the nickname's text.
constexpr int identityInset = 6;
constexpr int badgeSpacing = 11;
constexpr int actionSpacing = 4;
// The least room between the nickname field and the buttons.
constexpr int actionsGap = 4;

// The button keeps the painting function after this call returns, so `kind` is captured by value;
// a reference would dangle. The button shows only an icon, so the label serves as both accessible
// name and tooltip.
NuvoraIconButton *actionButton(AccountActionKind kind, const QString &label)
{
    auto *button = new NuvoraIconButton(
        [kind](QPainter &painter, const QRectF &box, const QColor &color) {
            AccountActionIcon::paint(painter, kind, box, color);
        },
        {AccountActionIcon::side, AccountActionIcon::side});
    button->setAccessibleName(label);
    PlainText::setToolTip(button, label);
    return button;
}

} // namespace

// An account with an older snapshot and a new error reads as error, not connected. Waiting
// therefore means no snapshot and no error either.
SettingsAccountRow::Status SettingsAccountRow::statusOf(const Account &account)
{
    if (account.authExpired)
        return Status::reauthorize;
    if (account.error)
        return Status::error;
    if (!account.snapshot)
        return Status::waiting;
    return Status::connected;
}

QString SettingsAccountRow::statusText(Status status)
{
    switch (status) {
    case Status::reauthorize:
        // No text is needed: setAccount() hides the label and shows the re-login button instead.
        return {};
    case Status::error:
        return u"暂时无法查询"_s;
    case Status::waiting:
        return u"等待查询"_s;
    case Status::connected:
        return u"已连接"_s;
    }
    return {};
}

// Depends only on its arguments and the store's present state, so it can be asked at any time.
// Example: a middle account whose next attempt is 30 seconds ahead can move both ways and be
// removed, but not refreshed. At the exact moment of the next attempt refresh is allowed, as the
// comparison is strict.
SettingsAccountRow::Actions SettingsAccountRow::actionsFor(const Store &store, const Account &account, bool first,
                                                           bool last, Timestamp now)
{
    const bool fixed = store.ephemeral();
    const bool refreshing = store.refreshing().contains(account.id);
    // No next attempt counts as the distant past; a moment that is not a number
    // never lies ahead.
    const bool backingOff = account.nextAttemptAt && *account.nextAttemptAt > now;
    // Removal stays possible with an expired login and during a back-off; only a refresh in flight
    // or an ephemeral store blocks it.
    return {.moveUp = !fixed && !first,
            .moveDown = !fixed && !last,
            .refresh = !fixed && !account.authExpired && !refreshing && !backingOff,
            .remove = !fixed && !refreshing};
}

SettingsAccountRow::SettingsAccountRow(Store &store, UiBus &bus, const Account &account, QWidget *parent)
    : NuvoraCardElevation(cardRadius, parent), m_store(store), m_account(account),
      m_badge(new ProviderBadge(account.provider)), m_nickname(new NuvoraFieldFeedback(bus)),
      m_identity(new TextLabel({}, lineSize)), m_up(actionButton(AccountActionKind::up, u"上移账号"_s)),
      m_down(actionButton(AccountActionKind::down, u"下移账号"_s)),
      m_refresh(actionButton(AccountActionKind::refresh, u"刷新账号"_s)),
      m_remove(actionButton(AccountActionKind::delete_, u"移除账号"_s)), m_source(new TextLabel({}, lineSize)),
      m_status(new TextLabel({}, lineSize)), m_reauthorize(new NuvoraReauthorizeButton(store, account)),
      m_error(new TextLabel({}, lineSize)), m_backoff(new ClockAlarm(store.clock(), this))
{
    QLineEdit *field = m_nickname->field();
    field->setFont(AppFont::font(nicknameSize, AppFont::semibold));
    field->setPlaceholderText(u"工作账号 / 个人账号"_s);
    PlainText::setToolTip(field, u"编辑账号备注"_s);
    field->setAccessibleName(u"编辑账号备注"_s);

    m_identity->setForeground(ForegroundStyle::secondary);
    m_identity->setWordWrap(false);
    // A long line loses its middle, so the provider at the start and the end of the address stay
    // readable.
    m_identity->setElideMode(Qt::ElideMiddle);
    m_identity->setContentsMargins(identityInset, 0, 0, 0);
    m_source->setForeground(ForegroundStyle::secondary);
    m_source->setWordWrap(false);
    m_status->setWordWrap(false);
    m_error->setForeground(ForegroundColor::warning());

    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(nameSpacing);
    names->addWidget(m_nickname);
    names->addWidget(m_identity);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(actionSpacing);
    for (NuvoraIconButton *button : {m_up, m_down, m_refresh, m_remove})
        actions->addWidget(button);

    auto *main = new QHBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(badgeSpacing);
    main->addWidget(m_badge, 0, Qt::AlignVCenter);
    main->addLayout(names, 1);
    // The field takes the width; a spacer of at least `actionsGap` stays between it and
    // the buttons, with the stack's spacing on both of its sides (the layout puts one in).
    main->addSpacing(actionsGap + main->spacing());
    // In numbers: the spacer is 4 + 11 = 15 and the layout adds its own 11, so 26 lie between the
    // names and the first button, which is 11 + 4 + 11.
    main->addLayout(actions);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    // The source text takes the spare width and pushes the status, or the button that replaces it,
    // to the right edge.
    status->addWidget(m_source, 1, Qt::AlignVCenter);
    status->addWidget(m_status, 0, Qt::AlignVCenter);
    status->addWidget(m_reauthorize, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(lineSpacing);
    column->addLayout(main);
    column->addLayout(status);
    column->addWidget(m_error);

    // textEdited fires for the user's edits only, not for setText(). With textChanged,
    // showNickname() would feed its own text back into rename().
    connect(field, &QLineEdit::textEdited, this, &SettingsAccountRow::edited);
    connect(m_up, &QAbstractButton::clicked, this, [this] {
        m_store.move(m_account.id, -1);
    });
    connect(m_down, &QAbstractButton::clicked, this, [this] {
        m_store.move(m_account.id, 1);
    });
    connect(m_refresh, &QAbstractButton::clicked, this, &SettingsAccountRow::startRefresh);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_account.id); });
    connect(m_backoff, &ClockAlarm::rang, this, &SettingsAccountRow::follow);

    // The place in the list is not known here, so the row counts as neither first nor last until
    // the page passes the real one. The row is not visible yet, so the alarm stays unarmed.
    setAccount(account, false, false);
}

SettingsAccountRow::~SettingsAccountRow() = default;

QLineEdit *SettingsAccountRow::nicknameField() const { return m_nickname->field(); }

void SettingsAccountRow::setAccount(const Account &account, bool first, bool last)
{
    // Stored first, because showStoredNickname() and follow() below read the account from the
    // member.
    m_account = account;
    m_first = first;
    m_last = last;
    m_badge->setProvider(account.provider);
    m_source->setText(account.source);
    m_reauthorize->setAccount(account);

    const Status status = statusOf(account);
    m_status->setText(statusText(status));
    m_status->setVisible(status != Status::reauthorize);
    m_reauthorize->setVisible(status == Status::reauthorize);
    switch (status) {
    case Status::error:
        m_status->setForeground(ForegroundColor::warning());
        break;
    case Status::waiting:
        m_status->setForeground(ForegroundStyle::secondary);
        break;
    // Covers connected, and also reauthorize, where the label is hidden and its colour does not
    // matter.
    default:
        m_status->setForeground(ForegroundColor::fixed(NuvoraTheme::accent()));
        break;
    }

    // An expired login says so with its button; the error that came with it is not
    // repeated.
    const bool showError = !account.authExpired && account.error;
    m_error->setText(showError ? *account.error : QString());
    m_error->setVisible(showError);

    showStoredNickname();
    follow();
}

void SettingsAccountRow::follow()
{
    // Only a row on screen waits for its back-off to end; it looks again when shown.
    if (isVisible())
        m_backoff->arm(m_account.nextAttemptAt);
    else
        m_backoff->disarm();
    // The address passes through the store on each call, so the line is rebuilt here and not just
    // when the account changes.
    m_identity->setText(title(m_account.provider) + u" · "_s + m_store.email(m_account.email));
    const Actions enabled = actionsFor(m_store, m_account, m_first, m_last, m_store.clock().now());
    m_up->setEnabled(enabled.moveUp);
    m_down->setEnabled(enabled.moveDown);
    m_refresh->setEnabled(enabled.refresh);
    m_remove->setEnabled(enabled.remove);
}

void SettingsAccountRow::showEvent(QShowEvent *event)
{
    // Qt already reports the widget as visible during this event, so follow() arms the alarm. It
    // also catches up on a back-off that ended while the row was hidden.
    NuvoraCardElevation::showEvent(event);
    follow();
}

void SettingsAccountRow::hideEvent(QHideEvent *event)
{
    NuvoraCardElevation::hideEvent(event);
    // Disarmed directly, not through follow(): minimising a window can send this event while
    // isVisible() still returns true, and follow() would then arm the alarm again.
    m_backoff->disarm();
}

void SettingsAccountRow::edited(const QString &text)
{
    // Taken before rename(), because a store update that reaches setAccount() during that call
    // would overwrite m_shown.
    const QString before = m_shown;
    m_store.rename(m_account.id, text);
    // What the store kept: the first 60 characters, or the old name during a transfer,
    // when the store changes nothing and says nothing.
    const QString stored = storedNickname();
    QLineEdit *field = m_nickname->field();
    // Example during a transfer: "Work" becomes "Workx" with the caret at 5. The store still holds
    // "Work", equal to `before`, so the caret moves by 4 - 5 to 4. If a full name of 60 characters
    // gets one more in the middle, the kept text differs from `before` and the caret stays after
    // the new character.
    if (field->text() != stored) {
        int caret = field->cursorPosition();
        // Nothing of the edit was kept: the caret goes back to where it was before it.
        if (stored == before)
            caret += int(stored.size() - text.size());
        showNickname(stored, caret);
    }
    m_shown = stored;
}

QString SettingsAccountRow::storedNickname() const
{
    const QList<Account> &accounts = m_store.accounts();
    // Searched by id on each call, since the account's position changes when the list is
    // reordered.
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [this](const Account &candidate) { return candidate.id == m_account.id; });
    return found != accounts.end() ? found->nickname : QString();
}

void SettingsAccountRow::showStoredNickname()
{
    const QString stored = storedNickname();
    QLineEdit *field = m_nickname->field();
    if (field->text() != stored)
        showNickname(stored, field->cursorPosition());
    // Set even when the field already matched, so the next edit compares against what the store
    // holds now.
    m_shown = stored;
}

void SettingsAccountRow::showNickname(const QString &nickname, int caret)
{
    QLineEdit *field = m_nickname->field();
    field->setText(nickname);
    // setText() puts the caret at the end, so the position is set afterwards. Clamping covers a
    // shorter name: caret 12 on a name of 5 characters becomes 5.
    field->setCursorPosition(std::clamp(caret, 0, int(nickname.size())));
}

// The button is not disabled here; follow() does that once the store lists this id among its
// running refreshes.
void SettingsAccountRow::startRefresh() { m_store.refreshLater(m_account.id, true); }

} // namespace nuvora

#include "moc_SettingsAccountRow.cpp"
