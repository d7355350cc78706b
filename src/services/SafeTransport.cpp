#include "services/SafeTransport.h"

#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "services/NetworkError.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcorosignal.h>

#include <algorithm>

namespace nuvora {

namespace {

// Keeps nothing and offers nothing, whatever a server sets.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// A header that could split the request (CR, LF, NUL and the other control
// characters) is never sent: values come from stored credentials.
bool isSafeHeader(const QByteArray &name, const QByteArray &value)
{
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isTokenChar))
        return false;
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

// Qt reports unsuccessful HTTP statuses as reply errors too; those are answers.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = error;
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

NetworkError::Kind networkErrorKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return NetworkError::Kind::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::tls;
    default:
        return NetworkError::Kind::connection;
    }
}

// Watches one reply: reads the body as it arrives, runs the idle and total timers
// and the cancel request, and remembers why the reply was aborted. A child of the
// reply, so it goes when the reply goes.
class ReplyWatch final : public QObject {
public:
    enum class Abort { none, cancelled, timedOut, oversized };

    ReplyWatch(QNetworkReply *reply, const TransportConfig &config, std::chrono::milliseconds total,
               const CancelToken &cancel)
        : QObject(reply), m_reply(reply)
    {
        m_idle.setSingleShot(true);
        m_total.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, [this] { abort(Abort::timedOut); });
        connect(&m_total, &QTimer::timeout, this, [this] { abort(Abort::timedOut); });
        connect(cancel.notifier(), &CancelNotifier::cancelled, this, [this] { abort(Abort::cancelled); });
        const auto activity = [this] {
            if (m_reason == Abort::none)
                m_idle.start();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, activity);
        connect(reply, &QNetworkReply::uploadProgress, this, activity);
        connect(reply, &QNetworkReply::downloadProgress, this, activity);
        connect(reply, &QNetworkReply::readyRead, this, [this, activity] {
            activity();
            readBody();
        });
        m_idle.start(config.idleTimeout);
        m_total.start(total);
    }

    Abort reason() const { return m_reason; }

    // The rest of the body, once the reply has finished.
    QByteArray takeBody()
    {
        m_idle.stop();
        m_total.stop();
        readBody();
        return std::move(m_body);
    }

private:
    void readBody()
    {
        if (m_reason != Abort::none)
            return;
        // Decompressed bytes are counted, and reading stops at the first byte too many.
        m_body += m_reply->read(SafeTransport::maxBodyBytes + 1 - m_body.size());
        if (m_body.size() > SafeTransport::maxBodyBytes)
            abort(Abort::oversized);
    }

    void abort(Abort reason)
    {
        if (m_reason != Abort::none || m_reply->isFinished())
            return;
        m_reason = reason;
        m_idle.stop();
        m_total.stop();
        m_body.clear();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QTimer m_idle;
    QTimer m_total;
    QByteArray m_body;
    Abort m_reason = Abort::none;
};

// Owns a reply for one request; the reply may also go with its manager.
struct ReplyHolder {
    QPointer<QNetworkReply> reply;
    ~ReplyHolder()
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

SafeTransport::SafeTransport(TransportConfig config, const Clock &clock, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_clock(clock)
{
}

SafeTransport::~SafeTransport() = default;

SafeTransport &SafeTransport::shared()
{
    static const SystemClock clock;
    static SafeTransport *const instance = new SafeTransport(TransportConfig::defaults(), clock);
    return *instance;
}

// Made on the first request, so that a process that never sends one (the probe
// without a local login) never loads the TLS library.
QNetworkAccessManager &SafeTransport::manager()
{
    if (!m_manager) {
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_config.extraCaCertificates.isEmpty())
            m_ssl->setCaCertificates(QSslConfiguration::systemCaCertificates() + m_config.extraCaCertificates);
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(new NoCookieJar(m_manager));
        m_manager->setCache(nullptr);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setStrictTransportSecurityEnabled(false);
    }
    return *m_manager;
}

void SafeTransport::checkAllowed(const TransportRequest &request) const
{
    const QUrl &url = request.url;
    if (url.isEmpty() || !url.isValid() || url.scheme() != QLatin1StringView("https"))
        throw NuvoraError::invalidData();
    const QString host = url.host(QUrl::EncodeUnicode);
    if (host.isEmpty() || !m_config.allowedHosts.contains(host))
        throw NuvoraError::invalidData();
    for (const auto &[name, value] : request.headers)
        if (!isSafeHeader(name, value))
            throw NuvoraError::invalidData();
}

QCoro::Task<QByteArray> SafeTransport::data(TransportRequest request, CancelToken cancel)
{
    checkAllowed(request);
    if (cancel.isCancelled())
        throw NetworkError(NetworkError::Kind::cancelled);

    QNetworkRequest prepared(request.url);
    prepared.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    prepared.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    prepared.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    prepared.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    prepared.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    prepared.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkAccessManager &network = manager();
    prepared.setSslConfiguration(*m_ssl);
    for (const auto &[name, value] : request.headers)
        prepared.setRawHeader(name, value);

    const std::chrono::milliseconds total = std::min(request.timeout, m_config.totalTimeout);
    const ReplyHolder holder{network.sendCustomRequest(prepared, request.method, request.body)};
    QNetworkReply *reply = holder.reply;
    auto *watch = new ReplyWatch(reply, m_config, total, cancel);

    co_await qCoro(reply, &QNetworkReply::finished);
    if (!holder.reply) // the manager went away with its replies
        throw NetworkError(NetworkError::Kind::connection);

    switch (watch->reason()) {
    case ReplyWatch::Abort::cancelled:
        throw NetworkError(NetworkError::Kind::cancelled);
    case ReplyWatch::Abort::timedOut:
        throw NetworkError(NetworkError::Kind::timedOut);
    case ReplyWatch::Abort::oversized:
        throw NuvoraError::invalidData();
    case ReplyWatch::Abort::none:
        break;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(statusAttribute.isValid() && isHttpStatusError(error)))
        throw NetworkError(networkErrorKind(error));
    QByteArray body = watch->takeBody();
    // The size is judged before the status, so an oversized error page is invalid too.
    if (!statusAttribute.isValid() || body.size() > maxBodyBytes)
        throw NuvoraError::invalidData();

    const int status = statusAttribute.toInt();
    if (status >= 200 && status <= 299)
        co_return body;
    if (status == 429) {
        std::optional<QString> retryAfter;
        if (reply->hasRawHeader("Retry-After"))
            retryAfter = QString::fromLatin1(reply->rawHeader("Retry-After"));
        throw NuvoraError::rateLimited(UsageParser::retryDate(retryAfter, m_clock.now()));
    }
    if (status == 401)
        throw NuvoraError::loginRequired();
    throw NuvoraError::http(status);
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_SafeTransport.cpp"
