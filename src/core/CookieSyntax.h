#pragma once

#include <QByteArrayView>

// What a cookie may hold to be kept and sent back in a Cookie header (RFC 6265,
// section 4.1.1). Anything else could end the header early, start a header of its own
// or split into cookies the server never set.
namespace nuvora::CookieSyntax {

// A token: one or more visible ASCII characters other than separators.
bool isName(QByteArrayView name);

// Cookie-octets (visible ASCII other than DQUOTE, comma, semicolon and backslash),
// optionally inside one pair of DQUOTEs; empty is allowed.
bool isValue(QByteArrayView value);

} // namespace nuvora::CookieSyntax
