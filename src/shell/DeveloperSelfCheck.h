#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace nuvora {

class AppDelegate;

// The developer self-check ("--qa-menu-check" with a report file): a script's way to
// see that the tray, the popover and the settings window answer as a user would find
// them. It clicks the status item as the program, measures the popover, opens and
// closes the settings window, writes what it found as a JSON report and ends the
// application, about half a second after it starts.
namespace DeveloperSelfCheck {

// How long the popover is given to open after the click.
inline constexpr std::chrono::milliseconds findingsDelay{500};

struct Findings {
    bool templateLogoOnly = false;     // the item shows the mark and no title text
    bool statusItemExists = false;     // the item is in the tray
    bool nativeStatusButtonActionOpensPopover = false;
    double popoverWidth = 0;           // of the popover's content; 0 without content
    bool popoverCloseAction = false;   // closed when asked to
    bool settingsOpenAction = false;   // shown by showSettings
    bool settingsCloseAction = false;  // hidden by its close button's action
    bool credentialOperationsDisabled = false; // the store is ephemeral

    // One JSON object of the eight findings, pretty-printed with its keys sorted.
    QByteArray report() const;
};

// Runs the self-check on the launched `delegate`, then ends the application. The
// report replaces any file at `reportPath`; when it cannot be written there is no
// report, and the application ends all the same.
void run(AppDelegate &delegate, const QString &reportPath);

} // namespace DeveloperSelfCheck

} // namespace nuvora
