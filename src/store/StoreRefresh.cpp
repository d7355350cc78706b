#include "store/Store.h"

#include "core/CanonicalText.h"
#include "core/NuvoraError.h"

#include "nuvora/BuildConfig.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// A Codex access token is renewed when it expires less than this far ahead.
constexpr double renewalMargin = 90;

// Seconds to wait after the n-th failure in a row: 60, 120, 240, ... at most 3600.
// Defined for every stored count, also the negative ones of an edited file.
double backoffDelay(qint64 failures)
{
    const qint64 exponent = std::min<qint64>(failures - 1, 6);
    return std::min(60 * std::exp2(static_cast<double>(exponent)), 3600.0);
}

bool needsRenewal(Provider provider, const Credential &credential, Timestamp now)
{
    return provider == Provider::codex && credential.expiresAt && *credential.expiresAt < now + renewalMargin
        && credential.refreshToken;
}

TokenForm renewalForm(const QString &refreshToken)
{
    return {{u"grant_type"_s, u"refresh_token"_s},
            {u"refresh_token"_s, refreshToken},
            {u"client_id"_s, build::text(build::oauthClientId)}};
}

// The timer period; the views offer 1 to 15 minutes, and any other value is held
// where a timer can run it.
std::chrono::milliseconds timerPeriod(qint64 minutes)
{
    constexpr qint64 largest = std::numeric_limits<int>::max() / 60000;
    return std::chrono::minutes(std::clamp<qint64>(minutes, 1, largest));
}

// The account being refreshed left the list while a request was awaited.
struct AccountGone {};

// How soon the quit tries again to store a credential the keyring refused.
constexpr auto quitRetryDelay = std::chrono::milliseconds(250);

} // namespace

void Store::schedule()
{
    if (m_timer)
        m_timer->stop();
    if (m_ephemeral) {
        m_timer.reset();
        return;
    }
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(false);
    timer->setInterval(timerPeriod(m_settings.refreshMinutes));
    // The timer dies with the store; the weak reference keeps a tick that is already
    // queued from reaching a store that is gone.
    connect(timer.get(), &QTimer::timeout, this, [store = QPointer<Store>(this)] {
        if (store)
            store->refreshAll(); // runs on by itself; the tick does not wait for it
    });
    timer->start();
    m_timer = std::move(timer);
}

QCoro::Task<void> Store::refreshAll(CancelToken cancel)
{
    // The store may go away (at quit) while a refresh is awaited.
    const QPointer<Store> self(this);
    // One keyring dialog for the whole run, however slowly the keyring answers.
    const std::unique_ptr<SecretBackend::Batch> batch = m_vault.beginBatch();
    QList<QUuid> ids;
    for (const Account &account : std::as_const(m_accounts))
        ids.append(account.id);
    for (const QUuid &id : std::as_const(ids)) {
        if (cancel.isCancelled())
            co_return;
        co_await refresh(id);
        if (!self)
            co_return;
    }
}

bool Store::mayRefresh(const QUuid &id) const
{
    if (m_transferInProgress || m_ephemeral || m_refreshing.contains(id))
        return false;
    // A sign-in or a removal of the account under way decides its credential; the
    // sign-in refreshes it afterwards.
    if (m_turns.replacing(id))
        return false;
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    const Account &account = m_accounts[index];
    if (account.authExpired)
        return false;
    return !(account.nextAttemptAt && *account.nextAttemptAt > m_parts.clock.now());
}

void Store::markRefreshing(const QUuid &id, bool inFlight)
{
    QSet<QUuid> ids = m_refreshing;
    if (inFlight)
        ids.insert(id);
    else
        ids.remove(id);
    setRefreshing(std::move(ids));
}

void Store::refreshLater(const QUuid &id, bool manual)
{
    // Runs until its first wait now; nobody awaits the rest.
    refresh(id, manual);
}

void Store::refreshAllLater() { refreshAll(); }

QCoro::Task<void> Store::refresh(QUuid id, bool manual)
{
    // A person's request follows the same rules as the timer's.
    Q_UNUSED(manual)
    if (!mayRefresh(id))
        co_return;
    // Every resumption first makes sure the store still exists; once it is gone
    // nothing more is touched or written.
    const QPointer<Store> self(this);
    // The credential this refresh begins from. A sign-in or removal of the account
    // meanwhile outdates it: what follows from it is then neither stored nor recorded.
    const quint64 epoch = m_epochs.value(id);
    // After every wait (the keyring, the provider) the account is looked up again;
    // one removed or signed in again meanwhile ends the refresh with nothing asked or
    // written.
    const auto outdated = [&] { return !self || indexOf(id) < 0 || m_epochs.value(id) != epoch; };
    const auto stillListed = [&] {
        if (outdated() || m_turns.replacing(id))
            throw AccountGone();
    };
    // Copied: the list may change while a request is awaited.
    const Account account = m_accounts[indexOf(id)];
    markRefreshing(id, true);

    std::optional<UsageSnapshot> reading;
    std::exception_ptr failure;
    bool gone = false;
    try {
        Credential credential;
        if (const auto kept = m_unsaved.constFind(id); kept != m_unsaved.cend()) {
            // Renewed earlier and not stored since: its refresh token is the only one
            // still good, so it is stored before it is used.
            credential = *kept;
            co_await storeRenewed(id, epoch, credential);
        } else {
            credential = co_await m_vault.load(id);
        }
        stillListed();
        if (credential.linkedCodex) {
            // Read again for this refresh only; never saved to the vault.
            ConnectedAccount local = m_parts.provider.localCodex();
            if (!canonicallyEqual(local.account.identity, account.identity))
                throw NuvoraError::wrongAccount();
            credential = std::move(local.credential);
        } else if (credential.transferReadOnly.value_or(false)) {
            // An imported session has no renewal token: it ends at its expiry.
            if (credential.expiresAt && *credential.expiresAt <= m_parts.clock.now())
                throw NuvoraError::loginRequired();
        } else if (needsRenewal(account.provider, credential, m_parts.clock.now())) {
            TokenForm form = renewalForm(*credential.refreshToken);
            std::optional<Credential> previous = credential;
            Credential renewed = co_await m_parts.provider.token(std::move(form), std::move(previous));
            // A removed account's renewed credential must not bring its vault item back,
            // nor one from before a sign-in land over the signed-in one. A sign-in or
            // removal still under way goes first; this one is stored once it has failed.
            if (outdated())
                throw AccountGone();
            co_await storeRenewed(id, epoch, renewed);
            stillListed();
            credential = std::move(renewed);
        }
        if (account.provider == Provider::claude) {
            std::optional<QString> expectedIdentity = account.identity;
            reading = co_await m_parts.provider.claudeUsage(std::move(credential), std::move(expectedIdentity));
        } else {
            reading = co_await m_parts.provider.codexUsage(std::move(credential));
        }
    } catch (const AccountGone &) {
        gone = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (indexOf(id) < 0)
        m_unsaved.remove(id); // kept for an account that is gone: nothing to store it for
    if (!gone && indexOf(id) >= 0 && !superseded(id, epoch)) {
        if (failure)
            recordFailure(id, failure);
        else
            recordSuccess(id, std::move(*reading));
        persist();
    }
    markRefreshing(id, false);
    if (m_refreshAfter.remove(id))
        startSignedInRefresh(id);
}

bool Store::superseded(const QUuid &id, quint64 epoch) const
{
    return m_epochs.value(id) != epoch || m_turns.replacing(id);
}

void Store::credentialReplaced(const QUuid &id)
{
    ++m_epochs[id];
    m_unsaved.remove(id);
}

QCoro::Task<void> Store::storeRenewed(QUuid id, quint64 epoch, Credential renewed)
{
    const QPointer<Store> self(this);
    // Known as on its way from here to its end, so that a quit meanwhile waits for it.
    m_renewing.insert(id);
    const auto onItsWay = qScopeGuard([&] {
        if (self)
            self->m_renewing.remove(id);
    });
    // After a sign-in's or a removal's write that was asked for first.
    CredentialTurns::Turn turn = co_await m_turns.take(id, CredentialTurns::Writer::renewal);
    if (!self || indexOf(id) < 0 || m_epochs.value(id) != epoch)
        throw AccountGone();
    try {
        co_await m_vault.save(renewed, id);
    } catch (...) {
        // The provider has already used up the refresh token this one replaced: the
        // newest is kept until the keyring takes it. A sign-in or removal waits for
        // this turn, so nothing newer can have come meanwhile.
        if (self && m_epochs.value(id) == epoch)
            m_unsaved.insert(id, std::move(renewed));
        throw;
    }
    if (self)
        m_unsaved.remove(id);
}

namespace {

// Ends `save` and, with the last one of the quit's saves, wakes the quit's wait.
QCoro::Task<void> countedSave(QCoro::Task<void> save, std::shared_ptr<qsizetype> running, QPointer<QTimer> settled)
{
    co_await std::move(save);
    if (--*running == 0 && settled)
        settled->start(0);
}

} // namespace

QCoro::Task<void> Store::flushUnsaved(std::chrono::milliseconds limit)
{
    // What is kept, and what a refresh is storing right now (it may yet fail), in list
    // order.
    QList<QUuid> ids;
    for (const Account &listed : std::as_const(m_accounts)) {
        if (m_unsaved.contains(listed.id) || m_renewing.contains(listed.id))
            ids.append(listed.id);
    }
    if (ids.isEmpty())
        co_return;
    // Nobody is left to answer a dialog at quit.
    m_parts.secrets.refuseDialogs();
    const QPointer<Store> self(this);
    const QDeadlineTimer deadline(limit);
    // Fires when the time is up, or at once when every save has ended.
    QTimer settled;
    settled.setSingleShot(true);
    settled.start(limit);
    const auto running = std::make_shared<qsizetype>(ids.size());
    // Each account on its own: a keyring that holds one account's write back holds up
    // no other.
    for (const QUuid &id : std::as_const(ids))
        countedSave(storeAtQuit(id, deadline), running, &settled);
    if (*running > 0)
        co_await settled;
    if (!self)
        co_return;
    QStringList lost;
    for (const Account &listed : std::as_const(m_accounts)) {
        if (m_unsaved.contains(listed.id) || m_renewing.contains(listed.id))
            lost.append(listed.id.toString(QUuid::WithoutBraces));
    }
    if (!lost.isEmpty())
        qWarning("Renewed credentials of these accounts were not stored before quitting: %s",
                 qPrintable(lost.join(u", "_s)));
}

QCoro::Task<void> Store::storeAtQuit(QUuid id, QDeadlineTimer deadline)
{
    const QPointer<Store> self(this);
    for (;;) {
        // After a refresh's save of the account that runs: it stores the renewal, or
        // keeps it for this to try again.
        CredentialTurns::Turn turn = co_await m_turns.take(id, CredentialTurns::Writer::renewal);
        if (!self)
            co_return;
        const auto kept = m_unsaved.constFind(id);
        if (kept == m_unsaved.cend())
            co_return;
        if (indexOf(id) < 0) {
            m_unsaved.remove(id);
            co_return;
        }
        // Nothing else writes the account while its turn is held: what is kept now is
        // what the keyring gets.
        const Credential credential = *kept;
        bool stored = true;
        try {
            co_await m_vault.save(credential, id);
        } catch (...) {
            stored = false;
        }
        if (!self)
            co_return;
        if (stored) {
            m_unsaved.remove(id);
            co_return;
        }
        turn.release();
        // A keyring that refused may take it a moment later (it was busy, or just
        // being unlocked); tried again while the quit still waits.
        if (deadline.remainingTimeAsDuration() <= quitRetryDelay)
            co_return;
        co_await QCoro::sleepFor(quitRetryDelay);
        if (!self)
            co_return;
    }
}

void Store::recordSuccess(const QUuid &id, UsageSnapshot reading)
{
    QList<Account> accounts = m_accounts;
    Account &account = accounts[indexOf(id)];
    if (!reading.plan && account.snapshot)
        reading.plan = account.snapshot->plan;
    account.snapshot = std::move(reading);
    account.error.reset();
    account.failureCount = 0;
    account.nextAttemptAt.reset();
    setAccounts(std::move(accounts));
}

void Store::recordFailure(const QUuid &id, std::exception_ptr error)
{
    QList<Account> accounts = m_accounts;
    Account &account = accounts[indexOf(id)];
    account.error = safeError(error);
    // Only an edited file can hold the largest count; it stays there.
    if (account.failureCount < std::numeric_limits<qint64>::max())
        ++account.failureCount;
    std::optional<NuvoraError::Kind> kind;
    Timestamp retryAt;
    try {
        std::rethrow_exception(error);
    } catch (const NuvoraError &failure) {
        kind = failure.kind();
        retryAt = failure.retryAt();
    } catch (...) {
    }
    if (kind == NuvoraError::Kind::loginRequired || kind == NuvoraError::Kind::wrongAccount)
        account.authExpired = true; // the next attempt waits for a new login instead
    else if (kind == NuvoraError::Kind::rateLimited)
        account.nextAttemptAt = retryAt;
    else
        account.nextAttemptAt = m_parts.clock.now() + backoffDelay(account.failureCount);
    setAccounts(std::move(accounts));
}

} // namespace nuvora
