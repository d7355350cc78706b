/*
 * Assembles a two-entry transfer payload in memory from one account meant to be recognised and one
 * meant to be new; only the second entry carries a credential.
 */
#include "settings/DemoTransferPayload.h"

namespace nuvora::DemoTransferPayload {

using namespace Qt::StringLiterals;

TransferPayload make(const QList<Account> &accounts, Timestamp now, const UuidGenerator &newId)
{
    // With an empty list newId is drawn twice, here first and then for the newcomer; otherwise
    // only once, so a generator with a fixed sequence gives the newcomer its first id.
    const Account existing = !accounts.isEmpty() ? accounts.first()
                                                  : Account{.id = newId(),
                                                            .provider = Provider::codex,
                                                            .identity = QString::fromLatin1(existingIdentity),
                                                            .email = u"qa-existing@example.test"_s,
                                                            .source = u"独立登录"_s};
    const Account newcomer{.id = newId(),
                           .provider = Provider::codex,
                           .identity = QString::fromLatin1(newIdentity),
                           .email = u"qa-new@example.test"_s,
                           .nickname = u"新电脑追加的账号"_s,
                           .source = u"独立登录"_s};
    // A placeholder that is no token: the preview never signs in with it.
    const Credential placeholder{.accessToken = u"qa-preview"_s, .accountID = QString::fromLatin1(newIdentity)};
    // The placeholder's account ID repeats the newcomer's identity, so account and credential
    // agree.
    return TransferPayload::make(
        {TransferEntry::portable(existing, std::nullopt), TransferEntry::portable(newcomer, placeholder)}, now);
}

} // namespace nuvora::DemoTransferPayload
