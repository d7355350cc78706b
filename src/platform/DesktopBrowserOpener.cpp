/*
 * Hands the URL to Qt's desktop services and returns their answer.
 */
#include "platform/DesktopBrowserOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace nuvora {

bool DesktopBrowserOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace nuvora
