// Whoever owns the Secret Service's name answers the client's calls; answers of the
// wrong shape must fail as a keyring out of reach, never read as success or as a
// missing item, and never crash.
#include "core/Json.h"
#include "core/NuvoraError.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/CaseName.h"
#include "support/FakeSecretService.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <functional>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

namespace types = SecretServiceTypes;

const QString unreachable = u"无法访问系统密钥环，稍后自动重试。"_s;
const QString notSaved = u"无法安全保存登录状态，请检查系统密钥环。"_s;
const QUuid accountId("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
// The first item the fake makes.
const QDBusObjectPath firstItem(u"/org/freedesktop/secrets/collection/login/1"_s);
const QDBusObjectPath noObject(u"/"_s);

using StringsByPath = QMap<QDBusObjectPath, QString>;

QVariant value(const auto &typed) { return QVariant::fromValue(typed); }
QVariant paths(const QList<QDBusObjectPath> &list) { return value(list); }
QVariant wrapped(const QVariant &inner) { return value(QDBusVariant(inner)); }

Credential credential(const QString &token)
{
    return Credential{.accessToken = token, .accountID = u"acct"_s};
}

// How the service stands when the malformed answer comes.
enum class Setup {
    stored,  // the account's item is there and unlocked
    missing, // no item
    locked,  // the item is there behind the unlock prompt
};

struct MalformedReply {
    std::string name;
    QString method;
    std::function<QVariantList()> arguments;
    Setup setup;
};

std::ostream &operator<<(std::ostream &out, const MalformedReply &reply) { return out << reply.name; }

// Wrong types, short tuples and paths to nothing, for each call the client reads.
const MalformedReply malformedReplies[] = {
    {"GetSecretsStringsByItem", u"GetSecrets"_s, [] { return QVariantList{value(StringsByPath{{firstItem, u"x"_s}})}; },
     Setup::stored},
    {"GetSecretsLoneString", u"GetSecrets"_s, [] { return QVariantList{u"x"_s}; }, Setup::stored},
    {"GetSecretsForAnotherItem", u"GetSecrets"_s,
     [] {
         const types::SecretsByItem other{{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login/9"_s),
                                           types::Secret{QDBusObjectPath(u"/org/freedesktop/secrets/session/2"_s),
                                                         {}, credential(u"t"_s).write(), u"text/plain"_s}}};
         return QVariantList{value(other)};
     },
     Setup::stored},
    {"GetSecretsOfAnotherSession", u"GetSecrets"_s,
     [] {
         const types::SecretsByItem other{{firstItem, types::Secret{QDBusObjectPath(u"/org/freedesktop/secrets/session/9"_s),
                                                                    {}, credential(u"t"_s).write(), u"text/plain"_s}}};
         return QVariantList{value(other)};
     },
     Setup::stored},
    {"SearchItemsStringLists", u"SearchItems"_s, [] { return QVariantList{QStringList(), QStringList()}; },
     Setup::stored},
    // A collection's search answers one list; two are the service-wide search's shape.
    {"SearchItemsTwoLists", u"SearchItems"_s, [] { return QVariantList{paths({firstItem}), paths({})}; },
     Setup::stored},
    {"SearchItemsNoObject", u"SearchItems"_s, [] { return QVariantList{paths({noObject})}; }, Setup::stored},
    {"SearchItemsOfALockedCollectionTwoLists", u"SearchItems"_s,
     [] { return QVariantList{paths({}), paths({firstItem})}; }, Setup::locked},
    {"PropertyNotAVariant", u"Get"_s, [] { return QVariantList{u"x"_s}; }, Setup::stored},
    {"SearchItemsEmptyOfTheWrongType", u"SearchItems"_s, [] { return QVariantList{QStringList(), QStringList()}; },
     Setup::missing},
    {"CreateItemLoneString", u"CreateItem"_s, [] { return QVariantList{u"/"_s}; }, Setup::missing},
    {"CreateItemItemOnly", u"CreateItem"_s, [] { return QVariantList{value(firstItem)}; }, Setup::missing},
    {"CreateItemNoItemNoPrompt", u"CreateItem"_s, [] { return QVariantList{value(noObject), value(noObject)}; },
     Setup::missing},
    {"CreateItemPromptAsString", u"CreateItem"_s, [] { return QVariantList{value(firstItem), u"/"_s}; },
     Setup::missing},
    {"UnlockListOnly", u"Unlock"_s, [] { return QVariantList{paths({})}; }, Setup::locked},
    {"UnlockPromptAsString", u"Unlock"_s, [] { return QVariantList{paths({}), u"/"_s}; }, Setup::locked},
    {"UnlockNothingUnlockedNoPrompt", u"Unlock"_s, [] { return QVariantList{paths({}), value(noObject)}; },
     Setup::locked},
    {"PromptAnswersAValue", u"Prompt"_s, [] { return QVariantList{u"done"_s}; }, Setup::locked},
    {"CompletedWithoutResult", u"Completed"_s, [] { return QVariantList{false}; }, Setup::locked},
    {"CompletedAsStrings", u"Completed"_s, [] { return QVariantList{u"false"_s, wrapped(u"x"_s)}; }, Setup::locked},
    {"CompletedWithNothing", u"Completed"_s, [] { return QVariantList{}; }, Setup::locked},
};

class SecretServiceReplies : public ::testing::TestWithParam<MalformedReply> {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<StringsByPath>();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(service.isRunning());
    }

    PrivateBus bus;
    FakeSecretService service{bus};
};

TEST_P(SecretServiceReplies, AReplyOfTheWrongShapeIsAKeyringFailure)
{
    const MalformedReply &reply = GetParam();
    const QString account = json::uuidText(accountId);
    if (reply.setup != Setup::missing)
        service.setItem(account, credential(u"stored"_s).write());
    service.setLocked(reply.setup == Setup::locked);
    service.setReply(reply.method, reply.arguments());
    // A Completed signal of the wrong shape must end the prompt at once; the patience
    // only keeps a regression from hanging the test.
    SecretServiceBackend backend(bus.connect(), {.unansweredPrompt = 30s});
    const Vault vault(backend);

    // A new item is saved where the creation answers wrongly; everything else loads.
    QString outcome = u"done"_s;
    if (reply.method == u"CreateItem"_s) {
        const AsyncResult<bool> saved = runTask(vault.save(credential(u"new"_s), accountId));
        if (const auto error = saved.errorAs<NuvoraError>())
            outcome = error->errorDescription();
        EXPECT_EQ(outcome, notSaved);
    } else {
        const AsyncResult<Credential> loaded = runTask(vault.load(accountId));
        if (const auto error = loaded.errorAs<NuvoraError>())
            outcome = error->errorDescription();
        EXPECT_EQ(outcome, unreachable);
    }
    EXPECT_GE(service.calls(reply.method == u"Completed"_s ? u"Prompt"_s : reply.method), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SecretServiceReplies, ::testing::ValuesIn(malformedReplies), CaseName());

} // namespace
