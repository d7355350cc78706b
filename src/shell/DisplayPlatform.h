#pragma once

#include <QProcessEnvironment>
#include <QString>

// Which Qt platform the application asks for before it creates its application object.
namespace nuvora::DisplayPlatform {

// "xcb" on a Wayland session where XWayland is available and the user has not chosen a
// platform: Wayland lets no client place its own windows, and the popup must open at
// the tray icon. Empty when Qt's own choice stands.
QString preferred(const QProcessEnvironment &environment);

} // namespace nuvora::DisplayPlatform
