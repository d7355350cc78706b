/*
 * Answers with the installed object while there is one, else with a desktop object built on first
 * need.
 */
#include "kit/WindowCompositing.h"

#include "kit/DesktopCompositing.h"

namespace nuvora {

namespace {

const WindowCompositing *installed = nullptr;

} // namespace

WindowCompositing::~WindowCompositing()
{
    // An object replaced by a later install() must not clear its successor.
    if (installed == this)
        installed = nullptr;
}

const WindowCompositing &WindowCompositing::current()
{
    static const DesktopCompositing desktop;
    return installed ? *installed : desktop;
}

void WindowCompositing::install() { installed = this; }

} // namespace nuvora
