#include "support/KeyAgreementLog.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

// "name=value" out of a dbus-monitor header line.
QString field(const QString &header, const QString &name)
{
    static const QRegularExpression pattern(u"(\\w+)=([^ ;]+)"_s);
    for (auto match = pattern.globalMatch(header); match.hasNext();) {
        const auto found = match.next();
        if (found.captured(1) == name)
            return found.captured(2);
    }
    return {};
}

// The bytes of the first "array of bytes [ ... ]" of a message's body.
qsizetype firstByteArrayLength(const QStringList &body)
{
    qsizetype count = -1;
    for (const QString &line : body) {
        const QString trimmed = line.trimmed();
        if (count < 0) {
            if (trimmed.endsWith(u"array of bytes ["_s))
                count = 0;
            continue;
        }
        if (trimmed == u"]"_s)
            return count;
        count += trimmed.split(u' ', Qt::SkipEmptyParts).size();
    }
    return count;
}

} // namespace

bool KeyAgreementLog::start(const QString &address)
{
    m_monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_monitor.start(u"dbus-monitor"_s,
                    {u"--address"_s, address,
                     u"type='method_call',interface='org.freedesktop.Secret.Service',member='OpenSession'"_s,
                     u"type='method_return'"_s, u"type='error'"_s});
    if (!m_monitor.waitForStarted(10000))
        return false;
    // It says it is listening by naming itself once it has become a monitor.
    return QTest::qWaitFor([&] { return m_monitor.bytesAvailable() > 0; }, 10000);
}

KeyAgreementLog::~KeyAgreementLog()
{
    if (m_monitor.state() != QProcess::NotRunning) {
        m_monitor.terminate();
        m_monitor.waitForFinished(5000);
    }
}

void KeyAgreementLog::catchUp()
{
    // Until the monitor has printed nothing more for a moment, or for a few seconds at
    // most while other clients keep the bus busy.
    bool quiet = false;
    for (QDeadlineTimer deadline(3000); !quiet && !deadline.hasExpired();) {
        quiet = !m_monitor.waitForReadyRead(300);
        m_pending += QString::fromUtf8(m_monitor.readAll());
    }
    // Each message begins with a line that is not indented; the last one may still be
    // growing unless the monitor fell quiet.
    QStringList lines = m_pending.split(u'\n');
    m_pending = lines.takeLast();
    QList<QStringList> messages;
    for (const QString &line : std::as_const(lines)) {
        if (!line.startsWith(u' ') || messages.isEmpty())
            messages.append(QStringList());
        messages.last().append(line);
    }
    if (!quiet && !messages.isEmpty())
        m_pending = messages.takeLast().join(u'\n') + u'\n' + m_pending;
    for (const QStringList &message : std::as_const(messages))
        readMessage(message);
}

void KeyAgreementLog::readMessage(const QStringList &lines)
{
    const QString &header = lines.first();
    if (header.startsWith(u"method call "_s) && header.contains(u"member=OpenSession"_s)) {
        const QString client = field(header, u"sender"_s);
        m_waiting.insert(client + u"/"_s + field(header, u"serial"_s), true);
        ++m_sessionsByClient[client];
        ++m_sessions;
        return;
    }
    if (header.startsWith(u"error "_s)) {
        if (lines.mid(1).join(u' ').contains(u"find session"_s))
            ++m_sessionsNotFound;
        return;
    }
    if (!header.startsWith(u"method return "_s))
        return;
    const QString key = field(header, u"destination"_s) + u"/"_s + field(header, u"reply_serial"_s);
    if (!m_waiting.remove(key))
        return;
    const qsizetype length = firstByteArrayLength(lines.mid(1));
    if (length >= 0)
        ++m_keyLengths[length];
}

int KeyAgreementLog::clientsThatOpenedAgain() const
{
    int clients = 0;
    for (const int sessions : m_sessionsByClient)
        clients += sessions > 1;
    return clients;
}

} // namespace nuvora::test
