/*
 * Builds the application's real parts and the store that works on them. The clock feeds the
 * transport, both feed the provider service, and the provider service and browser feed the sign-in
 * flows made on request.
 */
#include "shell/AppContext.h"

#include "login/ClaudeLogin.h"
#include "login/CodexLogin.h"
#include "platform/DesktopBrowserOpener.h"
#include "platform/XdgAutostart.h"

namespace nuvora {

// Members are built in the order of their declaration: the clock, though not listed here, comes
// before the transport that takes it.
AppContext::AppContext(bool demo, bool ephemeral)
    : m_secrets(QDBusConnection::sessionBus())
    , m_loginItem(std::make_unique<XdgAutostart>())
    , m_transport(TransportConfig::defaults(), m_clock)
    , m_provider(m_transport, ProviderConfig::defaults(), m_clock)
    , m_browser(std::make_unique<DesktopBrowserOpener>())
{
    auto makeLogin = [this](Provider provider) -> std::unique_ptr<LoginFlow> {
        if (provider == Provider::claude)
            return std::make_unique<ClaudeLogin>(m_provider);
        // Any provider other than claude gets this flow, and it alone takes the browser.
        return std::make_unique<CodexLogin>(m_provider, *m_browser);
    };
    m_store = std::make_unique<Store>(StoreParts{.paths = Paths::standard(),
                                                 .secrets = m_secrets,
                                                 .clock = m_clock,
                                                 .loginItem = *m_loginItem,
                                                 .provider = m_provider,
                                                 .makeLogin = makeLogin},
                                      demo, ephemeral);
}

// The store goes first: its sign-in flows and refreshes hold references to the parts.
AppContext::~AppContext()
{
    m_store.reset();
}

} // namespace nuvora
