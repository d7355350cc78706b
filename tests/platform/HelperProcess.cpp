/*
 * Starts the helper, gathers its standard output in m_output and answers questions about it. The
 * output handler appends while an event loop runs; waitForLine and waitForExit spin that loop and,
 * once the wait has succeeded, read what is left before they judge the result.
 */
#include "HelperProcess.h"

#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

namespace nuvora::test {

namespace {
// Only bounds a helper that hangs; nothing here is meant to take long.
constexpr int patience = 60'000;
} // namespace

HelperProcess::HelperProcess(const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_output += m_process.readAllStandardOutput(); });
    m_process.start(QStringLiteral(NUVORA_PLATFORM_HELPER), arguments);
    EXPECT_TRUE(m_process.waitForStarted(patience));
}

HelperProcess::~HelperProcess()
{
    // m_output is destroyed before m_process, so the helper has to be over here, while the handler
    // can still append to it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(patience);
    }
}

bool HelperProcess::waitForLine(const QByteArray &line)
{
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] { return lines().contains(line) || m_process.state() == QProcess::NotRunning; }, patience);
    m_output += m_process.readAllStandardOutput();
    return lines().contains(line);
}

int HelperProcess::waitForExit()
{
    if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, patience))
        return -1;
    m_output += m_process.readAllStandardOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void HelperProcess::send(int signalNumber)
{
    ASSERT_GT(m_process.processId(), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(m_process.processId()), signalNumber), 0);
}

QList<QByteArray> HelperProcess::lines() const
{
    // split gives at least one element even for empty output, so removeLast always has something
    // to remove. Two full lines and a half-written third give three elements, of which two stay.
    QList<QByteArray> complete = m_output.split('\n');
    complete.removeLast(); // what follows the last newline is not a line yet
    return complete;
}

} // namespace nuvora::test
