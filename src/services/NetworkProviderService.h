#pragma once

#include "core/UuidGenerator.h"
#include "services/Clock.h"
#include "services/ProviderConfig.h"
#include "services/ProviderService.h"
#include "services/TransportRequest.h"

namespace nuvora {

class SafeTransport;

// The provider requests over the restricted transport, and the adoption of the
// local Codex login. Keeps no state between calls.
class NetworkProviderService final : public ProviderService {
public:
    // The largest local login file is one byte less than this.
    static constexpr qint64 localLoginLimit = 1'000'000;

    NetworkProviderService(SafeTransport &transport, ProviderConfig config, const Clock &clock,
                           UuidGenerator newId = randomUuid);

    QCoro::Task<Credential> token(TokenForm form, std::optional<Credential> previous,
                                  CancelToken cancel = {}) override;
    ConnectedAccount localCodex() override;
    QCoro::Task<UsageSnapshot> codexUsage(Credential credential, CancelToken cancel = {}) override;
    QCoro::Task<UsageSnapshot> claudeUsage(Credential credential, std::optional<QString> expectedIdentity,
                                           CancelToken cancel = {}) override;
    QCoro::Task<QList<QJsonObject>> claudeOrganizations(QString cookie, CancelToken cancel = {}) override;
    QCoro::Task<ClaudeAccountInfo> claudeAccount(QString cookie, CancelToken cancel = {}) override;

    // The token form as sent: every character but the unreserved ones percent-encoded.
    static QByteArray encodeForm(const TokenForm &form);

private:
    TransportRequest request(const QUrl &base, const QString &path) const;
    // NuvoraError::loginRequired for a cookie a Cookie header cannot carry.
    TransportRequest claudeRequest(const QString &path, const QString &cookie) const;
    // The "chatgpt_account_id" of the auth claim in a token payload, if it is a text.
    std::optional<QString> chatgptAccountId(const QJsonObject &claims) const;

    SafeTransport &m_transport;
    ProviderConfig m_config;
    const Clock &m_clock;
    UuidGenerator m_newId;
};

} // namespace nuvora
