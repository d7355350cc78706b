#include "store/Store.h"

#include "core/CanonicalText.h"
#include "core/NuvoraError.h"
#include "core/UsageParser.h"

#include <QPointer>

#include <algorithm>

namespace nuvora {

using namespace Qt::StringLiterals;

bool Store::canStartLogin() const
{
    return !m_ephemeral && !m_loginProvider && m_refreshing.isEmpty() && !m_storageError;
}

void Store::startLogin(Provider provider, std::optional<QUuid> target)
{
    if (m_transferInProgress || m_ephemeral || m_loginProvider || m_storageError)
        return;
    // A new account waits until no refresh is in flight; a re-login does not.
    if (!target && !canStartLogin())
        return;
    std::unique_ptr<LoginFlow> flow = m_parts.makeLogin ? m_parts.makeLogin(provider) : nullptr;
    if (!flow)
        return;

    setMessage(std::nullopt);
    setLoginProvider(provider);
    const QPointer<Store> self(this);
    LoginFlow::Completion completion = [self, target](LoginResult result) {
        if (self)
            self->completeLogin(std::move(result), target);
    };
    // Recorded before start(): the result may arrive inside start() itself, and the
    // completion then finds the object and releases it.
    LoginFlow *running = flow.get();
    releaseLogins();
    (provider == Provider::claude ? m_claudeLogin : m_login) = std::move(flow);
    running->start(std::move(completion));
}

void Store::reauthorize(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || !canReauthorize(m_accounts[index]))
        return;
    startLogin(m_accounts[index].provider, id);
}

bool Store::canReauthorize(const Account &account) const
{
    return account.authExpired && !m_ephemeral && !m_transferInProgress && !m_storageError && !m_loginProvider
        && !m_refreshing.contains(account.id);
}

void Store::releaseLogins()
{
    // The object may be the one whose completion is running right now, so it is
    // deleted from the event loop, not here. Parented to the store, so that it goes
    // with the store if no event loop runs again.
    for (std::unique_ptr<LoginFlow> *slot : {&m_login, &m_claudeLogin}) {
        if (LoginFlow *flow = slot->release()) {
            flow->setParent(this);
            flow->deleteLater();
        }
    }
}

QCoro::Task<void> Store::completeLogin(LoginResult result, std::optional<QUuid> target)
{
    // Idle again before the list changes, whatever the result.
    releaseLogins();
    setLoginProvider(std::nullopt);

    if (const auto *failure = std::get_if<std::exception_ptr>(&result)) {
        setMessage(safeError(*failure));
        co_return;
    }
    const ConnectedAccount signedIn = std::get<ConnectedAccount>(std::move(result));
    if (!target) {
        co_await addConnectedAccount(signedIn.account, signedIn.credential);
        co_return;
    }

    // A re-login must sign in the very account it was started for, and that account
    // must still need it: checked before the credential is saved, again once the
    // account's turn is held (a removal ahead of it may have taken the account), and
    // on the list as it is once the keyring has stored it.
    const auto stillAllowed = [&] {
        try {
            UsageParser::reauthorized(m_accounts, *target, signedIn.account);
        } catch (...) {
            setMessage(safeError(std::current_exception()));
            return false;
        }
        return true;
    };
    if (!stillAllowed())
        co_return;
    const QPointer<Store> self(this);
    // After a refresh's keyring write of the account that runs; no refresh starts
    // meanwhile, and the one in flight records nothing.
    CredentialTurns::Turn turn = co_await m_turns.take(*target, CredentialTurns::Writer::replacement);
    if (!self || !stillAllowed())
        co_return;
    QCoro::Task<void> saving = m_vault.save(signedIn.credential, *target);
    if (!co_await awaitVault(std::move(saving)))
        co_return;
    credentialReplaced(*target);
    std::optional<QList<Account>> accounts;
    try {
        accounts = UsageParser::reauthorized(m_accounts, *target, signedIn.account);
    } catch (...) {
        setMessage(safeError(std::current_exception()));
    }
    if (!accounts) {
        // The account went while its credential was stored: that credential goes too.
        // Only tidying, so a refusal adds no message to the one above.
        if (indexOf(*target) < 0) {
            try {
                co_await m_vault.remove(*target);
            } catch (...) {
            }
        }
        co_return;
    }
    setAccounts(std::move(*accounts));
    persist();
    turn.release();
    refreshSignedIn(*target);
}

namespace {

// Where `account` sits in the list with it merged in by provider and identity.
QList<Account>::iterator keptPlace(QList<Account> &merged, const Account &account)
{
    return std::find_if(merged.begin(), merged.end(), [&](const Account &candidate) {
        return candidate.provider == account.provider && canonicallyEqual(candidate.identity, account.identity);
    });
}

} // namespace

QCoro::Task<void> Store::addConnectedAccount(Account account, Credential credential)
{
    const QPointer<Store> self(this);
    // The turn of the identifier the credential goes to, held from the decision until
    // the list is settled: a refresh's or a removal's keyring write of the account goes
    // before or after it, never in between.
    CredentialTurns::Turn turn;
    std::optional<QUuid> held;
    // Where this sign-in's credential was last written.
    std::optional<QUuid> written;
    // A leftover item that could not be taken out again.
    std::exception_ptr tidyFailure;
    QList<Account> merged;
    QList<Account>::iterator kept;
    // The list may change during every wait (a removal ahead in the turn, another
    // sign-in of the same account), so the merge is made again after each one: only
    // an identifier that still holds once its turn is held, and once the keyring has
    // stored the credential, is the account's.
    for (;;) {
        merged = UsageParser::deduplicated(m_accounts, account);
        kept = keptPlace(merged, account);
        if (kept == merged.end())
            co_return;
        if (kept->id == held && written == held)
            break;
        if (kept->id != held) {
            // The credential went under an identifier the list no longer names: it
            // must not stay there, a live token of no account.
            if (written && indexOf(*written) < 0) {
                try {
                    co_await m_vault.remove(*written);
                } catch (...) {
                    tidyFailure = std::current_exception();
                }
                if (!self)
                    co_return;
            }
            written.reset();
            turn.release();
            held = kept->id;
            turn = co_await m_turns.take(*held, CredentialTurns::Writer::replacement);
            if (!self)
                co_return;
            continue;
        }
        // The credential goes first: no account enters the list without it. An
        // identifier the list does not hold is a new account's: no keyring can hold
        // its item yet, so none is looked into (nor asked to unlock) for it.
        QCoro::Task<void> saving =
            indexOf(*held) < 0 ? m_vault.saveNew(credential, *held) : m_vault.save(credential, *held);
        if (!co_await awaitVault(std::move(saving)))
            co_return;
        credentialReplaced(*held);
        written = held;
    }
    const QUuid id = kept->id;
    const bool added = indexOf(id) < 0;
    kept->error = std::nullopt;
    setAccounts(std::move(merged));
    // Cleared before the file is written, so that a failed save's notice stays.
    setMessage(std::nullopt);
    if (!persist() && added) {
        // A new account the file does not hold would be gone at the next start and its
        // credential left in the keyring for good: both go now. The file's notice says
        // why the account is not there; it stays.
        QList<Account> accounts = m_accounts;
        accounts.removeIf([&](const Account &listed) { return listed.id == id; });
        setAccounts(std::move(accounts));
        try {
            co_await m_vault.remove(id);
        } catch (...) {
        }
        co_return;
    }
    // The account is in; a credential the keyring kept elsewhere is what the user
    // has to hear about.
    if (tidyFailure)
        setMessage(safeError(tidyFailure));
    turn.release();
    refreshSignedIn(id);
}

void Store::connectCurrentCodex()
{
    if (m_transferInProgress || !canStartLogin())
        return;
    ConnectedAccount local;
    try {
        local = m_parts.provider.localCodex();
    } catch (...) {
        setMessage(safeError(std::current_exception()));
        return;
    }
    // The credential is marked linked: every refresh reads the local login again.
    addConnectedAccount(local.account, local.credential);
}

void Store::cancelLogin()
{
    // finish() runs the completion synchronously, which releases the object: it stays
    // allocated until the event loop runs, so the pointer is good for the call.
    if (LoginFlow *codex = m_login.get()) {
        codex->cancelExchange();
        codex->finish(std::make_exception_ptr(NuvoraError::message(u"登录已取消。"_s)));
    }
    if (LoginFlow *claude = m_claudeLogin.get())
        claude->finish(std::make_exception_ptr(NuvoraError::message(u"Claude 登录已取消。"_s)));
}

void Store::refreshSignedIn(const QUuid &id)
{
    // A refresh begun before the sign-in records nothing; this one follows it.
    if (m_refreshing.contains(id)) {
        m_refreshAfter.insert(id);
        return;
    }
    startSignedInRefresh(id);
}

void Store::startSignedInRefresh(const QUuid &id)
{
    if (m_parts.refreshRequested)
        m_parts.refreshRequested(id);
    refreshLater(id);
}

} // namespace nuvora
