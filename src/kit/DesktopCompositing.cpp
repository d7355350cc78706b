/*
 * Answers from Qt's platform name where that settles it, and on X11 by asking who owns the
 * compositing selection.
 */
#include "kit/DesktopCompositing.h"

#include "kit/X11Display.h"

#include <QGuiApplication>

namespace nuvora {

bool DesktopCompositing::isActive()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen"))
        return true;
    return platform == QLatin1String("xcb") && managerRunning(X11Display::connection());
}

bool DesktopCompositing::managerRunning(xcb_connection_t *connection)
{
    // A null or broken connection counts as no manager, so callers may pass on whatever they got.
    if (!connection || xcb_connection_has_error(connection))
        return false;
    return X11Display::screenSelectionOwner(connection, QByteArrayLiteral("_NET_WM_CM_S")) != XCB_WINDOW_NONE;
}

} // namespace nuvora
