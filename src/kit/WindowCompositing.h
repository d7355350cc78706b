#pragma once

namespace nuvora {

// Whether the desktop composites windows: only then can a top-level window be
// see-through, show a soft shadow around its content and round its corners with
// partial pixels. Without it a window is an opaque rectangle of whole pixels.
//
// The process asks current(); the desktop's answer (DesktopCompositing) unless a
// test has installed another for its lifetime.
class WindowCompositing {
public:
    virtual ~WindowCompositing();

    virtual bool isActive() const = 0;

    static const WindowCompositing &current();

protected:
    WindowCompositing() = default;
    // Makes this the process's answer until it is destroyed.
    void install();
};

} // namespace nuvora
