#pragma once

#include <QString>

#include <exception>

namespace nuvora {

// Failures of exporting and importing accounts, each with a fixed user message.
class TransferError : public std::exception {
public:
    enum class Kind { password, unreadable, invalidArchive, unlockFailed, invalidAccounts, saveFailed, changed, busy };

    explicit TransferError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString errorDescription() const;
    const char *what() const noexcept override { return "TransferError"; }

    bool operator==(const TransferError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace nuvora
