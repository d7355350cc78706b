#pragma once

#include "core/Timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvora {

// The secret half of an account. It deliberately has no equality, no debug output
// and no stream operator: tokens must never reach a log or a test message.
struct Credential {
    QString accessToken{}; // Codex: the bearer token; Claude: empty
    std::optional<QString> refreshToken{};
    std::optional<QString> idToken{};
    std::optional<QString> accountID{};
    std::optional<Timestamp> expiresAt{};
    std::optional<QString> sessionCookie{};  // Claude
    std::optional<QString> organizationID{}; // Claude
    bool linkedCodex = false;              // re-read from the local Codex login at each refresh
    std::optional<bool> transferReadOnly{};  // an imported Codex session: never renewed

    static Credential fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    static Credential read(const QByteArray &bytes);
    QByteArray write() const;
};

} // namespace nuvora
