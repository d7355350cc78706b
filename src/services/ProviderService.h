#pragma once

#include "core/ConnectedAccount.h"
#include "core/UsageSnapshot.h"
#include "services/CancelToken.h"

#include <QJsonObject>
#include <QList>
#include <QPair>

#include <qcorotask.h>

#include <optional>

namespace nuvora {

// An OAuth form, in the order its pairs are sent.
using TokenForm = QList<QPair<QString, QString>>;

struct ClaudeAccountInfo {
    QString identity;
    QString email;
};

// Every request the application makes of the providers. Failures are thrown:
// NuvoraError from the transport and the checks, JsonReadError for bodies that are
// not JSON, NetworkError for a load that did not complete (kind cancelled when
// `cancel` fires).
// Abstract so that the refresh engine and the sign-ins can run against a fake.
class ProviderService {
public:
    virtual ~ProviderService() = default;

    virtual QCoro::Task<Credential> token(TokenForm form, std::optional<Credential> previous,
                                          CancelToken cancel = {}) = 0;
    // Adopts the local Codex command-line login (read only, synchronous).
    virtual ConnectedAccount localCodex() = 0;
    virtual QCoro::Task<UsageSnapshot> codexUsage(Credential credential, CancelToken cancel = {}) = 0;
    virtual QCoro::Task<UsageSnapshot> claudeUsage(Credential credential,
                                                   std::optional<QString> expectedIdentity,
                                                   CancelToken cancel = {}) = 0;
    virtual QCoro::Task<QList<QJsonObject>> claudeOrganizations(QString cookie, CancelToken cancel = {}) = 0;
    virtual QCoro::Task<ClaudeAccountInfo> claudeAccount(QString cookie, CancelToken cancel = {}) = 0;
};

} // namespace nuvora
