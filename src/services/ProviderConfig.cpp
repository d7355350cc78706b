/*
 * Fills the configuration from the build's constants and looks up the home folder at each call.
 */
#include "services/ProviderConfig.h"

#include "nuvora/BuildConfig.h"

#include <QDir>

namespace nuvora {

namespace {

// Port and path stay unset: HTTPS's default port applies, and each request sets its own path.
QUrl secureBase(std::string_view host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(build::text(host));
    return url;
}

} // namespace

ProviderConfig ProviderConfig::defaults()
{
    return {.openaiAuthBase = secureBase(build::openaiAuthHost),
            .chatgptBase = secureBase(build::chatgptHost),
            .claudeBase = secureBase(build::claudeHost),
            .authClaim = build::text(build::openaiAuthClaim),
            .homeFolder = QDir::homePath()};
}

} // namespace nuvora
