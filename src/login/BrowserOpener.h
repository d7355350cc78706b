#pragma once

class QUrl;

namespace nuvora {

// Shows a web page to the user outside the application (the Codex sign-in page).
// A page shown this way cannot be watched or closed by the application.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;

    // False when the page could not be shown.
    virtual bool open(const QUrl &url) = 0;
};

} // namespace nuvora
