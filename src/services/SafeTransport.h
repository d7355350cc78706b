#pragma once

#include "services/CancelToken.h"
#include "services/Clock.h"
#include "services/TransportConfig.h"
#include "services/TransportRequest.h"

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>

#include <optional>

#include <qcorotask.h>

class QNetworkAccessManager;

namespace nuvora {

// The one gate of every provider request: "https" to an allowed host only, no
// redirects, no cookies, no cache, verified TLS, bodies of at most maxBodyBytes, and
// the answer's status mapped to the body or a NuvoraError. Lives on the main thread;
// requests may overlap.
class SafeTransport : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = 4'000'000;

    SafeTransport(TransportConfig config, const Clock &clock, QObject *parent = nullptr);
    ~SafeTransport() override;

    // The process-wide instance with the build's configuration and the wall clock,
    // made on first use and never released.
    static SafeTransport &shared();

    // The body of a 2xx answer. Throws NuvoraError (invalidData for a refused request
    // or an unusable answer, rateLimited, loginRequired, http), NetworkError when the
    // network fails, a timer runs out or `cancel` fires first (kind cancelled).
    QCoro::Task<QByteArray> data(TransportRequest request, CancelToken cancel = {});

private:
    void checkAllowed(const TransportRequest &request) const;
    QNetworkAccessManager &manager();

    TransportConfig m_config;
    const Clock &m_clock;
    // Made with the manager: even an empty configuration loads the TLS library.
    std::optional<QSslConfiguration> m_ssl;
    QNetworkAccessManager *m_manager = nullptr;
};

} // namespace nuvora
