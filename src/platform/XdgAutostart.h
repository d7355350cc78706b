#pragma once

#include "services/LoginItem.h"

#include <QString>

namespace nuvora {

// Launch at login through the desktop's autostart folder: an entry there starts the
// application unless it is marked Hidden=true. There is no approval step.
class XdgAutostart : public LoginItem {
public:
    // The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and the
    // running executable.
    XdgAutostart();
    XdgAutostart(QString configFolder, QString executable);

    // <configFolder>/autostart/<app id>.desktop
    QString entryPath() const;

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

private:
    QString m_configFolder;
    QString m_executable;
};

} // namespace nuvora
