/*
 * Decides from environment variables alone, counting an empty one as unset.
 */
#include "shell/DisplayPlatform.h"

using namespace Qt::StringLiterals;

namespace nuvora::DisplayPlatform {

QString preferred(const QProcessEnvironment &environment)
{
    const bool wayland = !environment.value(u"WAYLAND_DISPLAY"_s).isEmpty()
                         || environment.value(u"XDG_SESSION_TYPE"_s) == u"wayland"_s;
    const bool xwayland = !environment.value(u"DISPLAY"_s).isEmpty();
    const bool chosen = !environment.value(u"QT_QPA_PLATFORM"_s).isEmpty();
    // WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives "xcb"; adding QT_QPA_PLATFORM=wayland gives
    // an empty string.
    return wayland && xwayland && !chosen ? u"xcb"_s : QString();
}

} // namespace nuvora::DisplayPlatform
