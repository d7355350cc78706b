/*
 * Checks cookie names and values byte by byte against the allowed character sets.
 */
#include "core/CookieSyntax.h"

#include <algorithm>

namespace nuvora::CookieSyntax {

namespace {

bool isVisibleAscii(char c)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7f.
    return c > 0x20 && c < 0x7f;
}

bool isTokenCharacter(char c)
{
    static constexpr QByteArrayView separators = "()<>@,;:\\\"/[]?={}";
    return isVisibleAscii(c) && !separators.contains(c);
}

bool isCookieOctet(char c)
{
    return isVisibleAscii(c) && c != '"' && c != ',' && c != ';' && c != '\\';
}

} // namespace

bool isName(QByteArrayView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenCharacter);
}

bool isValue(QByteArrayView value)
{
    // The size test keeps a lone quote from counting as a pair; it stays and fails below.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.sliced(1, value.size() - 2);
    return std::all_of(value.begin(), value.end(), isCookieOctet);
}

} // namespace nuvora::CookieSyntax
