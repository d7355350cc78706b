#pragma once

#include "platform/DottedVersion.h"
#include "platform/Updater.h"
#include "services/CancelToken.h"
#include "services/TransportConfig.h"

#include <QUrl>

#include <memory>

#include <qcorotask.h>

namespace nuvora {

class SafeTransport;

// The update controller of the Linux build: it reads the update feed named at build
// time (see AppcastFeed for the format) and compares the newest version there with
// the running one. It tells, and never downloads or runs anything: the user installs
// updates through their own package source. The feed is fetched like a provider
// request: https only, its host only, verified TLS, no redirects, no cookies, time
// limits and a capped body.
class FeedUpdater final : public Updater {
    Q_OBJECT
public:
    // The controller for the build's feed; none when the build names no feed, and
    // then the update actions have nothing to do.
    static std::unique_ptr<Updater> forBuild();
    // None unless `feedUrl` is an https URL with a host.
    static std::unique_ptr<FeedUpdater> create(const QString &feedUrl, const QString &runningVersion);

    // `transport` decides which hosts may be reached and what is trusted beside the
    // system's certificates.
    FeedUpdater(QUrl feed, QString runningVersion, TransportConfig transport, QObject *parent = nullptr);
    // A check still under way ends quietly.
    ~FeedUpdater() override;

    // One check at launch; later calls do nothing.
    void start() override;
    // A check unless one is under way already.
    void checkForUpdates() override;

Q_SIGNALS:
    // The feed could not be fetched or read; what was known before still stands.
    void checkFailed();

private:
    QCoro::Task<> check(std::shared_ptr<SafeTransport> transport, CancelToken cancel);

    QUrl m_feed;
    std::optional<DottedVersion> m_running;
    // Shared with a check under way, which may outlive this object by a moment.
    std::shared_ptr<SafeTransport> m_transport;
    CancelToken m_cancel;
    bool m_started = false;
    bool m_checking = false;
};

} // namespace nuvora
