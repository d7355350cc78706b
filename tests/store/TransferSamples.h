#pragma once

#include "StoreFixture.h"

#include "core/AccountArchive.h"
#include "core/TransferError.h"
#include "services/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>
#include <string>
#include <vector>

namespace nuvora::test {

// The transfer password of the sample files.
inline const QString transferPassword = QStringLiteral("correct horse battery");

// An unsigned, made-up access token that expires at `exp` (seconds since 1970).
inline QString madeUpToken(double exp, const QString &subject)
{
    const QJsonObject claims{{QStringLiteral("exp"), exp}, {QStringLiteral("sub"), subject}};
    return QStringLiteral("eyJhbGciOiJub25lIn0.")
           + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + QStringLiteral(".c2ln");
}

// A Codex session of `identity`, valid until 2030.
inline Credential codexSession(const QString &identity)
{
    return Credential{.accessToken = madeUpToken(1900000000, identity),
                      .refreshToken = QStringLiteral("refresh-") + identity,
                      .accountID = identity};
}

// A transfer file holding sample account 3 with its session, sealed with
// transferPassword once for all tests.
inline const QByteArray &sealedAccountThree()
{
    static const QByteArray sealed = AccountArchive::encrypt(
        TransferPayload::make({TransferEntry::portable(StoreFixture::account(3),
                                                       codexSession(StoreFixture::account(3).identity))},
                              SystemClock().now()),
        transferPassword);
    return sealed;
}

// An export refused before any work: what was typed, whether the transfer flag was
// set, and the reason shown.
struct ExportRefusalCase {
    std::string name;
    QString password;
    QString confirmation;
    bool flagSet;
    QString error;
};
inline void PrintTo(const ExportRefusalCase &c, std::ostream *out) { *out << c.name; }

inline std::vector<ExportRefusalCase> exportRefusals()
{
    const QString password = transferPassword;
    return {
        {"Mismatch", password, password + QStringLiteral("!"), true, QStringLiteral("两次密码不一致。")},
        // 342 characters of three UTF-8 bytes each: twelve characters and more, but
        // over 1024 bytes. The button lets it through; the check does not.
        {"OverLongPassword", QStringLiteral("密").repeated(342), QStringLiteral("密").repeated(342), true,
         TransferError(TransferError::Kind::password).errorDescription()},
        {"NoTransferMarked", password, password, false, TransferError(TransferError::Kind::busy).errorDescription()},
    };
}

// An export of accounts 1, 3 and 5 that is written: whether account 5 travels without
// a session, whether an older file is replaced, and the message it leaves.
struct ExportWriteCase {
    std::string name;
    bool oneWithoutSession;
    bool fileThere;
    QString message;
};
inline void PrintTo(const ExportWriteCase &c, std::ostream *out) { *out << c.name; }

inline std::vector<ExportWriteCase> exportWrites()
{
    return {
        {"OneWithoutSession", true, false,
         QStringLiteral("已加密导出 3 个账号，本机账号保持不变。其中 1 个没有可用会话，导入后需重新登录。")},
        {"EverySessionOverAnOlderFile", false, true, QStringLiteral("已加密导出 3 个账号，本机账号保持不变。")},
    };
}

} // namespace nuvora::test
