#!/usr/bin/python3
# Chooses the entry labelled LABEL of the com.canonical.dbusmenu menu at SERVICE PATH
# the way panels do, through the dbusmenu client library: it reads the layout, then
# reports the click on the entry and waits for the menu's answer.
# Exit status: 0 answered, 1 answered with an error, 2 no such entry or no answer
# within 20 seconds, 3 the library is not installed.
import sys

try:
    import gi

    gi.require_version("Dbusmenu", "0.4")
    from gi.repository import Dbusmenu, GLib
except (ImportError, ValueError):
    sys.exit(3)

service, path, label = sys.argv[1:4]
loop = GLib.MainLoop()
client = Dbusmenu.Client.new(service, path)
outcome = {"status": 2, "chosen": False}


def layout_updated(menu):
    root = menu.get_root()
    if outcome["chosen"] or root is None:
        return
    for entry in root.get_children():
        if entry.property_get("label") == label:
            outcome["chosen"] = True
            entry.handle_event("clicked", GLib.Variant("i", 0), 0)
            return


def event_result(menu, entry, name, data, timestamp, error):
    # The library hands the call's error over as a pointer: none when it succeeded.
    outcome["status"] = 1 if error else 0
    loop.quit()


client.connect("layout-updated", layout_updated)
client.connect("event-result", event_result)
GLib.timeout_add_seconds(20, loop.quit)
loop.run()
sys.exit(outcome["status"])
