#pragma once

#include "core/UuidGenerator.h"
#include "login/BrowserOpener.h"
#include "login/LoginFlow.h"
#include "login/PKCE.h"
#include "services/CancelToken.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace nuvora {

class ProviderService;

// What a sign-in may be given instead of the real ports, wait and sources.
struct CodexLoginOptions {
    quint16 port = 1455;
    // Used when the first port cannot be listened on.
    quint16 fallbackPort = 1457;
    std::chrono::milliseconds timeout = std::chrono::seconds(240);
    PKCE::RandomSource random = PKCE::secureRandom;
    UuidGenerator newId = randomUuid;
};

// One Codex sign-in: OAuth authorization code with PKCE, the sign-in page shown in
// the user's browser, the redirect answered by an HTTP/1.1 listener on the loopback
// address, the code exchanged through the provider service. Delivers exactly one
// result; the user refusing on the provider's page ends it at once. Used for one
// sign-in only; everything runs on the main thread.
class CodexLogin final : public LoginFlow {
    Q_OBJECT
public:
    CodexLogin(ProviderService &provider, BrowserOpener &browser, CodexLoginOptions options = {},
               QObject *parent = nullptr);
    ~CodexLogin() override;

    void start(Completion completion) override;
    void finish(LoginResult result) override;
    void cancelExchange() override;

    // The redirect names the loopback host by name although the listener binds the
    // numeric address; the page and the code exchange must send the same text.
    static QString redirectUri(quint16 port);
    static QUrl authorizationUrl(quint16 port, const QString &state, const QString &challenge);

private:
    enum class ListenerState { ready, failed };

    void startListener(quint16 port);
    void listenerChanged(ListenerState state);
    void acceptConnections(QTcpServer *listener);
    void openBrowser();
    void receive(QTcpSocket *connection, const QByteArray &bytes);
    void respond(QTcpSocket *connection, const char *status, const QString &body);
    void startExchange(const QString &code);
    void dropWaitingConnection(QTcpSocket *connection);

    ProviderService &m_provider;
    BrowserOpener &m_browser;
    CodexLoginOptions m_options;

    QTcpServer *m_listener = nullptr;
    bool m_browserOpened = false;
    QTimer m_timeout;
    Completion m_result; // present exactly while the sign-in runs
    QString m_state;
    QString m_verifier;
    // The one callback has come: a code, or the user's refusal.
    bool m_receivedCode = false;
    quint16 m_port;
    std::optional<CancelToken> m_exchange;
    // Connections still waiting for their one read; closed when the sign-in ends.
    QList<QTcpSocket *> m_waiting;
};

} // namespace nuvora
