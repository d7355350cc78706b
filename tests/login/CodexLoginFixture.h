#pragma once

#include "CancellableProvider.h"
#include "core/NuvoraError.h"
#include "login/BrowserOpener.h"
#include "login/CodexLogin.h"

#include <QJsonObject>
#include <QList>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace nuvora::test {

// Records the pages a sign-in shows instead of showing them.
class RecordingBrowser final : public BrowserOpener {
public:
    QList<QUrl> opened;
    bool shows = true;

    bool open(const QUrl &url) override
    {
        opened.append(url);
        return shows;
    }
};

// What a loopback client saw of one request.
struct Answer {
    bool connected = false;
    QByteArray bytes;
    bool closed = false; // the server ended the connection
};

// Sends the bytes to 127.0.0.1:port over a real socket and reads until the server
// closes the connection; with `hangUp` the client closes its side after sending.
Answer sendRequest(quint16 port, const QByteArray &request, bool hangUp = false);
// Connections that connect and then say nothing.
std::vector<std::unique_ptr<QTcpSocket>> openSilentConnections(quint16 port, int count);

// The three answers of the callback listener, byte for byte.
extern const QByteArray successAnswer;
extern const QByteArray badRequestAnswer;
extern const QByteArray notFoundAnswer;

// A JWT whose payload holds the claims (header and signature are not read).
QString jwt(const QJsonObject &claims);
// A credential as the token endpoint might give it for account "acct-1".
Credential issuedCredential();

// The text of a NuvoraError::message failure; empty for anything else.
QString messageOf(const LoginResult &result);
std::optional<NuvoraError::Kind> errorKindOf(const LoginResult &result);

// One sign-in against the fake provider and the recording browser, owned the way
// the store owns it. With `dropOnResult` the owner deletes the sign-in inside its
// completion, while the sign-in is still on the stack.
class CodexLoginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void startLogin(CodexLoginOptions options = {});
    // True once the sign-in page was shown; false when the sign-in ended first.
    bool waitForBrowser();
    bool waitForResults(qsizetype count = 1);
    // Runs the event loop a little, so that anything still queued gets its turn.
    static void settle();

    QUrlQuery page() const;
    QString state() const;
    quint16 redirectPort() const;
    // A callback request line with headers as a browser would send it.
    QByteArray callback(const QString &query) const;

    CancellableProvider provider;
    RecordingBrowser browser;
    std::unique_ptr<CodexLogin> login;
    QList<LoginResult> results;
    bool dropOnResult = false;
};

} // namespace nuvora::test
