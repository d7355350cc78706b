/*
 * Gives the sign-in tests a raw TCP client, token samples, the expected answers and a fixture that
 * runs one CodexLogin at a time. startLogin collects the results, and the page recorded by the
 * fake browser is the source from which state, redirectPort and callback derive what a request
 * needs. These helpers therefore give useful values only after waitForBrowser has returned true.
 * The waits run the event loop, which lets client and listener share one thread.
 */
#include "CodexLoginFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

constexpr int patience = 10000; // ms: a guard against hanging, never a measurement

// The length counts the bytes of the body, so "Not found" gives 9.
QByteArray answer(const QByteArray &status, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// Written out in full, so that the length is checked as a fixed number. The 246 counts UTF-8
// bytes, in which each Chinese character or punctuation mark of the page takes three.
const QByteArray successAnswer =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Length: 246\r\n"
    "Cache-Control: no-store\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<!doctype html><meta charset=utf-8><title>Nuvora</title><body style='font:18px system-ui;"
    "padding:64px;background:#f5f7f6;color:#172824'><h1>Nuvora</h1><p>已收到授权，请返回 Nuvora 查看结果。</p>"
    "<p>可以关闭此页面。</p></body>";
const QByteArray badRequestAnswer = answer("400 Bad Request", "Invalid authorization callback. Please retry in Nuvora.");
const QByteArray notFoundAnswer = answer("404 Not Found", "Not found");

Answer sendRequest(quint16 port, const QByteArray &request, bool hangUp)
{
    Answer result;
    QTcpSocket client;
    // Bytes are gathered while the waits below run, so an answer that arrives early is kept.
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { result.bytes += client.readAll(); });
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    (void)QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState ||
                                 client.state() == QAbstractSocket::UnconnectedState; },
                    patience);
    // The wait ends on either outcome, so a refused port is reported at once and not after the
    // full ten seconds.
    result.connected = client.state() == QAbstractSocket::ConnectedState;
    if (!result.connected)
        return result;
    client.write(request);
    if (hangUp)
        client.disconnectFromHost();
    // Without hangUp the client never closes, so true means that the listener did. With hangUp the
    // client's own disconnect can lead here too.
    result.closed = QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, patience);
    // Takes whatever the last readyRead left in the buffer.
    result.bytes += client.readAll();
    return result;
}

std::vector<std::unique_ptr<QTcpSocket>> openSilentConnections(quint16 port, int count)
{
    // In small waves, so that the kernel's accept queue never overflows: a handshake
    // it drops would leave the client believing it is connected.
    constexpr int wave = 16;
    std::vector<std::unique_ptr<QTcpSocket>> connections;
    // A count of 150 makes nine full waves of 16 and a last one of 6.
    while (int(connections.size()) < count) {
        for (int i = 0; i < wave && int(connections.size()) < count; ++i) {
            connections.push_back(std::make_unique<QTcpSocket>());
            connections.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        }
        (void)QTest::qWaitFor([&] {
            // Leaves the wait once no socket is still connecting; a failed one counts as done too.
            return std::all_of(connections.begin(), connections.end(), [](const auto &c) {
                return c->state() != QAbstractSocket::HostLookupState &&
                       c->state() != QAbstractSocket::ConnectingState;
            });
        }, patience);
        QCoreApplication::processEvents(); // the listener accepts the wave
    }
    return connections;
}

QString jwt(const QJsonObject &claims)
{
    // Only this middle part depends on the claims; the first and last parts are fixed text. JWT
    // parts use the URL alphabet of Base64 without padding, hence the two options.
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact);
    return u"eyJhbGciOiJub25lIn0."_s +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           u".c2ln"_s;
}

Credential issuedCredential()
{
    Credential credential;
    // Holds another address than the ID token below, so a test can tell which of the two tokens an
    // e-mail was read from.
    credential.accessToken = jwt({{u"email"_s, u"access@example.com"_s}});
    credential.refreshToken = u"refresh-1"_s;
    credential.idToken = jwt({{u"email"_s, u"user@example.com"_s}});
    credential.accountID = u"acct-1"_s;
    credential.expiresAt = Timestamp{725763600.0};
    return credential;
}

QString messageOf(const LoginResult &result)
{
    // A connected account, another exception type and another kind of NuvoraError all give an
    // empty string, so a comparison with the expected text fails instead of throwing.
    const auto *failure = std::get_if<std::exception_ptr>(&result);
    if (!failure)
        return {};
    try {
        std::rethrow_exception(*failure);
    } catch (const NuvoraError &error) {
        return error.kind() == NuvoraError::Kind::message ? error.text() : QString();
    } catch (...) {
        return {};
    }
}

std::optional<NuvoraError::Kind> errorKindOf(const LoginResult &result)
{
    // Empty for a connected account and for exceptions other than NuvoraError.
    const auto *failure = std::get_if<std::exception_ptr>(&result);
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(*failure);
    } catch (const NuvoraError &error) {
        return error.kind();
    } catch (...) {
        return std::nullopt;
    }
}

void CodexLoginTest::SetUp()
{
    // The default for each test; a test may set another answer before the token request is made.
    provider.answer = issuedCredential();
}

void CodexLoginTest::TearDown()
{
    // The sign-in goes first, so requests resumed by release run on without it. settle then
    // handles the events and deferred deletes that both steps leave behind.
    login.reset();
    provider.release();
    settle();
}

void CodexLoginTest::startLogin(CodexLoginOptions options)
{
    // A second call replaces the sign-in and destroys the earlier one, while results keeps what
    // has been collected.
    login = std::make_unique<CodexLogin>(provider, browser, std::move(options));
    login->start([this](LoginResult result) {
        results.append(std::move(result));
        // Lets a test destroy the sign-in from inside its own callback; the result is stored
        // before that.
        if (dropOnResult)
            login.reset();
    });
}

bool CodexLoginTest::waitForBrowser()
{
    (void)QTest::qWaitFor([&] { return !browser.opened.isEmpty() || !results.isEmpty(); }, patience);
    // The wait also ends on a result, so a sign-in that fails before opening a page returns false
    // without using up the time.
    return !browser.opened.isEmpty();
}

bool CodexLoginTest::waitForResults(qsizetype count)
{
    // Only a lower bound: a test that wants no further result calls settle and then checks the
    // count.
    return QTest::qWaitFor([&] { return results.size() >= count; }, patience);
}

void CodexLoginTest::settle()
{
    // processEvents alone may leave deferred deletes pending, so they are sent by hand. Several
    // rounds are made because a handled event can post new ones.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QUrlQuery CodexLoginTest::page() const
{
    // Takes the latest page. Before any page is open the query is empty, so state is empty too.
    return browser.opened.isEmpty() ? QUrlQuery() : QUrlQuery(browser.opened.last());
}

QString CodexLoginTest::state() const
{
    return page().queryItemValue(u"state"_s, QUrl::FullyDecoded);
}

quint16 CodexLoginTest::redirectPort() const
{
    // Without a page the port is -1, which the cast turns into 65535.
    return quint16(QUrl(page().queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded)).port());
}

QByteArray CodexLoginTest::callback(const QString &query) const
{
    // The query is inserted as it is, so the caller must percent-encode it, as in
    // User%20cancelled; a plain blank would split the request line.
    return "GET /auth/callback?" + query.toUtf8() + " HTTP/1.1\r\nHost: localhost:" +
           QByteArray::number(redirectPort()) + "\r\nAccept: text/html\r\n\r\n";
}

} // namespace nuvora::test
