#pragma once

#include "core/UuidGenerator.h"
#include "login/ClaudeSignInProcess.h"
#include "login/ClaudeWebSession.h"
#include "login/LoginFlow.h"
#include "services/ProviderService.h"

#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace nuvora {

struct ClaudeLoginOptions {
    // The Claude web application over https: its "/login" page is shown and the
    // session cookie of its host is adopted.
    static QUrl defaultWebApplication();

    QUrl webApplication = defaultWebApplication();
    std::chrono::milliseconds pollInterval{std::chrono::seconds(2)};
    std::chrono::milliseconds timeout{std::chrono::seconds(600)};
};

// One Claude sign-in: a private browser window on the Claude login page, watched
// until the session cookie appears; the cookie is then proven by asking for the
// user's organizations and account. Delivers exactly one result; a third failed
// proof, closing the window, the time-out and the owner's finish() end it.
// Main thread only. The object may be destroyed from inside its completion.
class ClaudeLogin final : public LoginFlow {
    Q_OBJECT
public:
    using SessionFactory = std::function<std::unique_ptr<ClaudeWebSession>()>;

    explicit ClaudeLogin(ProviderService &provider,
                         SessionFactory sessions = [] { return ClaudeSignInProcess::start(); },
                         ClaudeLoginOptions options = {}, UuidGenerator newId = randomUuid,
                         QObject *parent = nullptr);
    ~ClaudeLogin() override;

    void start(Completion completion) override;
    void finish(LoginResult result) override;

    // Only encrypted pages and "about:" pages may be shown in the sign-in window; the
    // window applies this to every navigation itself.
    static bool allowsNavigation(const QUrl &url);
    // The organization whose usage the account reads: the first that offers Claude,
    // else the first; its "uuid" exactly as given. NuvoraError::invalidData when that
    // organization has no UUID.
    static QString organizationID(const QList<QJsonObject> &organizations);

private:
    QCoro::Task<> checkSession();

    ProviderService &m_provider;
    SessionFactory m_sessions;
    ClaudeLoginOptions m_options;
    UuidGenerator m_newId;

    std::unique_ptr<ClaudeWebSession> m_session; // present while the window is open
    QTimer *m_poll = nullptr;
    bool m_finishing = false; // a found cookie is being proven; polls wait
    int m_verificationFailures = 0;
    Completion m_result; // present exactly while the sign-in runs
    QTimer *m_timeout = nullptr;
};

} // namespace nuvora
