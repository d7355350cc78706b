#include "services/SecretSession.h"

#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <openssl/bn.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

const QDBusObjectPath sessionPath(u"/org/freedesktop/secrets/session/s1"_s);

// What a session opens, as plain bytes to compare.
std::optional<QByteArray> opened(const SecretSession &session, const SecretServiceTypes::Secret &secret)
{
    const std::optional<SecretBytes> value = session.open(secret);
    if (!value)
        return std::nullopt;
    return value->view().toByteArray();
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

TEST(SecretSession, BothSidesOfTheKeyAgreementOpenWhatTheOtherSealed)
{
    const std::optional<SecretSession::Offer> ours = SecretSession::Offer::make();
    const std::optional<SecretSession::Offer> theirs = SecretSession::Offer::make();
    ASSERT_TRUE(ours && theirs);
    EXPECT_NE(ours->publicKey(), theirs->publicKey());
    EXPECT_LE(ours->publicKey().size(), 128);

    const std::optional<SecretSession> client = ours->accept(sessionPath, theirs->publicKey());
    const std::optional<SecretSession> service = theirs->accept(sessionPath, ours->publicKey());
    ASSERT_TRUE(client && service && client->isEncrypted());

    for (const QByteArray &value : {QByteArray(), QByteArray("{\"accessToken\":\"t\"}"), QByteArray(16, 'x')}) {
        const std::optional<SecretServiceTypes::Secret> sealed = client->seal(value, u"text/plain"_s);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->session, sessionPath);
        EXPECT_EQ(sealed->parameters.size(), 16); // a fresh IV
        EXPECT_EQ(sealed->value.size() % 16, 0);
        EXPECT_FALSE(sealed->value.contains(value) && !value.isEmpty());
        EXPECT_EQ(opened(*service, *sealed), std::optional<QByteArray>(value));
    }
    // Sealing the same value twice gives two different boxes.
    EXPECT_NE(client->seal("same", u"text/plain"_s)->value, client->seal("same", u"text/plain"_s)->value);
}

TEST(SecretSession, RefusesPeerKeysOutsideTheGroupAndSecretsOfOtherSessions)
{
    const std::optional<SecretSession::Offer> ours = SecretSession::Offer::make();
    ASSERT_TRUE(ours);
    for (const QByteArray &peer : {QByteArray(), QByteArray(1, '\0'), QByteArray(1, '\1'), primePlus(-1), primePlus(0),
                                   primePlus(1), QByteArray(129, '\1')})
        EXPECT_FALSE(ours->accept(sessionPath, peer)) << peer.toHex().left(16).toStdString();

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
