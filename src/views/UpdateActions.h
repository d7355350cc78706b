#pragma once

namespace nuvora {

// What the update controls need of the shell: the shell implements these three and
// hands them to the views only when it holds an update controller (not with the demo
// or the empty developer store, nor in a build without an update feed).
class UpdateActions {
public:
    virtual ~UpdateActions();

    virtual void closePopup() = 0;
    // Brings the application to the front.
    virtual void activateApplication() = 0;
    virtual void checkForUpdates() = 0;
};

// The one check-for-updates action of the logo buttons, the version capsule and the
// about page: closes the popup, brings the application to the front and asks the
// controller to check, in that order. Without actions (null) it does nothing at all,
// silently. Main thread only.
void requestUpdateCheck(UpdateActions *actions);

} // namespace nuvora
