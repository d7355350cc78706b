#include "services/TransportConfig.h"

#include "nuvora/BuildConfig.h"

namespace nuvora {

TransportConfig TransportConfig::defaults()
{
    TransportConfig config;
    for (const std::string_view host : build::allowedHosts)
        config.allowedHosts.append(QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size())));
    return config;
}

} // namespace nuvora
