#pragma once

#include "core/Provider.h"
#include "core/UsageSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

namespace nuvora {

// One watched account. It holds no secret: its credential lives in the vault under
// `id`, which never changes while the account exists.
struct Account {
    QUuid id{};
    Provider provider = Provider::codex;
    QString identity{}; // the provider's stable key of the remote account
    QString email{};
    QString nickname{};
    QString source{}; // how the account was added, shown to the user
    std::optional<UsageSnapshot> snapshot{};
    std::optional<QString> error{};
    bool authExpired = false;
    std::optional<Timestamp> nextAttemptAt{};
    qint64 failureCount = 0;

    // The nickname, or the e-mail address when the nickname is empty.
    QString displayName() const { return nickname.isEmpty() ? email : nickname; }

    bool operator==(const Account &other) const;

    static Account fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // Whole account files: one bad element fails the whole list.
    static QList<Account> readList(const QByteArray &bytes);
    static QByteArray writeList(const QList<Account> &accounts);
};

} // namespace nuvora
