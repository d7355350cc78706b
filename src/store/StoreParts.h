#pragma once

#include "core/Provider.h"
#include "core/UuidGenerator.h"
#include "login/LoginFlow.h"
#include "services/Clock.h"
#include "services/LoginItem.h"
#include "services/Paths.h"
#include "services/ProviderService.h"
#include "services/SecretBackend.h"

#include <functional>
#include <memory>

namespace nuvora {

// Everything the store reaches outside itself, handed in by its one owner (the
// application's wiring, or a test). The referenced parts must outlive the store.
struct StoreParts {
    Paths paths;
    SecretBackend &secrets;
    const Clock &clock;
    LoginItem &loginItem;
    ProviderService &provider;
    // Makes the sign-in flow of a provider; the store owns it while it runs.
    std::function<std::unique_ptr<LoginFlow>(Provider)> makeLogin = {};
    UuidGenerator newId = randomUuid;
    // Told each time a finished sign-in starts its account's refresh, just before
    // the refresh begins; lets a test watch the order of the steps. Optional.
    std::function<void(const QUuid &)> refreshRequested = {};
};

} // namespace nuvora
