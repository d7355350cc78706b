#include "login/CodexLogin.h"

#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "services/Cancelled.h"
#include "services/ProviderService.h"

#include <nuvora/BuildConfig.h>

#include <QHostAddress>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

// One read per connection, never more: a callback request fits easily.
constexpr qint64 maxRequestBytes = 16384;
// A flood of silent local connections must not use up the process's descriptors;
// the oldest waiting one gives way to a new one.
constexpr qsizetype maxWaitingConnections = 64;

const auto callbackPath = u"/auth/callback"_s;

const auto notFoundBody = u"Not found"_s;
const auto badRequestBody = u"Invalid authorization callback. Please retry in Nuvora."_s;
const auto successBody =
    u"<!doctype html><meta charset=utf-8><title>Nuvora</title><body style='font:18px system-ui;"
    "padding:64px;background:#f5f7f6;color:#172824'><h1>Nuvora</h1><p>已收到授权，请返回 Nuvora 查看结果。"
    "</p><p>可以关闭此页面。</p></body>"_s;

// The request target of a GET request for the callback path, read from the request
// line only; std::nullopt for anything else.
std::optional<QString> callbackTarget(const QString &request)
{
    const qsizetype end = request.indexOf(u"\r\n"_s);
    const QString line = end < 0 ? request : request.left(end);
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 3 || pieces[0] != u"GET"_s)
        return std::nullopt;
    const QUrl url(u"http://localhost"_s + pieces[1], QUrl::StrictMode);
    if (!url.isValid() || url.path(QUrl::FullyDecoded) != callbackPath)
        return std::nullopt;
    return pieces[1];
}

// Runs the code exchange. The sign-in may be gone when the request returns (its
// owner dropped it); the result is then dropped.
QCoro::Task<> exchangeCode(QPointer<CodexLogin> login, ProviderService &provider, TokenForm form,
                           CancelToken cancel, UuidGenerator newId)
{
    LoginResult result;
    try {
        Credential credential = co_await provider.token(std::move(form), std::nullopt, cancel);
        if (cancel.isCancelled())
            throw Cancelled();
        if (!credential.accountID || credential.accountID->isEmpty())
            throw NuvoraError::invalidData();
        const QJsonObject claims = UsageParser::jwt(credential.idToken.value_or(credential.accessToken));
        const QJsonValue email = claims.value(u"email"_s);

        Account account;
        account.id = newId();
        account.provider = Provider::codex;
        account.identity = *credential.accountID;
        account.email = email.isString() ? email.toString() : u"Codex 账号"_s;
        account.source = u"独立登录"_s;
        result = ConnectedAccount{std::move(account), std::move(credential)};
    } catch (...) {
        result = std::current_exception();
    }
    // Handed over on a later turn of the event loop: a cancelled request may return
    // from inside the owner's cancel, whose own finish must come first.
    if (login) {
        QMetaObject::invokeMethod(
            login.data(), [login, result] { login->finish(result); }, Qt::QueuedConnection);
    }
}

} // namespace

CodexLogin::CodexLogin(ProviderService &provider, BrowserOpener &browser, CodexLoginOptions options,
                       QObject *parent)
    : LoginFlow(parent), m_provider(provider), m_browser(browser), m_options(std::move(options)),
      m_port(m_options.port)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { finish(failure(u"登录等待已超时，请重新开始。"_s)); });
}

CodexLogin::~CodexLogin() = default;

QString CodexLogin::redirectUri(quint16 port)
{
    return u"http://localhost:%1%2"_s.arg(port).arg(callbackPath);
}

QUrl CodexLogin::authorizationUrl(quint16 port, const QString &state, const QString &challenge)
{
    QUrlQuery query;
    query.setQueryItems({
        {u"response_type"_s, u"code"_s},
        {u"client_id"_s, build::text(build::oauthClientId)},
        {u"redirect_uri"_s, redirectUri(port)},
        {u"scope"_s, u"openid profile email offline_access"_s},
        {u"state"_s, state},
        {u"code_challenge"_s, challenge},
        {u"code_challenge_method"_s, u"S256"_s},
        {u"id_token_add_organizations"_s, u"true"_s},
        {u"codex_cli_simplified_flow"_s, u"true"_s},
        {u"originator"_s, u"codex_cli_rs"_s},
        {u"prompt"_s, u"login"_s},
    });
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(build::text(build::openaiAuthHost));
    url.setPath(u"/oauth/authorize"_s);
    url.setQuery(query);
    return url;
}

void CodexLogin::start(Completion completion)
{
    m_result = std::move(completion);
    try {
        m_state = PKCE::random(m_options.random);
        m_verifier = PKCE::random(m_options.random);
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    startListener(m_options.port);
    m_timeout.start(m_options.timeout);
}

void CodexLogin::startListener(quint16 port)
{
    m_port = port;
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
    }
    auto *listener = new QTcpServer(this);
    m_listener = listener;
    connect(listener, &QTcpServer::newConnection, this, [this, listener] { acceptConnections(listener); });
    // A listen() that fails at once is the listener's failed state: it is handled
    // like every state change, on a later turn of the event loop.
    const bool listening = listener->listen(QHostAddress(QHostAddress::LocalHost), port);
    const ListenerState state = listening ? ListenerState::ready : ListenerState::failed;
    QMetaObject::invokeMethod(this, [this, state] { listenerChanged(state); }, Qt::QueuedConnection);
}

void CodexLogin::listenerChanged(ListenerState state)
{
    if (!m_result)
        return;
    if (state == ListenerState::ready) {
        openBrowser();
    } else if (m_port == m_options.port) {
        startListener(m_options.fallbackPort);
    } else {
        finish(failure(u"登录端口正在使用。请完成其他登录后重试。"_s));
    }
}

void CodexLogin::openBrowser()
{
    if (m_browserOpened)
        return;
    const QUrl url = authorizationUrl(m_port, m_state, PKCE::challenge(m_verifier));
    m_browserOpened = true;
    if (!m_browser.open(url))
        finish(failure(u"无法打开系统登录窗口，请重试。"_s));
}

void CodexLogin::acceptConnections(QTcpServer *listener)
{
    while (QTcpSocket *connection = listener->nextPendingConnection()) {
        // Owned by the sign-in, not the listener: an answer under way outlives the
        // listener, which closes when the sign-in ends.
        connection->setParent(this);
        connection->setReadBufferSize(maxRequestBytes);
        if (m_waiting.size() >= maxWaitingConnections)
            dropWaitingConnection(m_waiting.first());
        m_waiting.append(connection);
        connect(connection, &QTcpSocket::readyRead, this, [this, connection] {
            if (m_waiting.removeOne(connection))
                receive(connection, connection->read(maxRequestBytes));
        });
        // Closed or failed before sending anything: nothing to answer.
        connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
            m_waiting.removeOne(connection);
            connection->deleteLater();
        });
        connect(connection, &QTcpSocket::errorOccurred, this, [this, connection] {
            if (m_waiting.contains(connection))
                dropWaitingConnection(connection);
        });
    }
}

void CodexLogin::dropWaitingConnection(QTcpSocket *connection)
{
    m_waiting.removeOne(connection);
    connection->abort();
    connection->deleteLater();
}

void CodexLogin::receive(QTcpSocket *connection, const QByteArray &bytes)
{
    // A leading byte-order mark is kept, so that it is not mistaken for nothing; the
    // decoder is stateless so that a read ending inside a character counts as bad UTF-8.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString request = decoder.decode(bytes);
    if (bytes.isEmpty() || decoder.hasError()) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    const std::optional<QString> target = callbackTarget(request);
    if (!target || m_receivedCode) {
        respond(connection, "404 Not Found", notFoundBody);
        return;
    }
    QString code;
    try {
        code = UsageParser::callbackCode(*target, m_state);
    } catch (const std::exception &) {
        respond(connection, "400 Bad Request", badRequestBody);
        // The user turned the request down on the provider's page. The browser never
        // says that it was closed, so nothing else would end the sign-in before the
        // time-out; later callbacks count as repeats. Ended from the event loop: the
        // owner may delete the sign-in, and with it this connection, mid-signal.
        if (UsageParser::callbackRefused(*target, m_state)) {
            m_receivedCode = true;
            QMetaObject::invokeMethod(
                this, [this] { finish(failure(u"登录已取消，可以随时重新添加。"_s)); }, Qt::QueuedConnection);
        }
        return;
    }
    m_receivedCode = true;
    respond(connection, "200 OK", successBody);
    startExchange(code);
}

void CodexLogin::respond(QTcpSocket *connection, const char *status, const QString &body)
{
    const QByteArray content = body.toUtf8();
    const QByteArray message = "HTTP/1.1 " + QByteArray(status) +
                               "\r\n"
                               "Content-Type: text/html; charset=utf-8\r\n"
                               "Content-Length: " +
                               QByteArray::number(content.size()) +
                               "\r\n"
                               "Cache-Control: no-store\r\n"
                               "Connection: close\r\n"
                               "\r\n" +
                               content;
    connection->write(message);
    connection->flush();
    // Closes once the answer is written; `disconnected` then deletes the connection.
    connection->disconnectFromHost();
}

void CodexLogin::startExchange(const QString &code)
{
    const CancelToken cancel;
    m_exchange = cancel;
    TokenForm form{
        {u"grant_type"_s, u"authorization_code"_s},
        {u"client_id"_s, build::text(build::oauthClientId)},
        {u"code"_s, code},
        {u"code_verifier"_s, m_verifier},
        {u"redirect_uri"_s, redirectUri(m_port)},
    };
    // Started from the event loop, not from inside the connection's signal: the
    // result may end the sign-in, and its owner may then delete it.
    QMetaObject::invokeMethod(
        this,
        [this, form = std::move(form), cancel] {
            exchangeCode(this, m_provider, form, cancel, m_options.newId);
        },
        Qt::QueuedConnection);
}

void CodexLogin::cancelExchange()
{
    if (m_exchange)
        m_exchange->cancel();
}

void CodexLogin::finish(LoginResult result)
{
    if (!m_result)
        return;
    const Completion completion = std::exchange(m_result, nullptr);
    m_timeout.stop();
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    m_browserOpened = false;
    while (!m_waiting.isEmpty())
        dropWaitingConnection(m_waiting.first());
    // Last: the owner may delete this sign-in from inside its completion.
    completion(std::move(result));
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_CodexLogin.cpp"
