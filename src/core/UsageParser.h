#pragma once

// Turns what the providers send into the model, and folds a freshly signed-in
// account into the list. Pure functions: no state, no I/O. One header per thing read:
#include "core/AccountListRules.h" // reauthorized, deduplicated
#include "core/CallbackRequest.h"  // callbackCode, callbackRefused
#include "core/RetryAfter.h"       // retryDate
#include "core/TokenClaims.h"      // jwt
#include "core/UsageAnswer.h"      // object, date, codex, claude
