#pragma once

#include "login/BrowserOpener.h"

namespace nuvora {

// Opens pages in the user's default browser, as the desktop's URL handler decides.
class DesktopBrowserOpener final : public BrowserOpener {
public:
    bool open(const QUrl &url) override;
};

} // namespace nuvora
