// Export and import of a 20-account transfer file against a bare PBKDF2-HMAC-SHA256
// call of the same 600000 rounds, measured in the same run. The key derivation is the
// floor: everything else an export or import does should vanish next to it.

#include "core/AccountArchive.h"
#include "core/Crypto.h"

#include "nuvora/BuildConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "support/MedianRatios.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

const QString password = u"correct horse 电池 staple"_s;

QString madeUpToken(const QString &accountId, int n)
{
    const QJsonObject claims{
        {u"exp"_s, 1900000000 + n},
        {u"iat"_s, 1700000000},
        {u"sub"_s, u"user-%1"_s.arg(n)},
        {QString::fromLatin1(build::openaiAuthClaim.data(), qsizetype(build::openaiAuthClaim.size())),
         QJsonObject{{u"chatgpt_account_id"_s, accountId}, {u"chatgpt_plan_type"_s, u"plus"_s}}},
        {u"padding"_s, QString(900, u'x')}};
    const auto url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1("eyJhbGciOiJSUzI1NiJ9." + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(url)
                               + "." + QByteArray(342, 's'));
}

// Ten Codex and ten Claude accounts with sessions and two-window snapshots.
TransferPayload twentyAccounts()
{
    const Timestamp now{760000000};
    QList<TransferEntry> entries;
    for (int n = 0; n < 20; ++n) {
        const bool codex = n % 2 == 0;
        const QString organization = u"0C5E1A2B-0000-4000-8000-%1"_s.arg(n, 12, 10, QChar(u'0'));
        Account account{.id = QUuid::createUuid(),
                        .provider = codex ? Provider::codex : Provider::claude,
                        .identity = codex ? u"acct-%1"_s.arg(n) : u"user-%1:"_s.arg(n) + organization,
                        .email = u"person%1@example.com"_s.arg(n),
                        .nickname = u"账号 %1"_s.arg(n),
                        .source = u"迁移导入"_s};
        account.snapshot = UsageSnapshot{.windows = {{u"primary_window"_s, u"5 小时"_s, 12.5 + n, now + 3600},
                                                     {u"secondary_window"_s, u"7 天"_s, 40.25, now + 86400}},
                                         .plan = u"plus"_s,
                                         .fetchedAt = now};
        Credential credential;
        if (codex) {
            credential.accessToken = madeUpToken(account.identity, n);
            credential.accountID = account.identity;
            credential.transferReadOnly = true;
            credential.expiresAt = now + 7200;
        } else {
            credential.sessionCookie = u"sk-ant-sid01-"_s + QString(120, u'c');
            credential.organizationID = organization;
        }
        entries.append({account, credential});
    }
    return TransferPayload::make(entries, now);
}

void pbkdf2Reference(benchmark::State &state)
{
    const QByteArray passwordBytes = password.toUtf8();
    const QByteArray salt = *Crypto::randomBytes(AccountArchive::saltBytes);
    unsigned char key[32];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(passwordBytes.constData(), int(passwordBytes.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          int(AccountArchive::rounds), EVP_sha256(), int(sizeof key), key);
        benchmark::DoNotOptimize(key);
    }
}

void encrypt(benchmark::State &state)
{
    const TransferPayload payload = twentyAccounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(AccountArchive::encrypt(payload, password));
}

void decrypt(benchmark::State &state)
{
    const QByteArray file = AccountArchive::encrypt(twentyAccounts(), password);
    for (auto _ : state)
        benchmark::DoNotOptimize(AccountArchive::decrypt(file, password));
}

// Short repetitions, shuffled across the three benchmarks (see main), so that a change
// of clock speed or machine load meets all three alike.
constexpr int repetitions = 12;
constexpr int iterations = 2;
BENCHMARK(pbkdf2Reference)->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repetitions);
BENCHMARK(encrypt)->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repetitions);
BENCHMARK(decrypt)->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repetitions);

} // namespace

int main(int argc, char **argv)
{
    return nuvora::bench::runAndPrintRatios(argc, argv, nuvora::bench::Clock::cpu, "pbkdf2Reference",
                                            {"encrypt", "decrypt"}, "bare PBKDF2", 1.05);
}
