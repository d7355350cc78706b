#pragma once

#include <QObject>
#include <QString>

namespace nuvora {

// The application's update controller: started once at launch, asked to check when
// the user chooses an update action, and telling what it found. It only ever
// reports; what the user does about a newer version is up to them.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins the controller's own work; called once at launch, and not at all in
    // the developer modes, whose store is ephemeral.
    virtual void start() = 0;
    // Looks for a newer version now.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    // A newer version is offered; `displayVersion` is the text to show for it.
    void updateFound(const QString &displayVersion);
    // The running version is the newest one.
    void noUpdateFound();
};

} // namespace nuvora
