#pragma once

#include "services/ProviderService.h"

#include <coroutine>
#include <memory>
#include <variant>
#include <vector>

namespace nuvora::test {

// A provider whose token requests can be held back and cancelled: a cancel wakes a
// held request at once, from inside CancelToken::cancel, as an aborted network reply
// does. Only `token` is used by the sign-ins here; the other requests fail.
class CancellableProvider final : public ProviderService {
public:
    struct TokenCall {
        TokenForm form;
        bool hadPrevious = false;
        CancelToken cancel;
    };

    // What every token request gives: a credential or a failure.
    std::variant<Credential, std::exception_ptr> answer;
    // Requests wait for release(); with `honourCancel` a cancel wakes a request at
    // once (from inside CancelToken::cancel), which then fails as a cancelled load.
    bool hold = false;
    bool honourCancel = true;
    QList<TokenCall> calls;

    ~CancellableProvider() override;

    // Resumes every waiting request, right here.
    void release();
    bool waiting() const { return !m_waiting.empty(); }

    QCoro::Task<Credential> token(TokenForm form, std::optional<Credential> previous,
                                  CancelToken cancel = {}) override;
    ConnectedAccount localCodex() override;
    QCoro::Task<UsageSnapshot> codexUsage(Credential credential, CancelToken cancel = {}) override;
    QCoro::Task<UsageSnapshot> claudeUsage(Credential credential, std::optional<QString> expectedIdentity,
                                           CancelToken cancel = {}) override;
    QCoro::Task<QList<QJsonObject>> claudeOrganizations(QString cookie, CancelToken cancel = {}) override;
    QCoro::Task<ClaudeAccountInfo> claudeAccount(QString cookie, CancelToken cancel = {}) override;

private:
    using Waiter = std::shared_ptr<std::coroutine_handle<>>;
    // Holds a plain pointer: an awaiter with a non-trivial destructor trips GCC 12.
    struct Wait {
        std::coroutine_handle<> *slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { *slot = handle; }
        void await_resume() const noexcept {}
    };
    void resume(const Waiter &waiter);

    std::vector<Waiter> m_waiting;
};

} // namespace nuvora::test
