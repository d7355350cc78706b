// The developer self-check on the fake desktop: the findings it reports, the report's
// form, and that it ends the application whether or not the report could be written.
#include "DelegateFixture.h"

#include "shell/DeveloperSelfCheck.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class SelfCheck : public DelegateFixture {
protected:
    void SetUp() override
    {
        DelegateFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(u"_local_artifacts"_s)));
    }

    QString reportPath() const { return path(u"_local_artifacts/report.json"_s); }

    // Runs the self-check on a launched demo and waits for the application's end.
    void runToTheEnd(const QString &report)
    {
        DeveloperSelfCheck::run(*delegate, report);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.terminations > 0; }));
        settle();
        EXPECT_EQ(platform.terminations, 1);
    }

    QByteArray reportBytes() const
    {
        QFile file(reportPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SelfCheck, OnAWorkingDesktopEveryFindingHoldsAndThePopoverIs390Wide)
{
    launch({u"--qa-demo"_s});
    { // an earlier report is replaced, not appended to or kept
        QFile earlier(reportPath());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(4096, 'x'));
    }
    log.clear();
    runToTheEnd(reportPath());

    const QByteArray bytes = reportBytes();
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(bytes, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    EXPECT_EQ(report.keys(), (QStringList{u"credential_operations_disabled"_s,
                                          u"native_status_button_action_opens_popover"_s, u"popover_close_action"_s,
                                          u"popover_width"_s, u"settings_close_action"_s, u"settings_open_action"_s,
                                          u"status_item_exists"_s, u"template_logo_only"_s}));
    for (const QString &key : report.keys()) {
        if (key != u"popover_width"_s) {
            EXPECT_EQ(report[key], QJsonValue(true)) << key.toStdString();
        }
    }
    EXPECT_EQ(report[u"popover_width"_s], QJsonValue(390));
    // Pretty-printed with the keys in order, so that reports compare line by line.
    EXPECT_TRUE(bytes.startsWith("{\n    \"credential_operations_disabled\": true,\n")) << bytes.toStdString();

    // Clicked, measured, closed; the settings window opened and closed again before
    // the end.
    EXPECT_EQ(log, (QStringList{u"popover.present"_s, u"popover.key"_s, u"popover.dismiss"_s, u"settings.create"_s,
                                u"settings.front"_s, u"settings.close"_s, u"terminate"_s}));
    EXPECT_FALSE(platform.popover->shown);
    EXPECT_FALSE(platform.settings->visible);
}

// Each finding comes from what the desktop shows, not from the run having happened.
TEST_F(SelfCheck, AnItemOutsideTheTrayOrWithTitleTextIsReported)
{
    launch({u"--qa-demo"_s});
    platform.item->titleText = u"Nuvora"_s;
    runToTheEnd(reportPath());
    QJsonObject report = QJsonDocument::fromJson(reportBytes()).object();
    EXPECT_EQ(report[u"template_logo_only"_s], QJsonValue(false));
    EXPECT_EQ(report[u"status_item_exists"_s], QJsonValue(true));

    platform.terminations = 0;
    platform.popover->dismiss();
    platform.item->titleText.clear();
    platform.item->button = false; // no tray host took it: nothing to click
    runToTheEnd(reportPath());
    report = QJsonDocument::fromJson(reportBytes()).object();
    EXPECT_EQ(report[u"status_item_exists"_s], QJsonValue(false));
    EXPECT_EQ(report[u"template_logo_only"_s], QJsonValue(false));
    EXPECT_EQ(report[u"native_status_button_action_opens_popover"_s], QJsonValue(false));
    EXPECT_EQ(report[u"settings_open_action"_s], QJsonValue(true));
}

TEST_F(SelfCheck, AReportThatCannotBeWrittenLeavesNoFileAndStillEnds)
{
    launch({u"--qa-demo"_s});
    const QString missingFolder = path(u"_local_artifacts/missing/report.json"_s);
    runToTheEnd(missingFolder);
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_TRUE(QDir(path(u"_local_artifacts"_s)).isEmpty());
}

} // namespace
