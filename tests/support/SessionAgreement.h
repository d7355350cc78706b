#pragma once

#include "services/SecretSession.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

namespace nuvora::test {

// Tries this side's encrypted transfer against the Secret Service on `bus`, with the
// key pair of `offer`: a secret sealed here is stored in the default collection and
// read back over a plain session (what the service decrypted), then over the
// encrypted one (what this side opens of what the service sealed); the item is
// removed again. Returns what went wrong, empty when both ways agree, and
// "ambiguous" when the pair's shared value begins with a zero byte (the client makes
// a new offer then).
QString encryptedTransferProblem(QDBusConnection bus, const SecretSession::Offer &offer);

// The private exponent of a fixed key pair whose public key begins with a zero byte.
QByteArray zeroLedPublicKeyExponent();

} // namespace nuvora::test
