/*
 * Clicks the tray item, waits for the popover, then takes all findings in one synchronous pass,
 * writes them as JSON and quits. The pass changes what it measures: the popover is read while
 * open, then dismissed, and the settings window is shown, then closed, so each reading belongs to
 * the step just before it. A missing status item, settings window or popover content yields false
 * or zero in the report, not an early end.
 */
#include "shell/DeveloperSelfCheck.h"

#include "shell/AppDelegate.h"
#include "shell/Popover.h"
#include "shell/SettingsWindowHost.h"
#include "shell/StatusItem.h"
#include "store/Store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace nuvora::DeveloperSelfCheck {

namespace {

// A failed write leaves whatever was there, and no partial report.
void write(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
    // reader never meets half a report.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

// Must run after the click has had its delay. The order matters: the popover's state and width are
// taken before dismiss, which would make the first finding false.
Findings takeFindings(AppDelegate &delegate)
{
    Findings found;
    Popover &popover = delegate.popover();
    found.nativeStatusButtonActionOpensPopover = popover.isShown();
    found.popoverWidth = popover.content() ? popover.content()->width() : 0;

    popover.dismiss();
    found.popoverCloseAction = !popover.isShown();

    delegate.showSettings();
    SettingsWindowHost *settings = delegate.settingsWindow();
    found.settingsOpenAction = settings && settings->isVisible();
    if (settings)
        settings->performClose();
    // Both settings findings need the window to exist: without one, this stays false and is not
    // mistaken for a successful close.
    found.settingsCloseAction = settings && !settings->isVisible();

    const StatusItem *item = delegate.statusItem();
    found.statusItemExists = item && item->hasButton();
    // Starting from statusItemExists also guards the pointer, since that finding is true only for
    // a non-null item.
    found.templateLogoOnly = found.statusItemExists && item->showsMark() && item->title().isEmpty();
    found.credentialOperationsDisabled = delegate.store() && delegate.store()->ephemeral();
    return found;
}

} // namespace

QByteArray Findings::report() const
{
    // QJsonObject keeps its keys sorted.
    const QJsonObject report{
        {QStringLiteral("template_logo_only"), templateLogoOnly},
        {QStringLiteral("status_item_exists"), statusItemExists},
        {QStringLiteral("native_status_button_action_opens_popover"), nativeStatusButtonActionOpensPopover},
        {QStringLiteral("popover_width"), popoverWidth},
        {QStringLiteral("popover_close_action"), popoverCloseAction},
        {QStringLiteral("settings_open_action"), settingsOpenAction},
        {QStringLiteral("settings_close_action"), settingsCloseAction},
        {QStringLiteral("credential_operations_disabled"), credentialOperationsDisabled},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

void run(AppDelegate &delegate, const QString &reportPath)
{
    // The popup opens at once, without an animation to wait for.
    if (StatusItem *item = delegate.statusItem())
        item->performClick();
    // Dropped with the delegate, should the application end first.
    QTimer::singleShot(findingsDelay, &delegate, [&delegate, reportPath] {
        // The report is written before quit is asked for, and quit follows whether or not the
        // write succeeded.
        write(reportPath, takeFindings(delegate).report());
        delegate.quit();
    });
}

} // namespace nuvora::DeveloperSelfCheck
