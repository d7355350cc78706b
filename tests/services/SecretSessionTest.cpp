#include "services/SecretSession.h"

#include "support/CaseName.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <functional>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

using Refusal = SecretSession::Offer::Refusal;

const QDBusObjectPath sessionPath(u"/org/freedesktop/secrets/session/s1"_s);

// What a session opens, as plain bytes to compare.
std::optional<QByteArray> opened(const SecretSession &session, const SecretServiceTypes::Secret &secret)
{
    const std::optional<SecretBytes> value = session.open(secret);
    if (!value)
        return std::nullopt;
    return value->view().toByteArray();
}

const SecretSession *sessionOf(const std::variant<SecretSession, Refusal> &answer)
{
    return std::get_if<SecretSession>(&answer);
}

std::optional<Refusal> refusalOf(const std::variant<SecretSession, Refusal> &answer)
{
    if (const auto *refusal = std::get_if<Refusal>(&answer))
        return *refusal;
    return std::nullopt;
}

// The group's prime plus `offset`, as the big-endian bytes a peer would send.
QByteArray primePlus(int offset)
{
    BIGNUM *number = BN_get_rfc2409_prime_1024(nullptr);
    if (offset >= 0)
        BN_add_word(number, static_cast<BN_ULONG>(offset));
    else
        BN_sub_word(number, static_cast<BN_ULONG>(-offset));
    QByteArray bytes(BN_num_bytes(number), Qt::Uninitialized);
    BN_bn2bin(number, reinterpret_cast<unsigned char *>(bytes.data()));
    BN_free(number);
    return bytes;
}

// A small private exponent as the big-endian bytes of a fixed key pair.
QByteArray exponent(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int n = 0; n < 4; ++n)
        bytes[n] = char((value >> (8 * (3 - n))) & 0xff);
    return bytes;
}

// A fresh offer whose public key has its top bit set, as a peer writing it in two's
// complement would send with a zero byte in front.
SecretSession::Offer offerWithTopBitSet()
{
    for (;;) {
        std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
        if (offer && (uchar(offer->publicKey().front()) & 0x80))
            return std::move(*offer);
    }
}

TEST(SecretSession, BothSidesOfTheKeyAgreementOpenWhatTheOtherSealed)
{
    std::optional<SecretSession::Offer> ours = SecretSession::Offer::make();
    std::optional<SecretSession::Offer> theirs = SecretSession::Offer::make();
    ASSERT_TRUE(ours && theirs);
    EXPECT_NE(ours->publicKey(), theirs->publicKey());
    // Agreements that fall on a zero-led shared value are made anew, as the client does.
    while (refusalOf(ours->accept(sessionPath, theirs->publicKey())) == Refusal::ambiguous) {
        ours = SecretSession::Offer::make();
        ASSERT_TRUE(ours);
    }

    const auto client = ours->accept(sessionPath, theirs->publicKey());
    const auto service = theirs->accept(sessionPath, ours->publicKey());
    ASSERT_TRUE(sessionOf(client) && sessionOf(service) && sessionOf(client)->isEncrypted());

    for (const QByteArray &value : {QByteArray(), QByteArray("{\"accessToken\":\"t\"}"), QByteArray(16, 'x')}) {
        const std::optional<SecretServiceTypes::Secret> sealed = sessionOf(client)->seal(value, u"text/plain"_s);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->session, sessionPath);
        EXPECT_EQ(sealed->parameters.size(), 16); // a fresh IV
        EXPECT_EQ(sealed->value.size() % 16, 0);
        EXPECT_FALSE(sealed->value.contains(value) && !value.isEmpty());
        EXPECT_EQ(opened(*sessionOf(service), *sealed), std::optional<QByteArray>(value));
    }
    // Sealing the same value twice gives two different boxes.
    EXPECT_NE(sessionOf(client)->seal("same", u"text/plain"_s)->value,
              sessionOf(client)->seal("same", u"text/plain"_s)->value);
}

// The first fixed exponent from `from` on whose public key begins with the byte 0xff.
quint32 exponentOfKeyBeginningWith0xff(quint32 from)
{
    for (quint32 value = from;; ++value) {
        const std::optional<SecretSession::Offer> offer = SecretSession::Offer::withPrivateKey(exponent(value));
        if (offer && uchar(offer->publicKey().front()) == 0xff)
            return value;
    }
}

// This side's key is written at the prime's full length, leading zeros included:
// kwalletd5 refuses a shorter one, and reads one that begins with 0xff as another
// number, so such a key pair is drawn again.
TEST(SecretSession, ItsPublicKeyIsAsLongAsThePrimeAndNeverBeginsWith0xff)
{
    // Powers of two up to 2^1023 are below the prime; past it they wrap.
    const quint32 first = exponentOfKeyBeginningWith0xff(1024);
    const quint32 second = exponentOfKeyBeginningWith0xff(first + 1);
    const auto drawing = [](QList<quint32> exponents, int *drawn) {
        return [exponents, drawn]() { return SecretSession::Offer::withPrivateKey(exponent(exponents.at((*drawn)++))); };
    };
    int drawn = 0;
    const std::optional<SecretSession::Offer> fitting =
        SecretSession::Offer::firstFitting(drawing({first, second, 3}, &drawn));
    ASSERT_TRUE(fitting);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(fitting->publicKey(), QByteArray(127, '\0') + '\x08'); // 2^3
    // Sixteen in a row: the random source is broken, and no offer is made.
    drawn = 0;
    EXPECT_FALSE(SecretSession::Offer::firstFitting(drawing(QList<quint32>(16, first), &drawn)));
    EXPECT_EQ(drawn, 16);

    for (int n = 0; n < 50; ++n) {
        const std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
        ASSERT_TRUE(offer);
        ASSERT_EQ(offer->publicKey().size(), 128);
        ASSERT_NE(uchar(offer->publicKey().front()), 0xff);
    }
    const std::optional<SecretSession::Offer> small = SecretSession::Offer::withPrivateKey(exponent(2));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->publicKey(), QByteArray(127, '\0') + '\x04'); // 2^2

    // Private exponents outside 2 ... p - 2 make no offer.
    for (const QByteArray &outside : {QByteArray(), exponent(0), exponent(1), primePlus(-1), primePlus(0)})
        EXPECT_FALSE(SecretSession::Offer::withPrivateKey(outside)) << outside.toHex().left(16).toStdString();
    EXPECT_TRUE(SecretSession::Offer::withPrivateKey(primePlus(-2)));
}

// Which kind of peer key a row starts from.
enum class Peer {
    // The top bit set: what a peer writing two's complement sends with a zero byte first.
    topBitSet,
    // Smaller than 2^1016: leading zero bytes at the prime's length.
    leadingZeros,
};

struct PeerKey {
    std::string name;
    Peer peer;
    // The key as it arrives, from the peer's key at the prime's length.
    std::function<QByteArray(const QByteArray &key)> bytes;
    bool accepted;
};

std::ostream &operator<<(std::ostream &out, const PeerKey &key) { return out << key.name; }

QByteArray withoutLeadingZeros(QByteArray key)
{
    while (key.startsWith('\0'))
        key.remove(0, 1);
    return key;
}

// A peer's public key is a big-endian number: leading zero bytes carry nothing, and
// only members of the group other than 1 and p - 1 make a session.
const PeerKey peerKeys[] = {
    {"AsTheProtocolWrites", Peer::topBitSet, [](const QByteArray &key) { return key; }, true},
    {"TwosComplementWithAZeroByteFirst", Peer::topBitSet,
     [](const QByteArray &key) { return QByteArray(1, '\0') + key; }, true},
    {"PaddedWithLeadingZeros", Peer::leadingZeros, [](const QByteArray &key) { return key; }, true},
    {"WithoutItsLeadingZeros", Peer::leadingZeros, withoutLeadingZeros, true},
    {"ManyZeroBytesFirst", Peer::leadingZeros, [](const QByteArray &key) { return QByteArray(40, '\0') + key; },
     true},
    {"LongerThanThePrimeWithANonZeroFirstByte", Peer::topBitSet,
     [](const QByteArray &key) { return QByteArray(1, '\1') + key; }, false},
    {"Empty", Peer::topBitSet, [](const QByteArray &) { return QByteArray(); }, false},
    {"Zero", Peer::topBitSet, [](const QByteArray &) { return QByteArray(1, '\0'); }, false},
    {"ZeroAtFullLength", Peer::topBitSet, [](const QByteArray &) { return QByteArray(128, '\0'); }, false},
    {"One", Peer::topBitSet, [](const QByteArray &) { return QByteArray(1, '\1'); }, false},
    {"OneAfterAZeroByte", Peer::topBitSet, [](const QByteArray &) { return QByteArray(1, '\0') + '\1'; }, false},
    {"PrimeLessOne", Peer::topBitSet, [](const QByteArray &) { return primePlus(-1); }, false},
    {"PrimeLessOneAfterAZeroByte", Peer::topBitSet,
     [](const QByteArray &) { return QByteArray(1, '\0') + primePlus(-1); }, false},
    {"Prime", Peer::topBitSet, [](const QByteArray &) { return primePlus(0); }, false},
    {"PrimePlusOne", Peer::topBitSet, [](const QByteArray &) { return primePlus(1); }, false},
};

class SecretSessionPeerKey : public ::testing::TestWithParam<PeerKey> {};

TEST_P(SecretSessionPeerKey, IsReadAsABigEndianNumberOfTheGroup)
{
    const PeerKey &key = GetParam();
    std::optional<SecretSession::Offer> peer = key.peer == Peer::topBitSet
        ? std::optional(offerWithTopBitSet())
        : SecretSession::Offer::withPrivateKey(exponent(1000)); // 2^1000
    ASSERT_TRUE(peer);
    if (key.peer == Peer::leadingZeros) {
        ASSERT_EQ(withoutLeadingZeros(peer->publicKey()).size(), 126);
    }
    // A shared value with a zero byte first is refused for another reason; such a pair
    // is made anew.
    std::optional<SecretSession::Offer> ours;
    do {
        ours = SecretSession::Offer::make();
        ASSERT_TRUE(ours);
    } while (refusalOf(ours->accept(sessionPath, peer->publicKey())) == Refusal::ambiguous);

    const auto answer = ours->accept(sessionPath, key.bytes(peer->publicKey()));
    if (!key.accepted) {
        EXPECT_EQ(refusalOf(answer), Refusal::peerKey);
        return;
    }
    ASSERT_TRUE(sessionOf(answer));
    // The same key as the peer's: what one seals, the other opens.
    const auto theirs = peer->accept(sessionPath, ours->publicKey());
    ASSERT_TRUE(sessionOf(theirs));
    const std::optional<SecretServiceTypes::Secret> sealed = sessionOf(theirs)->seal("agreed", u"text/plain"_s);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(opened(*sessionOf(answer), *sealed), std::optional<QByteArray>("agreed"));
}

INSTANTIATE_TEST_SUITE_P(Table, SecretSessionPeerKey, ::testing::ValuesIn(peerKeys), nuvora::test::CaseName());

// Providers derive the key from a shared value that begins with a zero byte in two
// ways (with and without that byte); such an agreement makes no session on either side,
// so that the client agrees on a new one.
TEST(SecretSession, ASharedValueThatBeginsWithAZeroByteIsAmbiguous)
{
    const std::optional<SecretSession::Offer> theirs =
        SecretSession::Offer::withPrivateKey(QByteArray::fromHex("5e11f00d0ddba11c0ffee5eedfacade5"));
    ASSERT_TRUE(theirs);
    int ambiguous = 0;
    int agreed = 0;
    for (quint32 k = 2; k < 4000 && ambiguous < 3; ++k) {
        const std::optional<SecretSession::Offer> ours = SecretSession::Offer::withPrivateKey(exponent(k));
        ASSERT_TRUE(ours);
        const auto here = ours->accept(sessionPath, theirs->publicKey());
        const auto there = theirs->accept(sessionPath, ours->publicKey());
        // Both sides come upon the same shared value.
        EXPECT_EQ(refusalOf(here), refusalOf(there)) << k;
        if (refusalOf(here) == Refusal::ambiguous)
            ++ambiguous;
        else if (sessionOf(here))
            ++agreed;
    }
    EXPECT_EQ(ambiguous, 3); // about one pair in 256
    EXPECT_GT(agreed, 100);
}

TEST(SecretSession, ThePlainKindCarriesSecretsAsTheyAreForItsOwnSessionOnly)
{
    const SecretSession plain = SecretSession::plain(sessionPath);
    EXPECT_FALSE(plain.isEncrypted());
    const std::optional<SecretServiceTypes::Secret> carried = plain.seal("as it is", u"text/plain"_s);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->value, QByteArray("as it is"));
    EXPECT_EQ(opened(plain, *carried), std::optional<QByteArray>("as it is"));
    SecretServiceTypes::Secret elsewhere = *carried;
    elsewhere.session = QDBusObjectPath(u"/org/freedesktop/secrets/session/other"_s);
    EXPECT_FALSE(plain.open(elsewhere));
}

} // namespace
