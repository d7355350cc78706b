/*
 * Extracts the claims object from a token's second dot-separated piece, turning a missing piece,
 * undecodable text or a non-object root into an empty object.
 */
#include "core/TokenClaims.h"

#include "core/Base64.h"
#include "core/Json.h"

#include <QStringList>

#include <exception>

namespace nuvora::UsageParser {

QJsonObject jwt(const QString &token)
{
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return {};
    QByteArray payload = pieces[1].toUtf8();
    // JWTs use the URL-safe alphabet without padding; the standard form needs both restored, so 10
    // characters gain two '='.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const std::optional<QByteArray> bytes = Base64::decodeStandard(payload);
    if (!bytes)
        return {};
    try {
        const QJsonValue root = json::parse(*bytes);
        return root.isObject() ? root.toObject() : QJsonObject();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace nuvora::UsageParser
