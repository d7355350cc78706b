#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace nuvora::test {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// What the server answers on one path.
struct ScriptedResponse {
    int status = 200;
    // Sent as given, in order. "Content-Length" is added unless given here.
    HttpHeaders headers{};
    QByteArray body{};
    // Wait this long before the status line is sent.
    std::chrono::milliseconds delay{0};
    // Never answer; the connection stays open until the client gives up.
    bool stall = false;
    // When above zero, the body goes out in pieces of `dripBytes`, one per interval,
    // after the head has been sent at once.
    std::chrono::milliseconds dripInterval{0};
    int dripBytes = 1;
};

// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QByteArray path;   // target without the query
    HttpHeaders headers;
    QByteArray body;

    // Header names compare without regard to case; the first match wins.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// A real TLS server on 127.0.0.1 with a random port, for tests. A CA and a
// certificate for "localhost", 127.0.0.1 and any `otherHosts` (names a client's resolver
// is told to find here) are made when it starts; clients trust
// the CA through caCertificate() / caCertificatePem(). Answers are scripted per
// path (the target without its query): one-shot answers queued with queueResponse
// come first, then the answer set with setResponse, else 404 with an empty body.
// Connections are kept alive. Everything runs on the thread that owns the server,
// so the test must run an event loop (co_await, QSignalSpy::wait, QCoro::waitFor).
class LoopbackHttpsServer : public QTcpServer {
    Q_OBJECT
public:
    explicit LoopbackHttpsServer(QObject *parent = nullptr, const QStringList &otherHosts = {});
    ~LoopbackHttpsServer() override;

    // "localhost"; the certificate also names 127.0.0.1.
    static QString host();
    quint16 port() const { return serverPort(); }
    // "https://localhost:<port>" followed by `path`.
    QUrl url(const QString &path = {}) const;

    QSslCertificate caCertificate() const { return m_caCertificate; }
    QByteArray caCertificatePem() const { return m_caCertificate.toPem(); }

    void setResponse(const QString &path, ScriptedResponse response);
    void queueResponse(const QString &path, ScriptedResponse response);

    // Every complete request received so far, in arrival order.
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // TCP connections accepted so far (before any TLS handshake).
    int connectionCount() const { return m_connectionCount; }

Q_SIGNALS:
    // A complete request was recorded (emitted before it is answered).
    void requestReceived();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    class Connection;
    friend class Connection;

    ScriptedResponse responseFor(const QByteArray &path);
    void record(RecordedRequest request);

    QSslCertificate m_caCertificate;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, ScriptedResponse> m_responses;
    QHash<QByteArray, QQueue<ScriptedResponse>> m_queued;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
};

} // namespace nuvora::test
