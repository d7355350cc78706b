#pragma once

#include "ApplicationUser.h"
#include "support/tray/TrayDesktop.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace nuvora::test {

// A test of the application itself on a private desktop (X server, bus, watcher and
// host), run as a user of its own. Skipped where the desktop's programs are missing.
class ApplicationOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = TrayDesktop::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "not installed (scripts/bootstrap installs them): "
                         << missing.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(m_user.create());
        ASSERT_TRUE(m_desktop.start(std::chrono::seconds(10), withNotifierHost()));
    }

    // Whether the desktop runs a StatusNotifierItem watcher with a host from the start.
    virtual bool withNotifierHost() const { return true; }

    // Whether the rest of a fixture's set-up should run.
    bool isSetUp() const { return !IsSkipped() && !HasFatalFailure(); }

    // Runs the application with `arguments` in `environment` (the user's when empty) to
    // its end; its exit status, or -1 when it did not end normally within `patienceMs`.
    // What it wrote to its error output is kept in m_errors.
    int runToTheEnd(const QStringList &arguments, int patienceMs, QProcessEnvironment environment = {})
    {
        if (environment.isEmpty())
            environment = m_user.environment();
        QProcess *application = m_desktop.launch(QStringLiteral(NUVORA_EXECUTABLE), arguments, environment);
        if (!application->waitForFinished(patienceMs) || application->exitStatus() != QProcess::NormalExit)
            return -1;
        m_errors = application->readAllStandardError();
        return application->exitCode();
    }

    ApplicationUser m_user;
    TrayDesktop m_desktop;
    QByteArray m_errors;
};

} // namespace nuvora::test
