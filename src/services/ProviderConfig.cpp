#include "services/ProviderConfig.h"

#include "nuvora/BuildConfig.h"

#include <QDir>

namespace nuvora {

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QUrl secureBase(std::string_view host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(text(host));
    return url;
}

} // namespace

ProviderConfig ProviderConfig::defaults()
{
    return {.openaiAuthBase = secureBase(build::openaiAuthHost),
            .chatgptBase = secureBase(build::chatgptHost),
            .claudeBase = secureBase(build::claudeHost),
            .authClaim = text(build::openaiAuthClaim),
            .homeFolder = QDir::homePath()};
}

} // namespace nuvora
