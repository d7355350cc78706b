/*
 * Checks how the encrypted account file is written and read, down to its bytes and the kind of
 * error raised. Files are built by hand from a fixed salt, a key computed elsewhere and a fixed
 * label, so import is tested against the format and not just against the program's own export. The
 * builders return functions, and each table row runs its builder inside the test, then hands the
 * bytes to decrypt. Export is tested the other way round: its output is taken apart and opened
 * with the bare crypto calls. The tests share only constants and fixtures, so their order does not
 * matter.
 */
#include "TransferFixtures.h"

#include "core/AccountArchive.h"
#include "core/Base64.h"
#include "core/Crypto.h"
#include "core/JsonError.h"
#include "core/TransferError.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>
#include <limits>
#include <ostream>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// A file made here by hand, independently of AccountArchive::encrypt: the salt is
// fixed and its 600000-round key was computed by another PBKDF2 implementation.
const QString password = u"correct horse 电池 staple"_s;
// Sixteen bytes, 0 to 15. It belongs with the key below: changing the password or the salt means
// computing that key again with another tool.
const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray keyFromElsewhere = QByteArray::fromHex("f689ca573bde6ff8e9eeb1069181cc063c50b0bf3edb555381fcbe5d0d9afee1");
// Goes into the seal as additional authenticated data. It repeats the format, version, KDF, rounds
// and cipher, so it must match the importer's label byte for byte; otherwise the tag check fails
// even with the right key.
constexpr QByteArrayView label = "nuvora-encrypted-accounts|v1|PBKDF2-HMAC-SHA256|600000|AES-256-GCM";

// Copies plain bytes into the type the crypto calls take for keys.
SecretBytes secret(QByteArrayView bytes)
{
    SecretBytes out(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.data());
    return out;
}

// Returns nonce, ciphertext and tag in one piece, 28 bytes longer than the plaintext. Passing
// another label gives a box with the right key whose tag does not fit the format.
QByteArray sealed(QByteArrayView plaintext, QByteArrayView aad = label)
{
    return Crypto::sealAes256Gcm(secret(keyFromElsewhere), plaintext, aad);
}

QString base64(QByteArrayView bytes) { return QString::fromLatin1(Base64::encodeStandard(bytes)); }

// The numbers are JSON numbers, not text, and the two byte strings are standard Base64 with
// padding. Nothing here ties the box to the salt: with another salt the importer derives another
// key and the box no longer opens.
QJsonObject envelope(const QByteArray &box, const QByteArray &saltBytes = salt)
{
    return {{u"format"_s, u"nuvora-encrypted-accounts"_s}, {u"version"_s, 1},
            {u"kdf"_s, u"PBKDF2-HMAC-SHA256"_s},          {u"iterations"_s, 600000},
            {u"salt"_s, base64(saltBytes)},                {u"sealed"_s, base64(box)}};
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Seals whatever it is given under the right key and label, so the importer gets past decryption
// and the row tests what it makes of the content.
QByteArray fileOf(QByteArrayView plaintext) { return compact(envelope(sealed(plaintext))); }

QByteArray authenticFile() { return fileOf(mixedPayload().toJson()); }

// The authentic file with one member replaced (or removed, for an undefined value).
std::function<QByteArray()> withMember(const QString &key, const QJsonValue &value)
{
    // Captures by value, because the function runs later, when the arguments of the call are gone.
    // The envelope around the box is changed while the box stays authentic, so a refusal comes
    // from the envelope check.
    return [=] {
        QJsonObject object = QJsonDocument::fromJson(authenticFile()).object();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return compact(object);
    };
}

// A negative offset counts from the end: -1 in a box of 500 bytes is byte 499, the last one of the
// tag. With inSalt set, the offset applies to the salt instead.
std::function<QByteArray()> flippedBit(qsizetype sealedOffset, bool inSalt = false)
{
    return [=] {
        QByteArray saltBytes = salt;
        // Sealed with the key of the unchanged salt, so a flipped salt leaves a sound box that the
        // derived key does not fit.
        QByteArray box = sealed(mixedPayload().toJson());
        QByteArray &target = inSalt ? saltBytes : box;
        const qsizetype at = sealedOffset < 0 ? target.size() + sealedOffset : sealedOffset;
        target[at] = char(target[at] ^ 0x10);
        return compact(envelope(box, saltBytes));
    };
}

std::function<QByteArray()> paddedTo(qsizetype size)
{
    return [=] {
        QByteArray file = authenticFile();
        // JSON allows white space after the closing brace, so the file keeps its meaning and only
        // its length changes. The size must be at least that of the authentic file.
        return file + QByteArray(size - file.size(), ' ');
    };
}

std::function<QByteArray()> plaintext(const QByteArray &text)
{
    return [=] { return fileOf(text); };
}

// Edits the payload as a structure, so the result is still well-formed JSON and the rules about
// accounts are what refuses it.
std::function<QByteArray()> payloadChanged(const std::function<void(TransferPayload &)> &change)
{
    return [=] {
        TransferPayload payload = mixedPayload();
        change(payload);
        return fileOf(payload.toJson());
    };
}

// Dereferences the result without a check, so a failing random source is not reported as a test
// failure of its own.
QByteArray randomBytes(qsizetype size) { return *Crypto::randomBytes(size); }

void expectEqualPayloads(const TransferPayload &actual, const TransferPayload &expected)
{
    EXPECT_EQ(actual.createdAt, expected.createdAt);
    // Must stop here on a difference, since the loop indexes both lists by the same number. A
    // fatal assertion only leaves this helper; the calling test goes on.
    ASSERT_EQ(actual.entries.size(), expected.entries.size());
    for (qsizetype i = 0; i < actual.entries.size(); ++i)
        EXPECT_EQ(actual.entries[i].account, expected.entries[i].account);
    // Sessions have no equality of their own; compare their JSON without printing it.
    EXPECT_TRUE(actual.toJson() == expected.toJson());
}

// ---- Building blocks --------------------------------------------------------------

TEST(ArchiveCrypto, DerivesKnownPbkdf2Sha256Vectors)
{
    // Turns a refused derivation into "none", which can't be mistaken for a key because it is not
    // hexadecimal.
    const auto derive = [](QByteArrayView pass, QByteArrayView saltBytes, quint32 rounds, qsizetype length) {
        const std::optional<SecretBytes> key = Crypto::pbkdf2Sha256(pass, saltBytes, rounds, length);
        return key ? key->view().toByteArray().toHex() : QByteArray("none");
    };
    EXPECT_EQ(derive("password", "salt", 4096, 32),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Forty bytes are more than one SHA-256 output of 32, so this needs a second PBKDF2 block cut
    // to 8 bytes.
    EXPECT_EQ(derive("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40),
              "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
    // Zero rounds must give no key at all, not a weak one.
    EXPECT_EQ(derive("password", "salt", 0, 32), "none");
}

TEST(ArchiveCrypto, DerivesTheArchiveKeyFromTheTypedUtf8Password)
{
    // Ties the hand-made files to the program: if this fails, the import rows that expect a file
    // to open fail with it. The two Chinese characters make the text encoding count.
    EXPECT_EQ(AccountArchive::key(password, salt).view().toByteArray().toHex(), keyFromElsewhere.toHex());
    try {
        AccountArchive::key(u"short"_s, salt);
        ADD_FAILURE() << "a short password was accepted";
    } catch (const TransferError &error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::password);
    }
}

// The 60 bytes of ciphertext are three full AES blocks and 12 bytes more, so the partial last
// block is covered as well as the additional data.
TEST(ArchiveCrypto, OpensAKnownAesGcmVectorAndRefusesAChangedTag)
{
    const SecretBytes key = secret(QByteArray::fromHex("fef312da011a298e5a9f32d53636861ad4669669c93304e5672b857861f61647"));
    const QByteArray nonce = QByteArray::fromHex("cafebabefacedbaddecaf888");
    const QByteArray aad = QByteArray::fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const QByteArray ciphertext = QByteArray::fromHex(
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e63"
        "93ba7a0abcc9f662");
    QByteArray tag = QByteArray::fromHex("76fc6ece0f4e1768cddf8853bb2d551b");
    const std::optional<SecretBytes> opened = Crypto::openAes256Gcm(key, nonce, ciphertext, tag, aad);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->view().toByteArray().toHex(),
              "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5"
              "aa0de657ba637b39");
    // One bit in the last tag byte is enough: the call must return nothing, not the decrypted
    // text.
    tag[15] = char(tag[15] ^ 1);
    EXPECT_FALSE(Crypto::openAes256Gcm(key, nonce, ciphertext, tag, aad));
}

// ---- Export and import ------------------------------------------------------------

TEST(AccountArchive, ExportsAFileThatImportsToAnEqualPayload)
{
    const TransferPayload payload = mixedPayload();
    const QByteArray file = AccountArchive::encrypt(payload, password);

    // Neither the fixed strings nor Base64 contain a space or a line break, so one found here
    // comes from the JSON layout.
    EXPECT_FALSE(file.contains(' ') || file.contains('\n')) << "the envelope is compact";
    const QJsonObject object = QJsonDocument::fromJson(file).object();
    // QJsonObject returns its keys sorted, so this compares the full set of members, not the order
    // in the file. An added member fails here too.
    EXPECT_EQ(object.keys(), QStringList({u"format"_s, u"iterations"_s, u"kdf"_s, u"salt"_s, u"sealed"_s, u"version"_s}));
    EXPECT_EQ(object.value("format"_L1), QJsonValue(u"nuvora-encrypted-accounts"_s));
    EXPECT_EQ(object.value("version"_L1), QJsonValue(1));
    EXPECT_EQ(object.value("kdf"_L1), QJsonValue(u"PBKDF2-HMAC-SHA256"_s));
    EXPECT_EQ(object.value("iterations"_L1), QJsonValue(600000));
    const QByteArray fileSalt = *Base64::decodeStandard(object.value("salt"_L1).toString().toLatin1());
    const QByteArray box = *Base64::decodeStandard(object.value("sealed"_L1).toString().toLatin1());
    ASSERT_EQ(fileSalt.size(), 16);
    // The 28 bytes are a 12-byte nonce and a 16-byte tag. The assertion also guards the slices
    // below, which need a box at least that long.
    ASSERT_EQ(box.size(), payload.toJson().size() + 28);

    // Opened by hand with the documented scheme: 600000 rounds over the UTF-8
    // password, nonce | ciphertext | tag, and the fixed label.
    const SecretBytes passwordBytes = SecretBytes::utf8(password);
    const std::optional<SecretBytes> key = Crypto::pbkdf2Sha256(passwordBytes.view(), fileSalt, 600000, 32);
    ASSERT_TRUE(key);
    const QByteArrayView view(box);
    const std::optional<SecretBytes> opened =
        Crypto::openAes256Gcm(*key, view.first(12), view.sliced(12, view.size() - 28), view.last(16), label);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->view() == payload.toJson());

    expectEqualPayloads(AccountArchive::decrypt(file, password), payload);
}

TEST(AccountArchive, TwoExportsOfOnePayloadDiffer)
{
    const TransferPayload payload = mixedPayload();
    const QJsonObject first = QJsonDocument::fromJson(AccountArchive::encrypt(payload, password)).object();
    const QJsonObject second = QJsonDocument::fromJson(AccountArchive::encrypt(payload, password)).object();
    EXPECT_NE(first.value("salt"_L1), second.value("salt"_L1));
    // The nonce is the first 12 bytes of the decoded box.
    const auto nonce = [](const QJsonObject &object) {
        return Base64::decodeStandard(object.value("sealed"_L1).toString().toLatin1())->first(12);
    };
    // Checked apart from the salt, because GCM must not use a nonce twice with one key; a fresh
    // salt alone would hide a fixed nonce.
    EXPECT_NE(nonce(first), nonce(second));
}

struct ExportRow {
    std::string name;
    std::function<void(TransferPayload &)> change;
    QString password;
    std::optional<TransferError::Kind> expected; // none: JsonWriteError
};

// Rows print as their name: they may hold tokens.
void PrintTo(const ExportRow &row, std::ostream *out) { *out << row.name; }

// Each row spoils a good payload, a good password or both, and names the error that must come out.
class ArchiveExport : public testing::TestWithParam<ExportRow> {};

TEST_P(ArchiveExport, RefusesBeforeDerivingAKey)
{
    TransferPayload payload = mixedPayload();
    GetParam().change(payload);
    try {
        AccountArchive::encrypt(payload, GetParam().password);
        ADD_FAILURE() << "exported";
    } catch (const TransferError &error) {
        // Asserted before the dereference: a row that expects JsonWriteError holds no kind to
        // compare.
        ASSERT_TRUE(GetParam().expected);
        EXPECT_EQ(error.kind(), *GetParam().expected);
    } catch (const JsonWriteError &) {
        EXPECT_FALSE(GetParam().expected);
    }
}

// The first row is wrong in two ways and expects invalidAccounts, which fixes the order: the
// payload is checked before the password. The password rows leave the payload alone, with 11
// characters and with 1025 bytes.
INSTANTIATE_TEST_SUITE_P(
    Failures, ArchiveExport,
    testing::Values(
        ExportRow{"InvalidPayloadBeforeShortPassword", [](TransferPayload &p) { p.version = 2; }, u"short"_s,
                  TransferError::Kind::invalidAccounts},
        ExportRow{"ElevenCharacterPassword", [](TransferPayload &) {}, u"abcdefghijk"_s, TransferError::Kind::password},
        ExportRow{"PasswordOf1025Bytes", [](TransferPayload &) {}, QString(1025, u'a'), TransferError::Kind::password},
        ExportRow{"PayloadJsonOver4MiB",
                  [](TransferPayload &p) {
                      // Forty-two cookies of 100000 characters make 4200000, already over 4 MiB
                      // (4194304) before the other members are counted.
                      TransferEntry big = p.entries[1];
                      big.credential->sessionCookie = QString(100000, u'c');
                      p.entries = QList<TransferEntry>(42, big);
                  },
                  password, TransferError::Kind::invalidArchive},
        ExportRow{"NonFiniteNumberFailsTheEncoder",
                  [](TransferPayload &p) { p.entries[0].account.nextAttemptAt = Timestamp{std::nan("")}; }, password,
                  std::nullopt}),
    RowName());

// One row per way a file can differ from an authentic one.
struct ImportRow {
    std::string name;
    std::function<QByteArray()> file;
    QString password;
    std::optional<TransferError::Kind> expected; // none: opens to mixedPayload()
};

// Rows print as their name: they may hold tokens.
void PrintTo(const ImportRow &row, std::ostream *out) { *out << row.name; }

class ArchiveImport : public testing::TestWithParam<ImportRow> {};

// Rows that open must also give back the whole payload; the others must fail with exactly the kind
// given. An exception of another type is not caught here, so the test framework reports it as a
// failure.
TEST_P(ArchiveImport, OpensOnlyAuthenticValidFiles)
{
    const QByteArray file = GetParam().file();
    try {
        const TransferPayload payload = AccountArchive::decrypt(file, GetParam().password);
        // Reached only if decrypt did not throw, so a row that expects an error fails here.
        ASSERT_FALSE(GetParam().expected) << "opened";
        expectEqualPayloads(payload, mixedPayload());
    } catch (const TransferError &error) {
        ASSERT_TRUE(GetParam().expected) << "failed";
        EXPECT_EQ(error.kind(), *GetParam().expected);
    }
}

using Kind = TransferError::Kind;
const QJsonValue removed = QJsonValue(QJsonValue::Undefined);

// On import, a password of the wrong length gives the same unlockFailed as a wrong one, unlike on
// export. With a broken envelope the answer is invalidArchive even for a short password, so the
// envelope is judged first.
INSTANTIATE_TEST_SUITE_P(
    Opening, ArchiveImport,
    testing::Values(
        ImportRow{"Authentic", authenticFile, password, std::nullopt},
        ImportRow{"AnotherLayoutAndAnExtraKey",
                  [] {
                      // The label is fixed text and not taken from the file, so neither
                      // indentation nor an unknown member disturbs the tag.
                      QJsonObject object = QJsonDocument::fromJson(authenticFile()).object();
                      object.insert(u"comment"_s, u"moved from the old laptop"_s);
                      return QJsonDocument(object).toJson(QJsonDocument::Indented);
                  },
                  password, std::nullopt},
        ImportRow{"WrongPassword", authenticFile, u"correct horse 电池 stapler"_s, Kind::unlockFailed},
        ImportRow{"ElevenCharacterPassword", authenticFile, u"abcdefghijk"_s, Kind::unlockFailed},
        ImportRow{"PasswordOf1025Bytes", authenticFile, QString(1025, u'a'), Kind::unlockFailed},
        ImportRow{"ShortPasswordOnABrokenEnvelope", withMember(u"version"_s, 2), u"abc"_s, Kind::invalidArchive},
        ImportRow{"OtherLabel", [] { return compact(envelope(sealed(mixedPayload().toJson(), "other"))); }, password,
                  Kind::unlockFailed}),
    RowName());

// Nearly all of these must fail as invalidArchive, before the password matters. The wrapping count
// is 4294967296 + 600000, which would pass as 600000 if cut to 32 bits. A box of 27 bytes cannot
// hold nonce and tag; 28 random bytes can, with no ciphertext, so that row gets as far as
// unlocking. The box limit is 4194304 + 28 = 4194332, and the row over it has 4194333; its Base64
// text is 5592444 characters, still below the file limit of 8388608.
INSTANTIATE_TEST_SUITE_P(
    Envelope, ArchiveImport,
    testing::Values(
        ImportRow{"EmptyFile", [] { return QByteArray(); }, password, Kind::invalidArchive},
        ImportRow{"NotJson", [] { return QByteArray("nuvora"); }, password, Kind::invalidArchive},
        ImportRow{"JsonArray", [] { return QByteArray("[]"); }, password, Kind::invalidArchive},
        ImportRow{"OtherFormat", withMember(u"format"_s, u"nuvora-accounts"_s), password, Kind::invalidArchive},
        ImportRow{"VersionTwo", withMember(u"version"_s, 2), password, Kind::invalidArchive},
        ImportRow{"VersionAsText", withMember(u"version"_s, u"1"_s), password, Kind::invalidArchive},
        ImportRow{"OtherKdf", withMember(u"kdf"_s, u"PBKDF2-HMAC-SHA512"_s), password, Kind::invalidArchive},
        ImportRow{"IterationsPlusOne", withMember(u"iterations"_s, 600001), password, Kind::invalidArchive},
        ImportRow{"IterationsWrappingAt32Bits", withMember(u"iterations"_s, qint64(4295567296)), password,
                  Kind::invalidArchive},
        ImportRow{"IterationsNegative", withMember(u"iterations"_s, -600000), password, Kind::invalidArchive},
        ImportRow{"WithoutFormat", withMember(u"format"_s, removed), password, Kind::invalidArchive},
        ImportRow{"WithoutVersion", withMember(u"version"_s, removed), password, Kind::invalidArchive},
        ImportRow{"WithoutKdf", withMember(u"kdf"_s, removed), password, Kind::invalidArchive},
        ImportRow{"WithoutIterations", withMember(u"iterations"_s, removed), password, Kind::invalidArchive},
        ImportRow{"WithoutSalt", withMember(u"salt"_s, removed), password, Kind::invalidArchive},
        ImportRow{"WithoutSealed", withMember(u"sealed"_s, removed), password, Kind::invalidArchive},
        ImportRow{"SaltOf15Bytes", withMember(u"salt"_s, base64(salt.first(15))), password, Kind::invalidArchive},
        ImportRow{"SaltOf17Bytes", withMember(u"salt"_s, base64(salt + 'x')), password, Kind::invalidArchive},
        ImportRow{"SaltWithoutPadding", withMember(u"salt"_s, base64(salt).chopped(2)), password,
                  Kind::invalidArchive},
        ImportRow{"SaltNotBase64", withMember(u"salt"_s, u"AAECAwQFBgcICQoLDA0ODw*="_s), password,
                  Kind::invalidArchive},
        ImportRow{"SaltAsNumber", withMember(u"salt"_s, 16), password, Kind::invalidArchive},
        ImportRow{"SealedOf27Bytes", withMember(u"sealed"_s, base64(randomBytes(27))), password, Kind::invalidArchive},
        ImportRow{"SealedOf28RandomBytes", withMember(u"sealed"_s, base64(randomBytes(28))), password,
                  Kind::unlockFailed},
        ImportRow{"SealedOneByteOverTheCap", withMember(u"sealed"_s, base64(randomBytes(4194333))), password,
                  Kind::invalidArchive},
        ImportRow{"SealedAtTheCap",
                  [] {
                      QByteArray text = mixedPayload().toJson();
                      // Trailing spaces bring the plaintext to exactly 4 MiB without changing what
                      // it says, so the payload still compares equal.
                      return fileOf(text + QByteArray(4194304 - text.size(), ' '));
                  },
                  password, std::nullopt},
        ImportRow{"FileAtTheCap", paddedTo(8388608), password, std::nullopt},
        ImportRow{"FileOneByteOverTheCap", paddedTo(8388609), password, Kind::invalidArchive}),
    RowName());

// One changed bit in each part. Salt byte 7 gives another key; in the box, offset 3 lies in the
// nonce (0 to 11), 40 in the ciphertext, which starts at 12, and -1 in the tag. The answer is the
// same for all, so it does not tell which part was changed.
INSTANTIATE_TEST_SUITE_P(
    ChangedBits, ArchiveImport,
    testing::Values(ImportRow{"InTheSalt", flippedBit(7, true), password, Kind::unlockFailed},
                    ImportRow{"InTheNonce", flippedBit(3), password, Kind::unlockFailed},
                    ImportRow{"InTheCiphertext", flippedBit(40), password, Kind::unlockFailed},
                    ImportRow{"InTheTag", flippedBit(-1), password, Kind::unlockFailed}),
    RowName());

// These files unlock correctly and fail afterwards. Content that cannot be read as a payload gives
// invalidArchive; a readable payload that breaks the rules for accounts gives invalidAccounts. The
// empty plaintext makes a box of 28 bytes like the random one above, but its tag is right, so the
// error differs.
INSTANTIATE_TEST_SUITE_P(
    AuthenticContent, ArchiveImport,
    testing::Values(
        ImportRow{"EmptyPlaintext", plaintext({}), password, Kind::invalidArchive},
        ImportRow{"PlaintextNotJson", plaintext("accounts"), password, Kind::invalidArchive},
        ImportRow{"EntryWithoutAccount",
                  plaintext(R"({"format":"Nuvora Accounts","version":1,"createdAt":0,"entries":[{}]})"), password,
                  Kind::invalidArchive},
        ImportRow{"AccountWithoutIdentity",
                  [] {
                      // Qt's JSON values are copies, so each level taken out has to be put back:
                      // account into entry, entry into list, list into object. Leaving out one
                      // step would seal an unchanged payload.
                      QJsonObject object = QJsonDocument::fromJson(mixedPayload().toJson()).object();
                      QJsonArray list = object.value("entries"_L1).toArray();
                      QJsonObject entry = list[2].toObject();
                      QJsonObject account = entry.value("account"_L1).toObject();
                      account.remove("identity"_L1);
                      entry.insert("account"_L1, account);
                      list[2] = entry;
                      object.insert("entries"_L1, list);
                      return fileOf(compact(object));
                  },
                  password, Kind::invalidArchive},
        ImportRow{"ThousandAndOneEntries",
                  payloadChanged([](TransferPayload &p) { p.entries = QList<TransferEntry>(1001, p.entries[2]); }),
                  password, Kind::invalidAccounts},
        ImportRow{"CodexSessionWithRefreshToken",
                  payloadChanged([](TransferPayload &p) { p.entries[0].credential->refreshToken = u"r"_s; }), password,
                  Kind::invalidAccounts}),
    RowName());

} // namespace
