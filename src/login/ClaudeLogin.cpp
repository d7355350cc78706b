#include "login/ClaudeLogin.h"

#include "core/Json.h"
#include "core/NuvoraError.h"

#include <nuvora/BuildConfig.h>

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

constexpr QSize windowSize{540, 720};
constexpr std::chrono::seconds pageTimeout{60};
constexpr int failuresThatEnd = 3;

QString windowNotOpened()
{
    return u"无法打开 Claude 登录窗口，请确认应用安装完整后重试。"_s;
}

// The first "sessionKey" cookie set for the host itself (host-only or domain
// cookie); subdomains and other hosts never count.
std::optional<QString> sessionCookie(const QList<QNetworkCookie> &cookies, const QString &host)
{
    const QString domainForm = u'.' + host;
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.name() != ClaudeWebSession::sessionCookieName)
            continue;
        const QString domain = cookie.domain();
        if (domain == host || domain == domainForm)
            return QString::fromUtf8(cookie.value());
    }
    return std::nullopt;
}

// A "capabilities" list of texts of which one names Claude (case-sensitive).
bool offersClaude(const QJsonObject &organization)
{
    const QJsonValue capabilities = organization.value("capabilities"_L1);
    if (!capabilities.isArray())
        return false;
    bool found = false;
    for (const QJsonValue &capability : capabilities.toArray()) {
        if (!capability.isString())
            return false;
        found = found || capability.toString().contains("claude"_L1, Qt::CaseSensitive);
    }
    return found;
}

} // namespace

QUrl ClaudeLoginOptions::defaultWebApplication()
{
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(build::text(build::claudeHost));
    return url;
}

ClaudeLogin::ClaudeLogin(ProviderService &provider, SessionFactory sessions, ClaudeLoginOptions options,
                         UuidGenerator newId, QObject *parent)
    : LoginFlow(parent)
    , m_provider(provider)
    , m_sessions(std::move(sessions))
    , m_options(std::move(options))
    , m_newId(std::move(newId))
{
}

ClaudeLogin::~ClaudeLogin()
{
    if (m_session) {
        m_session->setClosedHandler({});
        m_session->close();
    }
}

void ClaudeLogin::start(Completion completion)
{
    m_result = std::move(completion);

    m_session = m_sessions ? m_sessions() : nullptr;
    if (!m_session) {
        // Without the sign-in helper there is no window to sign in with. Reported
        // after start() has returned, like every other ending.
        QTimer::singleShot(0, this, [this] { finish(failure(windowNotOpened())); });
        return;
    }
    m_session->setClosedHandler([self = QPointer<ClaudeLogin>(this)](ClaudeWebSession::Closing closing) {
        if (!self)
            return;
        switch (closing) {
        case ClaudeWebSession::Closing::byUser:
            self->finish(failure(u"Claude 登录已取消。"_s));
            break;
        case ClaudeWebSession::Closing::notOpened:
            self->finish(failure(windowNotOpened()));
            break;
        case ClaudeWebSession::Closing::failed:
            self->finish(failure(u"Claude 登录窗口意外关闭，请重试。"_s));
            break;
        }
    });
    m_session->show(u"连接 Claude · Nuvora"_s, windowSize);

    QUrl page = m_options.webApplication;
    page.setPath(u"/login"_s);
    m_session->load(page, pageTimeout);

    // Ticks do not wait for each other; a tick during a verification returns at once.
    m_poll = new QTimer(this);
    m_poll->setInterval(m_options.pollInterval);
    connect(m_poll, &QTimer::timeout, this, [this] { checkSession(); });
    m_poll->start();

    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(m_options.timeout);
    connect(m_timeout, &QTimer::timeout, this,
            [this] { finish(failure(u"Claude 登录等待已超时，请重试。"_s)); });
    m_timeout->start();
}

void ClaudeLogin::finish(LoginResult result)
{
    if (!m_result)
        return;
    const Completion completion = std::exchange(m_result, nullptr);

    if (m_poll)
        m_poll->stop();
    if (m_timeout)
        m_timeout->stop();
    if (std::unique_ptr<ClaudeWebSession> session = std::move(m_session)) {
        // Closing it ourselves is no cancellation.
        session->setClosedHandler({});
        session->close();
    }

    // Last: the owner may destroy this object from inside its completion.
    completion(std::move(result));
}

bool ClaudeLogin::allowsNavigation(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme();
    return scheme == "https"_L1 || scheme == "about"_L1;
}

QString ClaudeLogin::organizationID(const QList<QJsonObject> &organizations)
{
    if (organizations.isEmpty())
        throw NuvoraError::invalidData();
    const QJsonObject *chosen = &organizations.first();
    for (const QJsonObject &organization : organizations) {
        if (offersClaude(organization)) {
            chosen = &organization;
            break;
        }
    }
    const QJsonValue uuid = chosen->value("uuid"_L1);
    if (!uuid.isString() || !json::parseUuid(uuid.toString()))
        throw NuvoraError::invalidData();
    return uuid.toString();
}

QCoro::Task<> ClaudeLogin::checkSession()
{
    if (m_finishing || !m_session)
        co_return;
    const std::optional<QString> cookie = sessionCookie(m_session->cookies(), m_options.webApplication.host());
    if (!cookie)
        co_return;
    m_finishing = true;
    m_session->setSubtitle(u"正在确认登录账号…"_s);

    // The sign-in may end, and this object go away, at every await.
    const QPointer<ClaudeLogin> self(this);
    try {
        const QList<QJsonObject> organizations = co_await m_provider.claudeOrganizations(*cookie);
        if (!self || !m_result)
            co_return;
        const QString organization = organizationID(organizations);
        const ClaudeAccountInfo info = co_await m_provider.claudeAccount(*cookie);
        if (!self || !m_result)
            co_return;

        Credential credential;
        credential.sessionCookie = *cookie;
        credential.organizationID = organization;

        Account account;
        account.id = m_newId();
        account.provider = Provider::claude;
        account.identity = info.identity + u':' + organization;
        account.email = info.email;
        account.source = u"Claude 独立网页登录"_s;

        finish(ConnectedAccount{std::move(account), std::move(credential)});
        co_return;
    } catch (...) {
        // Whatever went wrong is only counted: the platform may not be ready yet.
    }
    if (!self)
        co_return;
    m_finishing = false;
    ++m_verificationFailures;
    if (m_session)
        m_session->setSubtitle(u"正在等待平台完成登录验证…"_s);
    if (m_verificationFailures >= failuresThatEnd)
        finish(failure(u"Claude 暂未允许读取账号状态。可以先使用 Codex，稍后重新连接 Claude。"_s));
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_ClaudeLogin.cpp"
