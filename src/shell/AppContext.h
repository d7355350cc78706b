#pragma once

#include "login/BrowserOpener.h"
#include "services/Clock.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "services/SecretServiceBackend.h"
#include "store/Store.h"

#include <memory>

namespace nuvora {

// The production wiring: the one place that builds the real parts (clock, Secret
// Service, autostart entry, HTTPS transport, provider service, default browser,
// sign-in flows) and the store over them. Everything else takes its parts by
// injection. Lives as long as the application.
class AppContext {
public:
    AppContext(bool demo, bool ephemeral);
    ~AppContext();

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Store &store() { return *m_store; }
    ProviderService &provider() { return m_provider; }

private:
    SystemClock m_clock;
    SecretServiceBackend m_secrets;
    std::unique_ptr<LoginItem> m_loginItem;
    SafeTransport m_transport;
    NetworkProviderService m_provider;
    std::unique_ptr<BrowserOpener> m_browser;
    std::unique_ptr<Store> m_store;
};

} // namespace nuvora
