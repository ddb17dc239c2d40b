#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# An assistive tool's view of the running program, over AT-SPI: finds the application
# "varok", then its push button named as the first argument says, and runs the button's
# "Press" action. Exits 0 once the action ran; prints what it found otherwise. It reaches only
# the accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS.
import sys
import time

import pyatspi


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "varok":
            return app
    return None


def find_button(app, name):
    return pyatspi.findDescendant(
        app, lambda a: a is not None and a.getRoleName() == "push button" and a.name == name)


def main():
    name = sys.argv[1]
    deadline = time.monotonic() + 20
    button = None
    while button is None and time.monotonic() < deadline:
        app = find_app()
        button = find_button(app, name) if app is not None else None
        if button is None:
            time.sleep(0.2)
    if button is None:
        print("no push button named %r in an application named 'varok'" % name)
        return 1
    states = button.getState()
    if not states.contains(pyatspi.STATE_SENSITIVE) or not states.contains(pyatspi.STATE_SHOWING):
        print("the button is not usable: %s" % [pyatspi.stateToString(s) for s in states.getStates()])
        return 1
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        print("the button has no Press action: %s" % names)
        return 1
    if not action.doAction(names.index("Press")):
        print("the Press action failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
