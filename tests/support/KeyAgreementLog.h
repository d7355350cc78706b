#pragma once

#include <QHash>
#include <QProcess>
#include <QString>

namespace nuvora::test {

// What passes on a bus when clients open sessions with the Secret Service, as
// dbus-monitor sees it: for every client connection, how many sessions it opened, the
// length of each public key the service answered with, and the calls it answered that
// it cannot find their session. Nothing secret crosses here: public keys are public.
class KeyAgreementLog {
public:
    // Starts watching the bus at `address`; false when dbus-monitor does not come up.
    bool start(const QString &address);
    ~KeyAgreementLog();

    // Reads what the monitor printed since the last call: until it has printed nothing
    // more for a moment, or for a few seconds while the bus stays busy.
    void catchUp();

    int sessionsOpened() const { return m_sessions; }
    // Client connections that opened more than one session.
    int clientsThatOpenedAgain() const;
    // How many answers carried a key of `bytes` bytes.
    int keysOfLength(qsizetype bytes) const { return m_keyLengths.value(bytes); }
    // How many calls were answered that the service cannot find the session they carry
    // (kwalletd5's answer once it has misread a client's key).
    int sessionsNotFound() const { return m_sessionsNotFound; }

private:
    void readMessage(const QStringList &lines);

    QProcess m_monitor;
    QString m_pending;
    // OpenSession calls not answered yet: client and serial.
    QHash<QString, bool> m_waiting;
    QHash<QString, int> m_sessionsByClient;
    QHash<qsizetype, int> m_keyLengths;
    int m_sessions = 0;
    int m_sessionsNotFound = 0;
};

} // namespace nuvora::test
