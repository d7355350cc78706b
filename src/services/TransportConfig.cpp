/*
 * Builds the default configuration from the build's host list; the timeouts keep their in-class
 * values.
 */
#include "services/TransportConfig.h"

#include "nuvora/BuildConfig.h"

namespace nuvora {

TransportConfig TransportConfig::defaults()
{
    TransportConfig config;
    for (const std::string_view host : build::allowedHosts)
        config.allowedHosts.append(build::text(host));
    return config;
}

} // namespace nuvora
