/*
 * Builds one account's card and keeps its widgets in step with the account value, the store and
 * the clock. The header is made once in the constructor; the body and the footer are chosen from
 * the account by bodyFor() and footerFor() and rebuilt when that choice changes, the body also
 * when its quota windows change. A new value enters through setAccount(), which runs follow() over
 * the parts, while store signals and the clock alarm reach single follow functions directly. The
 * footer has to be settled before the times are, because the next-attempt line lives in it.
 */
#include "panel/AccountCard.h"

#include "kit/AppFont.h"
#include "kit/PlainText.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "panel/NuvoraPanelRefresh.h"
#include "panel/PanelTime.h"
#include "panel/QuotaResetHeader.h"
#include "panel/QuotaRow.h"
#include "services/Clock.h"
#include "store/Store.h"
#include "views/ClockAlarm.h"
#include "views/NuvoraPanelEntry.h"
#include "views/NuvoraReauthorizeButton.h"
#include "views/ProviderBadge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 14;
constexpr int spacing = 8;
constexpr int headerSpacing = 10;
constexpr int namesSpacing = 4;
constexpr int subLineSpacing = 5;
// The least room between the names and the refresh button is a spacer of
// `namesButtonGap` with the header's spacing on both sides; the layout puts one
// spacing in by itself.
constexpr int namesButtonGap = 4;
// 4 + 10 = 14 here; with the 10 that the layout adds, the names and the button stand at least 24
// apart.
constexpr int spacerRoom = namesButtonGap + headerSpacing;
constexpr int gridSpacing = 8;
// Narrower than this a quota column does not get.
constexpr int gridColumnLeast = 10;
constexpr qreal titlePoints = 14;
constexpr qreal subLinePoints = 10;
// The waiting line stands a little apart from the header.
constexpr int waitingInset = 6;
constexpr qreal waitingPoints = 12;
constexpr qreal errorPoints = 11;
constexpr qreal dimmedRows = 0.7;

// The ids in window order, which followBody() compares to decide whether the present rows still
// fit. No snapshot and a snapshot without windows both give an empty list.
QList<QString> windowIds(const Account &account)
{
    QList<QString> ids;
    if (account.snapshot)
        for (const QuotaWindow &window : account.snapshot->windows)
            ids.append(window.id);
    return ids;
}

// A missing moment is not ahead, and neither is one equal to now: an attempt due this instant no
// longer holds anything back.
bool ahead(const std::optional<Timestamp> &moment, Timestamp now) { return moment && *moment > now; }

} // namespace

AccountCard::AccountCard(Store &store, UiBus &bus, const Account &account, std::function<void()> prepareLogin,
                         QWidget *parent)
    : NuvoraCardElevation(cornerRadius, parent), m_store(store), m_bus(bus), m_account(account),
      m_prepareLogin(std::move(prepareLogin))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    m_badge = new ProviderBadge(account.provider);
    header->addWidget(m_badge, 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(namesSpacing);
    m_title = new TextLabel({}, titlePoints, AppFont::semibold);
    m_title->setWordWrap(false);
    m_title->setElideMode(Qt::ElideMiddle);
    names->addWidget(m_title);
    m_subLineRow = new QHBoxLayout;
    m_subLineRow->setContentsMargins(0, 0, 0, 0);
    m_subLineRow->setSpacing(subLineSpacing);
    m_subLineRow->addStretch(1);
    names->addLayout(m_subLineRow);
    header->addLayout(names, 1);
    header->addSpacing(spacerRoom);

    // A copy of the id, so that the refresh callback depends on neither the card nor the account
    // reference.
    const QUuid id = account.id;
    m_refresh = new NuvoraPanelRefresh(std::nullopt, store.demo(), true,
                                       // The refresh may still run when the card is gone; it
                                       // minds the store itself.
                                       [&store, id] { return store.refresh(id, true); });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // Made before the first follow(), which ends by arming or disarming it.
    m_recheck = new ClockAlarm(store.clock(), this);
    // The ring leads back to followTimes(), which reads the clock again, frees the button if
    // nothing else holds it, and sets the alarm anew.
    connect(m_recheck, &ClockAlarm::rang, this, &AccountCard::followTimes);
    connect(&store, &Store::refreshingChanged, this, &AccountCard::followRefresh);
    connect(&store, &Store::settingsChanged, this, &AccountCard::followNames);
    follow();
}

QStringList AccountCard::subLine(const Account &account)
{
    QStringList texts{nuvora::title(account.provider)};
    if (!account.snapshot)
        return texts;
    // A plan of nothing but whitespace counts as no plan. With the plan "plus" the list has five
    // texts: provider, dot, "Plus", dot, time; without a plan it has three, and without a reading
    // one.
    const std::optional<QString> &plan = account.snapshot->plan;
    if (plan && !plan->trimmed().isEmpty())
        texts << u"·"_s << capitalized(*plan);
    texts << u"·"_s << PanelTime::timeOfDay(account.snapshot->fetchedAt);
    return texts;
}

QString AccountCard::capitalized(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            wordStart = true;
            result.append(c);
            continue;
        }
        // Converted as a string because one character may become several in upper case, as "ß"
        // becomes "SS". "PRO max" comes out as "Pro Max"; the whitespace between words is kept as
        // it was.
        result.append(wordStart ? QString(c).toUpper() : QString(c).toLower());
        wordStart = false;
    }
    return result;
}

bool AccountCard::refreshDisabled(const Store &store, const Account &account, Timestamp now)
{
    // Of these conditions the next attempt is the one that lapses by the mere passing of time,
    // without a signal or a new account value. That is why the card needs an alarm of its own.
    return (store.ephemeral() && !store.demo()) || account.authExpired || ahead(account.nextAttemptAt, now)
           || store.refreshing().contains(account.id);
}

AccountCard::Body AccountCard::bodyFor(const Account &account)
{
    // A reading is shown even when a later refresh failed, with its rows dimmed. Without a reading
    // an error leaves the body out, since the footer already carries the message.
    if (account.snapshot)
        return Body::quota;
    return account.error ? Body::none : Body::waiting;
}

AccountCard::Footer AccountCard::footerFor(const Account &account)
{
    if (account.authExpired)
        return Footer::reauthorize;
    return account.error ? Footer::error : Footer::none;
}

void AccountCard::setAccount(const Account &account)
{
    // An unchanged value touches no widget, so the panel can hand in its whole list on every
    // change.
    if (account == m_account)
        return;
    m_account = account;
    m_badge->setProvider(account.provider);
    follow();
}

void AccountCard::setEntranceIndex(int index)
{
    // The entrance is attached on the first call; later calls just move it to another index, as
    // when the card changes its place in the list.
    if (m_entry)
        m_entry->setIndex(index);
    else
        m_entry = new NuvoraPanelEntry(this, index, m_bus);
}

std::optional<Timestamp> AccountCard::recheckAt() const { return m_recheck->moment(); }

Timestamp AccountCard::now() const { return m_store.clock().now(); }

// followTimes() comes last because followFooter() may just have created the next-attempt label,
// which is still empty and gets its text and visibility there.
void AccountCard::follow()
{
    followNames();
    followBody();
    followFooter();
    followTimes();
}

void AccountCard::followNames()
{
    m_title->setText(m_store.displayName(m_account));
    const QStringList texts = subLine(m_account);
    // The labels are rebuilt when their number changes, for example from one to five with the
    // first reading. Otherwise they stay and take new texts.
    if (texts.size() != m_subLine.size()) {
        qDeleteAll(m_subLine);
        m_subLine.clear();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto *label = new TextLabel({}, subLinePoints);
            label->setForeground(ForegroundStyle::secondary);
            label->setWordWrap(false);
            // Inserted at its own index, so the labels stand in order before the stretch that the
            // constructor put at the end of the row.
            m_subLineRow->insertWidget(int(i), label);
            m_subLine.append(label);
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_subLine[i]->setText(texts[i]);
    // The reading's time tells the full moment under the pointer.
    TextLabel *time = m_account.snapshot ? m_subLine.last() : nullptr;
    // With a reading, subLine() puts the time last, so the last label gets the tooltip. The others
    // let the pointer through to the card beneath them.
    for (TextLabel *label : std::as_const(m_subLine)) {
        const bool helped = label == time;
        label->setAttribute(Qt::WA_TransparentForMouseEvents, !helped);
        PlainText::setToolTip(label, helped ? u"此账号上次成功更新："_s + PanelTime::dateAndTime(m_account.snapshot->fetchedAt)
                                            : QString());
    }
}

void AccountCard::followRefresh()
{
    m_refresh->setDisabledByOwner(refreshDisabled(m_store, m_account, now()));
}

void AccountCard::clearBody()
{
    // Deleting the body deletes the widgets inside it and takes it out of the column. The pointers
    // to them have to be emptied as well, since the accessors hand them out; m_waiting is the body
    // itself under another name.
    delete m_body;
    m_body = nullptr;
    m_resetHeader = nullptr;
    m_rows.clear();
    m_waiting = nullptr;
    m_windowIds.clear();
}

void AccountCard::followBody()
{
    const Body kind = bodyFor(m_account);
    const QList<QString> ids = windowIds(m_account);
    const qreal opacity = m_account.error ? dimmedRows : 1.0;
    // The kind is compared too, because a waiting card and a reading without windows both have an
    // empty id list. A new card that needs no body matches the initial values and returns here
    // with nothing built.
    if (kind == m_bodyKind && ids == m_windowIds) {
        // The same windows: the rows move to the new reading.
        if (kind == Body::quota) {
            const QList<QuotaWindow> &windows = m_account.snapshot->windows;
            m_resetHeader->setWindows(windows);
            // Rows and windows can be paired by index because the ids have just been found equal
            // in number and order. A reordered list fails that test and is rebuilt.
            for (qsizetype i = 0; i < m_rows.size(); ++i) {
                m_rows[i]->setWindow(windows[i]);
                m_rows[i]->setOpacity(opacity);
            }
        }
        return;
    }
    clearBody();
    m_bodyKind = kind;
    if (kind == Body::none)
        return;
    m_windowIds = ids;
    m_body = new QWidget;
    if (kind == Body::waiting) {
        m_waiting = m_body;
        auto *line = new QHBoxLayout(m_body);
        line->setContentsMargins(0, waitingInset, 0, waitingInset);
        line->setSpacing(subLineSpacing);
        line->addWidget(new SymbolView(Symbol::clock, waitingPoints, QFont::Normal, ForegroundStyle::secondary), 0,
                        Qt::AlignVCenter);
        auto *text = new TextLabel(u"等待获取用量"_s, waitingPoints);
        text->setForeground(ForegroundStyle::secondary);
        text->setWordWrap(false);
        line->addWidget(text, 0, Qt::AlignVCenter);
        line->addStretch(1);
    } else {
        const QList<QuotaWindow> &windows = m_account.snapshot->windows;
        auto *stack = new QVBoxLayout(m_body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(spacing);
        m_resetHeader = new QuotaResetHeader(m_store.clock(), windows);
        stack->addWidget(m_resetHeader);
        // A single window gets a row across the full width. Any other number goes into the grid,
        // which simply stays empty for a reading without windows.
        if (windows.size() == 1) {
            m_rows.append(new QuotaRow(windows.first(), true, m_bus));
            stack->addWidget(m_rows.first());
        } else {
            auto *grid = new QGridLayout;
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setHorizontalSpacing(gridSpacing);
            grid->setVerticalSpacing(gridSpacing);
            for (int column = 0; column < 2; ++column) {
                grid->setColumnStretch(column, 1);
                grid->setColumnMinimumWidth(column, gridColumnLeast);
            }
            for (qsizetype i = 0; i < windows.size(); ++i) {
                auto *row = new QuotaRow(windows[i], false, m_bus);
                // Filled left to right, then down: the fourth window, i = 3, lands in row 1,
                // column 1. Top alignment keeps a shorter row level with its neighbour.
                grid->addWidget(row, int(i / 2), int(i % 2), Qt::AlignTop);
                m_rows.append(row);
            }
            stack->addLayout(grid);
        }
        for (QuotaRow *row : std::as_const(m_rows))
            row->setOpacity(opacity);
    }
    // Index 1 is the place right under the header, so a rebuilt body also comes out above a footer
    // that is already there.
    m_column->insertWidget(1, m_body);
}

void AccountCard::clearFooter()
{
    // The pointers are emptied with the widget because followFooter() and followTimes() test them
    // to see which parts exist.
    delete m_footer;
    m_footer = nullptr;
    m_reauthorize = nullptr;
    m_error = nullptr;
    m_nextAttempt = nullptr;
}

void AccountCard::followFooter()
{
    const Footer kind = footerFor(m_account);
    // Widgets are exchanged only when the kind changes; the account and the error text are passed
    // on below in either case, so a new message reuses its label.
    if (kind != m_footerKind) {
        clearFooter();
        m_footerKind = kind;
        if (kind == Footer::reauthorize) {
            m_footer = new QWidget;
            auto *line = new QHBoxLayout(m_footer);
            line->setContentsMargins(0, 0, 0, 0);
            m_reauthorize = new NuvoraReauthorizeButton(m_store, m_account, m_prepareLogin);
            line->addWidget(m_reauthorize);
            line->addStretch(1);
        } else if (kind == Footer::error) {
            m_footer = new QWidget;
            auto *lines = new QVBoxLayout(m_footer);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(spacing);
            m_error = new TextLabel({}, errorPoints);
            m_error->setForeground(ForegroundColor::warning());
            lines->addWidget(m_error);
            m_nextAttempt = new TextLabel({}, errorPoints);
            m_nextAttempt->setForeground(ForegroundStyle::secondary);
            m_nextAttempt->setWordWrap(false);
            lines->addWidget(m_nextAttempt);
        }
        if (m_footer)
            m_column->addWidget(m_footer);
    }
    if (m_reauthorize)
        m_reauthorize->setAccount(m_account);
    if (m_error)
        m_error->setText(m_account.error.value_or(QString()));
}

void AccountCard::followTimes()
{
    const Timestamp moment = now();
    followRefresh();
    if (m_nextAttempt) {
        // The line is hidden once the moment has come, so a past time is not announced as the next
        // attempt.
        const bool waiting = ahead(m_account.nextAttemptAt, moment);
        if (waiting)
            m_nextAttempt->setText(u"下次尝试："_s + PanelTime::timeOfDay(*m_account.nextAttemptAt));
        m_nextAttempt->setHidden(!waiting);
    }
    // Armed again on each pass, because the account may have brought a different next attempt or
    // none.
    armRecheck();
}

void AccountCard::armRecheck()
{
    // Only a shown card keeps time; it looks again when it is shown.
    if (isVisible())
        m_recheck->arm(m_account.nextAttemptAt);
    else
        m_recheck->disarm();
}

void AccountCard::showEvent(QShowEvent *event)
{
    NuvoraCardElevation::showEvent(event);
    // An attempt may have come due while the card was hidden and the alarm off, so the button and
    // the line are brought up to date before the alarm is set.
    followTimes();
}

void AccountCard::hideEvent(QHideEvent *event)
{
    NuvoraCardElevation::hideEvent(event);
    // setAccount() can still run followTimes() on a hidden card; the visibility test in
    // armRecheck() then keeps the alarm off.
    m_recheck->disarm();
}

} // namespace nuvora

#include "moc_AccountCard.cpp"
