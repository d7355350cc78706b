#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace nuvora::test {

// The platform helper program (helper/PlatformHelper.cpp) as a child process. Its
// standard output is collected line by line while the test's event loop runs, so
// that the test process can answer it meanwhile; its standard error goes to the
// test's own. A helper still running at the end is killed.
class HelperProcess {
public:
    explicit HelperProcess(const QStringList &arguments);
    ~HelperProcess();

    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Runs the event loop until the helper has written `line`, or has ended without
    // it; whether it wrote it.
    bool waitForLine(const QByteArray &line);
    // Runs the event loop until the helper ends: its exit status, or -1 when a
    // signal ended it or it did not end.
    int waitForExit();
    // Sends `signalNumber` to the helper.
    void send(int signalNumber);

    QList<QByteArray> lines() const;

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace nuvora::test
