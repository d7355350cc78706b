#pragma once

#include <QSize>

class QWidget;

namespace nuvora {

// The one settings window: made on first use, hidden (never destroyed) when the user
// closes it, so that it comes back at its last page and size.
class SettingsWindowHost {
public:
    virtual ~SettingsWindowHost() = default;

    // The root view it shows, for pictures of the window.
    virtual QWidget *content() const = 0;
    // Resizes the window so that its content has `size`.
    virtual void setContentSize(QSize size) = 0;

    // Shows it in front of every other window and gives it the keyboard.
    virtual void makeKeyAndOrderFront() = 0;

    virtual bool isVisible() const = 0;
    // Closes it as its close button does, which only hides it.
    virtual void performClose() = 0;
};

} // namespace nuvora
