#pragma once

#include <QList>
#include <QSslCertificate>
#include <QStringList>

#include <chrono>

namespace nuvora {

// What the provider transport may reach and how long it waits. Production uses
// defaults(); tests point it at a loopback server and trust that server's CA.
struct TransportConfig {
    // Exact host names a request may name; nothing else is ever contacted.
    QStringList allowedHosts;
    // Trusted in addition to the system's CAs (never instead of verification).
    QList<QSslCertificate> extraCaCertificates{};
    // Longest wait for the next data of a request.
    std::chrono::milliseconds idleTimeout{25'000};
    // Longest time for a whole request, answer included.
    std::chrono::milliseconds totalTimeout{40'000};

    // The five hosts of the build configuration, no extra CA, 25 s idle, 40 s total.
    static TransportConfig defaults();
};

} // namespace nuvora
