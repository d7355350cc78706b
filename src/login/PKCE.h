#pragma once

#include <QString>

#include <functional>
#include <span>

// The proof key of an OAuth authorization-code sign-in (S256 method): a random
// verifier and the challenge derived from it, both 43 base64url characters.
namespace nuvora::PKCE {

// Fills the buffer with random bytes; false when the source failed.
using RandomSource = std::function<bool(std::span<unsigned char> buffer)>;

// The system's cryptographically secure random source.
bool secureRandom(std::span<unsigned char> buffer);

// 32 random bytes in base64url without padding; NuvoraError::message when the
// source fails.
QString random(const RandomSource &source = secureRandom);
// base64url of the SHA-256 of the verifier's UTF-8 bytes, without padding.
QString challenge(const QString &verifier);

} // namespace nuvora::PKCE
