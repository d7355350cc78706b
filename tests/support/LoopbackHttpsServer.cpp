/*
 * Runs a scripted HTTPS server inside the test process. The constructor makes a fresh CA and
 * server certificate with OpenSSL, carries them into Qt's types as PEM and starts listening. An
 * accepted socket goes to a Connection, which buffers the decrypted bytes, cuts out one complete
 * request at a time, fetches the scripted response, has the request recorded and then answers.
 * While an answer is under way m_busy holds later requests in the buffer, so answers leave in
 * request order. Connections share the server's scripts and request list without locks, because it
 * all runs on one thread's event loop.
 */
#include "support/LoopbackHttpsServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace nuvora::test {

namespace {

// --- certificates -----------------------------------------------------------------

struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509 *cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Turns a failed step into an exception, so the constructor never leaves a server with half-made
// certificates; the smart pointers free what existed by then.
void check(bool ok)
{
    if (!ok)
        throw std::runtime_error("test certificate could not be made");
}

void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    // With no configuration database, `value` must be complete in itself and cannot refer to named
    // sections.
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are needed because "hash" and "keyid:always" are worked out from those
    // certificates.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr);
    // The certificate takes its own copy, so ours is freed before the result is checked; a throw
    // in between would leak it.
    const int added = X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (self-signed when
// `issuer` is null); a server certificate names the hosts in `alternativeNames`.
CertPtr makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey,
                        const QByteArray &alternativeNames = {})
{
    CertPtr cert(X509_new());
    check(cert != nullptr);
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    check(X509_set_version(cert.get(), 2) == 1);
    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial) == 1);
    // Clears the top bit of the most significant byte (0xff becomes 0x7f), so the serial stays
    // positive within eight bytes.
    serial[0] &= 0x7f;
    uint64_t serialNumber = 0;
    for (unsigned char byte : serial)
        serialNumber = (serialNumber << 8) | byte;
    check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serialNumber) == 1);
    // Starts an hour in the past, so a slightly slow clock does not find the certificate not yet
    // valid.
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr);
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400) != nullptr);
    check(X509_set_pubkey(cert.get(), key) == 1);
    X509_NAME *name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0) == 1);
    // A self-signed certificate is its own issuer, so its subject name must be filled in before it
    // is copied as the issuer name below.
    X509 *signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1);
    // Hashes the public key set above. A certificate signed by this one copies the identifier into
    // its authority key identifier, so the CA has to be finished before the leaf.
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, alternativeNames.constData());
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers all the fields and extensions. Success is
    // the signature's size, hence "> 0" and not "== 1".
    check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0);
    return cert;
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // `data` points into the BIO's own memory; the copy outlives the BIO that the callers free on
    // return.
    return QByteArray(data, static_cast<qsizetype>(size));
}

QByteArray certificatePem(X509 *cert)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), cert) == 1);
    return bioBytes(bio.get());
}

QByteArray keyPem(EVP_PKEY *key)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase, so QSslKey can load the PEM without asking for one.
    check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
    return bioBytes(bio.get());
}

// --- HTTP ---------------------------------------------------------------------------

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Ignores case, so a scripted "content-length" also keeps answer() from adding a second one.
bool hasHeader(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// A header that was sent empty gives an empty value; only a missing one gives nullopt.
std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// One client connection: reads requests one at a time and answers each as scripted.
class LoopbackHttpsServer::Connection : public QObject {
public:
    Connection(LoopbackHttpsServer *server, QSslSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        // The socket belongs to the connection and the connection to the server, so deleting
        // either owner frees what is below it.
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, &Connection::readRequests);
        connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // A client that refuses the certificate ends the handshake; nothing to do.
        connect(socket, &QSslSocket::errorOccurred, this, [this] {
            // An error on a socket that is still connected is left to the disconnected signal.
            // Both handlers may ask for deletion; Qt deletes the object once.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                deleteLater();
        });
    }

private:
    void readRequests()
    {
        // Bytes are taken even while an answer is pending; finishAnswer() comes back for them.
        m_buffer += m_socket->readAll();
        if (!m_busy)
            handleNext();
    }

    void handleNext()
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // Anything but method, target and version closes the connection, with no answer and
        // nothing recorded.
        if (requestLine.size() != 3) {
            m_socket->disconnectFromHost();
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        // For "/a?b=1" the '?' is at 2, so the path is "/a"; scripts are looked up by this.
        request.path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                            : request.target.indexOf('?'));
        // Stays zero, meaning no body, when the header is absent or not a number.
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype bodyStart = headEnd + 4;
        // Nothing has left the buffer yet, so the next readyRead parses the head again. With
        // headEnd 96 and a length of 20, the body starts at 100 and the request is complete at 120
        // bytes; anything beyond belongs to the next one.
        if (m_buffer.size() - bodyStart < contentLength)
            return; // wait for the rest of the body
        request.body = m_buffer.mid(bodyStart, contentLength);
        m_buffer.remove(0, bodyStart + contentLength);

        // Chosen before record() emits requestReceived, so a slot that changes the script affects
        // later requests, not this one.
        const ScriptedResponse response = m_server->responseFor(request.path);
        // Set before the signal too: if a slot runs an event loop, bytes arriving meanwhile are
        // only buffered.
        m_busy = true;
        m_server->record(std::move(request));
        if (response.stall)
            return; // stays busy: nothing more is answered on this connection
        // The timer is tied to this connection, so a client that leaves during the delay cancels
        // the answer.
        if (response.delay.count() > 0)
            QTimer::singleShot(response.delay, this, [this, response] { answer(response); });
        else
            answer(response);
    }

    void answer(const ScriptedResponse &response)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonPhrase(response.status) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // HTTP gives these statuses no body, so a scripted one is dropped.
        const bool noBody = response.status == 204 || response.status == 304 || response.status < 200;
        // On a kept-alive connection the client needs the length to see where the body ends. A
        // scripted Transfer-Encoding leaves that to the script, whose body is sent as it stands.
        if (!noBody && !hasHeader(response.headers, "Content-Length") &&
            !hasHeader(response.headers, "Transfer-Encoding"))
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "\r\n";
        const QByteArray body = noBody ? QByteArray() : response.body;
        if (response.dripInterval.count() <= 0) {
            m_socket->write(head + body);
            finishAnswer();
            return;
        }
        m_socket->write(head);
        // At least one byte per piece; with zero the rest would never shrink and the answer never
        // end.
        drip(body, response.dripInterval, qMax(1, response.dripBytes));
    }

    void drip(QByteArray rest, std::chrono::milliseconds interval, int bytes)
    {
        if (rest.isEmpty()) {
            finishAnswer();
            return;
        }
        // The first piece waits an interval as well. Five bytes in pieces of 2 go out as 2, 2 and
        // 1 over three intervals, and the answer finishes with the last.
        QTimer::singleShot(interval, this, [this, rest, interval, bytes] {
            m_socket->write(rest.left(bytes));
            drip(rest.mid(bytes), interval, bytes);
        });
    }

    void finishAnswer()
    {
        m_busy = false;
        // readyRead does not fire again for bytes already buffered, so a waiting request has to be
        // started from here.
        handleNext();
    }

    LoopbackHttpsServer *m_server;
    QSslSocket *m_socket;
    QByteArray m_buffer;
    bool m_busy = false;
};

LoopbackHttpsServer::LoopbackHttpsServer(QObject *parent, const QStringList &otherHosts) : QTcpServer(parent)
{
    QByteArray alternativeNames = "DNS:localhost,IP:127.0.0.1";
    for (const QString &other : otherHosts)
        alternativeNames += ",DNS:" + other.toUtf8();
    const KeyPtr caKey(EVP_EC_gen("P-256"));
    const KeyPtr serverKey(EVP_EC_gen("P-256"));
    check(caKey && serverKey);
    const CertPtr ca = makeCertificate(caKey.get(), "Nuvora Test CA", nullptr, caKey.get());
    const CertPtr leaf = makeCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(), alternativeNames);
    m_caCertificate = QSslCertificate(certificatePem(ca.get()), QSsl::Pem);
    m_certificate = QSslCertificate(certificatePem(leaf.get()), QSsl::Pem);
    m_key = QSslKey(keyPem(serverKey.get()), QSsl::Ec, QSsl::Pem);
    // Qt reports PEM it cannot parse as a null object, not as an error.
    check(!m_caCertificate.isNull() && !m_certificate.isNull() && !m_key.isNull());
    // Port 0 lets the system pick a free one, so servers in parallel tests do not collide.
    check(listen(QHostAddress::LocalHost, 0));
}

LoopbackHttpsServer::~LoopbackHttpsServer() = default;

QString LoopbackHttpsServer::host()
{
    return QStringLiteral("localhost");
}

QUrl LoopbackHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://%1:%2%3").arg(host()).arg(port()).arg(path));
}

void LoopbackHttpsServer::setResponse(const QString &path, ScriptedResponse response)
{
    // Replaces the path's earlier answer and serves until replaced itself.
    m_responses.insert(path.toUtf8(), std::move(response));
}

void LoopbackHttpsServer::queueResponse(const QString &path, ScriptedResponse response)
{
    m_queued[path.toUtf8()].enqueue(std::move(response));
}

QList<RecordedRequest> LoopbackHttpsServer::requests(const QString &path) const
{
    QList<RecordedRequest> matching;
    const QByteArray wanted = path.toUtf8();
    for (const RecordedRequest &request : m_requests)
        if (request.path == wanted)
            matching.append(request);
    return matching;
}

void LoopbackHttpsServer::incomingConnection(qintptr socketDescriptor)
{
    // Counted before the handshake, so clients that reject the certificate count too.
    ++m_connectionCount;
    auto *socket = new QSslSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        // No Connection owns the socket yet.
        delete socket;
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(configuration);
    // Created before encryption starts, so its handlers are in place for a handshake that fails.
    new Connection(this, socket);
    socket->startServerEncryption();
}

ScriptedResponse LoopbackHttpsServer::responseFor(const QByteArray &path)
{
    auto queued = m_queued.find(path);
    // A used-up queue stays in the hash, so being found is not enough.
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->dequeue();
    auto it = m_responses.constFind(path);
    if (it != m_responses.constEnd())
        return *it;
    return ScriptedResponse{.status = 404};
}

void LoopbackHttpsServer::record(RecordedRequest request)
{
    // Stored before the signal, so a slot already finds it in requests().
    m_requests.append(std::move(request));
    Q_EMIT requestReceived();
}

} // namespace nuvora::test
