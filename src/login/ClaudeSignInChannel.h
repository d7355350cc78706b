#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <variant>

// What the tray and the Claude sign-in window's own process say to each other over the
// window process's standard input (commands) and standard output (events): one JSON
// object per line, in UTF-8, of a fixed form. A line that is too long, is not such an
// object, or names anything unknown is malformed, and a reader trusts nothing more
// from a stream once it has met one.
namespace nuvora::ClaudeSignInChannel {

// The longest line either side accepts, its newline included. The window sends at most
// `maxCookies` cookies, and the browser engine holds none longer than 4096 bytes.
inline constexpr qsizetype maxLineBytes = 128 * 1024;
inline constexpr qsizetype maxCookies = 16;

// Commands, from the tray to the window.
struct Show {
    QString title;
    QSize size; // of the content; each side 1 to 10000
};
struct Load {
    QUrl url;
    std::chrono::milliseconds timeout; // 1 ms to 1 hour
};
struct Subtitle {
    QString text;
};
using Command = std::variant<Show, Load, Subtitle>;

// Events, from the window to the tray.
struct Cookies {
    // Name, domain and value only. A cookie whose name is no token or whose value is
    // not made of cookie-octets (core/CookieSyntax) makes the line malformed.
    QList<QNetworkCookie> cookies;
};
struct Closed {}; // the user closed the window
using Event = std::variant<Cookies, Closed>;

// One line, its newline included.
QByteArray encode(const Command &command);
QByteArray encode(const Event &event);

// One line without its newline; none when it is malformed.
std::optional<Command> decodeCommand(const QByteArray &line);
std::optional<Event> decodeEvent(const QByteArray &line);

// Cuts a byte stream into lines as it arrives, holding at most one line's worth of
// bytes: once a line runs past `maxLineBytes` the stream is malformed for good.
class LineReader {
public:
    void append(const QByteArray &bytes);
    // The next whole line without its newline; none when no whole line is waiting or
    // the stream is malformed.
    std::optional<QByteArray> next();

    bool malformed() const { return m_malformed; }
    // Bytes of a line whose newline has not come (yet).
    bool hasPartialLine() const { return !m_pending.isEmpty(); }

private:
    QByteArray m_pending;
    bool m_malformed = false;
};

} // namespace nuvora::ClaudeSignInChannel
