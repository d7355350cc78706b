#pragma once

#include "core/UuidGenerator.h"
#include "services/Clock.h"
#include "services/LoginItem.h"
#include "services/Paths.h"
#include "services/SecretBackend.h"

namespace nuvora {

// Everything the store reaches outside itself, handed in by its one owner (the
// application's wiring, or a test). The referenced parts must outlive the store.
struct StoreParts {
    Paths paths;
    SecretBackend &secrets;
    const Clock &clock;
    LoginItem &loginItem;
    UuidGenerator newId = randomUuid;
};

} // namespace nuvora
