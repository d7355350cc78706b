// The developer self-check of the application itself on a desktop of its own: the
// tray item clicked by the program, the popup measured, the settings window opened
// and closed, the report written and the application ended.
#include "ApplicationOnADesktop.h"
#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The tests run the application to its end with the menu check switch and a report path, then
// judge it by its exit status and by what is on disk. SetUp adds the artifacts folder to the
// user's files, and the paths the tests pass lead into it or around it. No test talks to the
// application while it runs, so the findings in the report are the evidence.
constexpr int exitPatienceMs = 60'000;

class SelfCheckRun : public ApplicationOnADesktop {
protected:
    void SetUp() override
    {
        ApplicationOnADesktop::SetUp();
        // A skip or failed assertion in the base SetUp returns from that function only, so this
        // one has to stop by itself.
        if (!isSetUp())
            return;
        ASSERT_TRUE(QDir().mkpath(m_user.filePath(u"_local_artifacts"_s)));
    }

    // This declaration hides the base's function of the same name, so a run with its own
    // environment has to be called through ApplicationOnADesktop.
    int runToTheEnd(const QStringList &arguments) { return ApplicationOnADesktop::runToTheEnd(arguments, exitPatienceMs); }
};

TEST_F(SelfCheckRun, TheDemoReportsEveryFindingTrueAndThePopupAt390)
{
    const QString report = m_user.filePath(u"_local_artifacts/report.json"_s);
    ASSERT_EQ(runToTheEnd({u"--qa-demo"_s, u"--qa-menu-check"_s, report}), 0) << m_errors.toStdString();

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    const QJsonObject findings = document.object();
    // QJsonObject returns its keys sorted, so this list must stay in alphabetical order; an added,
    // dropped or renamed finding fails here.
    EXPECT_EQ(findings.keys(), (QStringList{u"credential_operations_disabled"_s,
                                            u"native_status_button_action_opens_popover"_s, u"popover_close_action"_s,
                                            u"popover_width"_s, u"settings_close_action"_s, u"settings_open_action"_s,
                                            u"status_item_exists"_s, u"template_logo_only"_s}));
    for (const QString &key : findings.keys()) {
        if (key != u"popover_width"_s) {
            EXPECT_EQ(findings[key], QJsonValue(true)) << key.toStdString() << "\n" << bytes.toStdString();
        }
    }
    EXPECT_EQ(findings[u"popover_width"_s], QJsonValue(390));
    // Pretty-printed, keys in order: the file is exactly the sorted, indented form.
    EXPECT_EQ(bytes, QJsonDocument(findings).toJson(QJsonDocument::Indented));
    // The comma holds because settings_close_action sorts after popover_width.
    EXPECT_TRUE(bytes.contains("\n    \"popover_width\": 390,\n")) << bytes.toStdString();
}

// A session without a tray: nothing to click, and the popup it would open is still
// measured at the panel's width.
TEST_F(SelfCheckRun, WithoutATrayHostThePopupIsStillReportedAt390)
{
    PrivateBus trayless;
    ASSERT_TRUE(trayless.isRunning());
    QProcessEnvironment environment = m_user.environment();
    // Only this copy of the environment points at the bus without a tray, and the bus is a local
    // that outlives the run.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, trayless.address());
    const QString report = m_user.filePath(u"_local_artifacts/report.json"_s);
    ASSERT_EQ(ApplicationOnADesktop::runToTheEnd({u"--qa-demo"_s, u"--qa-menu-check"_s, report}, exitPatienceMs,
                                                  environment),
              0)
        << m_errors.toStdString();

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unparsable bytes give an empty object, whose values are undefined and equal neither false
    // nor 390, so the checks below fail without a separate parse check.
    const QJsonObject findings = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(findings[u"status_item_exists"_s], QJsonValue(false));
    EXPECT_EQ(findings[u"native_status_button_action_opens_popover"_s], QJsonValue(false));
    EXPECT_EQ(findings[u"popover_width"_s], QJsonValue(390));
}

TEST_F(SelfCheckRun, AReportOutsideTheArtifactsFolderEndsAtOnceWithoutAFile)
{
    // The second path starts with the artifacts folder but resolves to the same file as the first,
    // so comparing prefixes alone would let it through.
    const QStringList outside = {m_user.filePath(u"report.json"_s),
                                 m_user.filePath(u"_local_artifacts/../report.json"_s)};
    for (const QString &report : outside) {
        // A refused report still ends with 0, so only the absence of the file shows the refusal.
        EXPECT_EQ(runToTheEnd({u"--qa-demo"_s, u"--qa-menu-check"_s, report}), 0) << m_errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(m_user.filePath(u"report.json"_s))) << report.toStdString();
    }
    EXPECT_TRUE(QDir(m_user.filePath(u"_local_artifacts"_s)).isEmpty());
}

} // namespace
