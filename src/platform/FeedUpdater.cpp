/*
 * Fetches the update feed in a coroutine, compares its newest version with the running one and
 * reports the outcome by signal. start() and checkForUpdates() lead to the same check(), and
 * m_checking keeps a second one from running beside it. The coroutine holds its own transport and
 * cancel token, so it can finish after the updater is gone.
 */
#include "platform/FeedUpdater.h"

#include "nuvora/BuildConfig.h"
#include "platform/AppcastFeed.h"
#include "services/Clock.h"
#include "services/SafeTransport.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

const Clock &wallClock()
{
    static const SystemClock clock;
    return clock;
}

bool isHttpsUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == "https"_L1 && !url.host().isEmpty();
}

} // namespace

std::unique_ptr<Updater> FeedUpdater::forBuild()
{
    return create(build::text(build::updateFeedUrl), build::text(build::version));
}

std::unique_ptr<FeedUpdater> FeedUpdater::create(const QString &feedUrl, const QString &runningVersion)
{
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl feed(feedUrl, QUrl::StrictMode);
    if (feedUrl.isEmpty() || !isHttpsUrl(feed))
        return nullptr;
    TransportConfig transport;
    // An international host name is listed in its ASCII form.
    transport.allowedHosts = {feed.host(QUrl::EncodeUnicode)};
    return std::make_unique<FeedUpdater>(feed, runningVersion, std::move(transport));
}

FeedUpdater::FeedUpdater(QUrl feed, QString runningVersion, TransportConfig transport, QObject *parent)
    : Updater(parent),
      m_feed(std::move(feed)),
      m_running(DottedVersion::parse(runningVersion)),
      m_transport(std::make_shared<SafeTransport>(std::move(transport), wallClock()))
{
}

FeedUpdater::~FeedUpdater()
{
    m_cancel.cancel();
}

void FeedUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    checkForUpdates();
}

void FeedUpdater::checkForUpdates()
{
    if (m_checking)
        return;
    // Set before the call, since the coroutine runs at once up to its first suspension and may
    // already clear the flag before check() returns.
    m_checking = true;
    check(m_transport, m_cancel); // runs on by itself
}

QCoro::Task<> FeedUpdater::check(std::shared_ptr<SafeTransport> transport, CancelToken cancel)
{
    // The updater may be destroyed during the co_await, so members are used after it only once
    // this pointer has been tested.
    const QPointer<FeedUpdater> self(this);
    TransportRequest request{.url = m_feed};
    request.headers = {
        {"Accept", "application/rss+xml, application/xml, text/xml"},
        {"User-Agent", "Nuvora/" + build::text(build::version).toUtf8()},
    };
    std::optional<DottedVersion> newest;
    bool failed = false;
    // The task is not awaited, so a failure to fetch or to parse has to be turned into a signal
    // here.
    try {
        // The transport refuses anything but https to the feed's own host.
        const QByteArray body = co_await transport->data(std::move(request), cancel);
        newest = AppcastFeed::newestVersion(body);
    } catch (...) {
        failed = true;
    }
    if (!self || cancel.isCancelled())
        co_return;
    // Cleared before the signals, so a slot connected to one can start the next check directly.
    m_checking = false;
    // A running version that does not parse cannot be compared, so it counts as a failed check
    // even when the feed was read.
    if (failed || !m_running) {
        Q_EMIT checkFailed();
    } else if (newest && *newest > *m_running) {
        Q_EMIT updateFound(newest->text());
    } else {
        Q_EMIT noUpdateFound();
    }
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_FeedUpdater.cpp"
