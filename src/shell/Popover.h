#pragma once

#include <QSize>

#include <optional>

class QWidget;

namespace nuvora {

class StatusItem;

// The transient window that opens at the status item and hosts the menu panel. It
// closes by itself when the user turns to anything else.
class Popover {
public:
    virtual ~Popover() = default;

    // Takes `content` over; it fills the popover.
    virtual void setContent(QWidget *content) = 0;
    virtual QWidget *content() const = 0;
    // The height of the content's bounds; none without content.
    virtual std::optional<double> contentHeight() const = 0;
    // The size the popover shows its content at from now on; until the first call
    // the content's own preferred size.
    virtual void setContentSize(QSize size) = 0;

    // Shown, or closed by the very click that is now asking to toggle it.
    virtual bool isShown() const = 0;
    // Opens next to `anchor` (below it for a tray at the top of the screen).
    virtual void present(const StatusItem *anchor) = 0;
    // Gives the popover the keyboard.
    virtual void makeKey() = 0;
    virtual void dismiss() = 0;
    // Takes the next step of readying the first opening without showing anything,
    // each short enough for one turn of the event loop: the content laid out and
    // drawn once at the size it opens at, and the window made. False when nothing
    // was left to do, or once the popover has opened.
    virtual bool prepareStep() = 0;
};

} // namespace nuvora
