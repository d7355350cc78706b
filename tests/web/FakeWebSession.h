#pragma once

#include "login/ClaudeWebSession.h"

#include <QStringList>

#include <memory>

namespace nuvora::test {

// What a fake sign-in window went through; shared with the test, which outlives the
// window itself.
struct FakeWebSessionState {
    bool exists = false;
    bool open = false;
    bool closedByOwner = false;
    QString title;
    QSize size;
    QStringList subtitles; // every subtitle set, in order
    QUrl loaded;
    std::chrono::milliseconds loadTimeout{};
    QList<QNetworkCookie> cookies;
    int cookieReads = 0;
    std::function<void(ClaudeWebSession::Closing)> closedHandler;

    QString subtitle() const { return subtitles.isEmpty() ? QString() : subtitles.last(); }

    // The user closes the window (called from the test, never from inside the session).
    void userCloses()
    {
        open = false;
        if (const auto handler = closedHandler)
            handler(ClaudeWebSession::Closing::byUser);
    }
};

class FakeWebSession final : public ClaudeWebSession {
public:
    explicit FakeWebSession(std::shared_ptr<FakeWebSessionState> state) : m_state(std::move(state))
    {
        m_state->exists = true;
    }
    ~FakeWebSession() override
    {
        m_state->exists = false;
        m_state->open = false;
        m_state->closedHandler = nullptr;
    }

    void setClosedHandler(std::function<void(Closing)> handler) override
    {
        m_state->closedHandler = std::move(handler);
    }
    void show(const QString &title, QSize size) override
    {
        m_state->title = title;
        m_state->size = size;
        m_state->open = true;
    }
    void setSubtitle(const QString &subtitle) override { m_state->subtitles.append(subtitle); }
    void load(const QUrl &url, std::chrono::milliseconds timeout) override
    {
        m_state->loaded = url;
        m_state->loadTimeout = timeout;
    }
    QList<QNetworkCookie> cookies() const override
    {
        ++m_state->cookieReads;
        return m_state->cookies;
    }
    void close() override
    {
        m_state->open = false;
        m_state->closedByOwner = true;
    }

private:
    std::shared_ptr<FakeWebSessionState> m_state;
};

} // namespace nuvora::test
