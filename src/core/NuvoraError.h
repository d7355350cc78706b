#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <exception>

namespace nuvora {

// The failure of a provider request, of reading a provider's answer or a sign-in
// callback, of a sign-in, or of a refresh's own checks. Each case has a fixed
// Chinese user message; callers act on the kind.
class NuvoraError : public std::exception {
public:
    enum class Kind { rateLimited, http, message, invalidData, loginRequired, wrongAccount };

    static NuvoraError rateLimited(Timestamp until) { return {Kind::rateLimited, until, 0, {}}; }
    static NuvoraError http(qint64 status) { return {Kind::http, {}, status, {}}; }
    static NuvoraError message(QString text) { return {Kind::message, {}, 0, std::move(text)}; }
    static NuvoraError invalidData() { return {Kind::invalidData, {}, 0, {}}; }
    static NuvoraError loginRequired() { return {Kind::loginRequired, {}, 0, {}}; }
    static NuvoraError wrongAccount() { return {Kind::wrongAccount, {}, 0, {}}; }

    Kind kind() const { return m_kind; }
    // The earliest next attempt of a rateLimited error.
    Timestamp retryAt() const { return m_retryAt; }
    // The HTTP status of an http error.
    qint64 status() const { return m_status; }
    // The carried text of a message error.
    const QString &text() const { return m_text; }

    QString errorDescription() const;
    // Never user content: user texts come from errorDescription().
    const char *what() const noexcept override { return "NuvoraError"; }

private:
    NuvoraError(Kind kind, Timestamp retryAt, qint64 status, QString text)
        : m_kind(kind), m_retryAt(retryAt), m_status(status), m_text(std::move(text))
    {
    }

    Kind m_kind;
    Timestamp m_retryAt;
    qint64 m_status;
    QString m_text;
};

} // namespace nuvora
