#pragma once

class QWidget;

// Hints to the X11 window manager that Qt does not give for a window's flags.
namespace nuvora::X11WindowHints {

// Keeps a top-level window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER), as a dropdown or popup menu is, under every window
// manager, not only those that leave out tool windows by themselves. Call before each
// show: managers drop the state of a window when it is hidden. Does nothing off X11.
void skipTaskbarAndPager(QWidget *window);

} // namespace nuvora::X11WindowHints
