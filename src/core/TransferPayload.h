#pragma once

#include "core/Account.h"
#include "core/Credential.h"

#include <QList>

#include <optional>

namespace nuvora {

// One account of a transfer payload, with its session when it has one to give.
struct TransferEntry {
    Account account;
    std::optional<Credential> credential;

    // The export form of one account.
    static TransferEntry portable(const Account &account, const std::optional<Credential> &credential);

    static TransferEntry fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The decrypted content of a transfer file.
struct TransferPayload {
    static constexpr qint64 currentVersion = 1;
    static QString tag(); // "Nuvora Accounts"

    QString format = tag();
    qint64 version = currentVersion;
    Timestamp createdAt{};
    QList<TransferEntry> entries;

    // A payload made now with the given entries; it does not validate.
    static TransferPayload make(QList<TransferEntry> entries, Timestamp now);

    static TransferPayload fromJson(const QByteArray &bytes);
    QByteArray toJson() const;
};

} // namespace nuvora
