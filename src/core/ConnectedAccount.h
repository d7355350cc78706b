#pragma once

#include "core/Account.h"
#include "core/Credential.h"

namespace nuvora {

// A signed-in or adopted account together with its credential.
struct ConnectedAccount {
    Account account;
    Credential credential;
};

} // namespace nuvora
