/*
 * Converts a provider to and from its raw text and supplies its Chinese sign-in hint and display
 * name. The three text functions test only for codex, so a further enumerator would silently get
 * Claude's texts.
 */
#include "core/Provider.h"

namespace nuvora {

std::optional<Provider> providerFromRawValue(QStringView raw)
{
    if (raw == u"codex")
        return Provider::codex;
    if (raw == u"claude")
        return Provider::claude;
    return std::nullopt;
}

QString rawValue(Provider provider)
{
    return provider == Provider::codex ? QStringLiteral("codex") : QStringLiteral("claude");
}

QString title(Provider provider)
{
    return provider == Provider::codex ? QStringLiteral("Codex") : QStringLiteral("Claude");
}

QString subtitle(Provider provider)
{
    return provider == Provider::codex ? QStringLiteral("使用 ChatGPT 账号登录")
                                       : QStringLiteral("使用 Claude 账号登录");
}

} // namespace nuvora
