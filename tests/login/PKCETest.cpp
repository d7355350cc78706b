/*
 * Checks the PKCE helpers against fixed values: the challenge for a known verifier, the encoding
 * of random bytes, and the error thrown when the random source reports failure. The source is
 * passed in as a function, which makes the output predictable.
 */
#include "core/NuvoraError.h"
#include "login/PKCE.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

TEST(PKCE, ChallengeMatchesTheAppendixBVectorOfRfc7636)
{
    EXPECT_EQ(PKCE::challenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
}

TEST(PKCE, RandomIsThirtyTwoBytesInUnpaddedBase64Url)
{
    // Bytes chosen so that standard base64 would need "+", "/" and a trailing "=".
    const auto fixed = [](std::span<unsigned char> buffer) {
        std::fill(buffer.begin(), buffer.end(), static_cast<unsigned char>(0xFB));
        buffer[0] = 0xFF;
        return true;
    };
    // FF FB FB splits into the 6-bit values 63, 63, 47, 59, giving "__v7"; each later FB FB FB
    // gives 62, 63, 47, 59, "-_v7". The last two bytes give "-_s", and the padding is dropped.
    EXPECT_EQ(PKCE::random(fixed), u"__v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s"_s);

    const QRegularExpression shape(u"^[A-Za-z0-9_-]{43}$"_s);
    const QString first = PKCE::random();
    const QString second = PKCE::random();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(shape.match(PKCE::challenge(first)).hasMatch());
    EXPECT_NE(first, second);
}

TEST(PKCE, AFailingRandomSourceRefusesTheSignIn)
{
    const auto failing = [](std::span<unsigned char>) { return false; };
    try {
        PKCE::random(failing);
        ADD_FAILURE() << "no failure";
    } catch (const NuvoraError &error) {
        EXPECT_EQ(error.kind(), NuvoraError::Kind::message);
        EXPECT_EQ(error.text(), u"无法建立安全登录，请重试。"_s);
    }
}

} // namespace
