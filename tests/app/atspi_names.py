#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# An assistive tool's view of the running program's device page, over AT-SPI: a reader must
# tell its controls apart. Checks that the eight DPI sliders have eight names, one per stage,
# and read in DPI (the number the stage's field shows, on a range of 50 to 26000 in steps of
# 50), that each of the eighteen button captions is named with its button's number, that the
# section headers are buttons that expand and say whether they are expanded (no check boxes),
# and that the battery bar and the profile list have names. Exits 0 when all hold; prints
# every failure otherwise. The program runs in English. It reaches only the accessibility bus
# of the session bus in DBUS_SESSION_BUS_ADDRESS.
import re
import sys
import time

import pyatspi

from atspi_apply import find_app

HEADERS = [
    "Profiles", "Battery", "Buttons", "DPI stages", "Lighting", "Report rate (Hz)", "Pointer",
    "Power saving", "Lift-off distance (LOD)", "Key debounce", "Ripple control",
    "Angle snapping", "Motion sync",
]
OPEN_AT_START = {"Profiles", "Battery", "Buttons", "DPI stages", "Lighting"}


def everything(node, out):
    if node is None:
        return
    out.append(node)
    for i in range(node.childCount):
        everything(node.getChildAtIndex(i), out)


def snapshot():
    app = find_app()
    nodes = []
    if app is not None:
        everything(app, nodes)
    return nodes


def field_number(row):
    """The number the text field of a DPI stage's row holds; None without one."""
    for i in range(row.childCount):
        child = row.getChildAtIndex(i)
        if child is None or child.getRoleName() not in ("text", "entry", "panel"):
            continue
        found = []
        everything(child, found)
        for node in found:
            try:
                text = node.queryText()
            except NotImplementedError:
                continue
            content = text.getText(0, -1)
            if content.isdigit():
                return int(content)
    return None


def main():
    failures = []
    deadline = time.monotonic() + 20
    sliders = {}
    while time.monotonic() < deadline:
        nodes = snapshot()
        sliders = {}
        for node in nodes:
            m = re.fullmatch(r"Stage (\d) DPI", node.name or "")
            if m and node.getRoleName() == "slider":
                sliders.setdefault(int(m.group(1)), []).append(node)
        if len(sliders) == 8:
            break
        time.sleep(0.2)

    if sorted(sliders) != list(range(1, 9)) or any(len(v) != 1 for v in sliders.values()):
        failures.append("DPI sliders by stage: %s" % {k: len(v) for k, v in sliders.items()})
    for stage, found in sorted(sliders.items()):
        slider = found[0]
        value = slider.queryValue()
        current = int(round(value.currentValue))
        if (value.minimumValue, value.maximumValue, value.minimumIncrement) != (50, 26000, 50):
            failures.append("stage %d: range %s..%s step %s" % (
                stage, value.minimumValue, value.maximumValue, value.minimumIncrement))
        shown = field_number(slider.parent)
        if shown is None or current != shown:
            failures.append("stage %d: the slider reads %d, its field shows %s" % (
                stage, current, shown))

    numbers = []
    for node in nodes:
        m = re.fullmatch(r"Button (\d+): .+", node.name or "")
        if m and node.getRoleName() == "push button":
            numbers.append(int(m.group(1)))
    if sorted(numbers) != list(range(1, 19)):
        failures.append("buttons named by their number: %s" % sorted(numbers))

    for name in HEADERS:
        found = [n for n in nodes if n.name == name and n.getRoleName() != "label"]
        roles = sorted(n.getRoleName() for n in found)
        headers = [n for n in found if n.getState().contains(pyatspi.STATE_EXPANDABLE)]
        if len(headers) != 1 or headers[0].getRoleName() != "push button":
            failures.append("header %r: roles %s, %d expandable" % (name, roles, len(headers)))
            continue
        if any(n.getRoleName() == "check box" for n in found):
            failures.append("header %r is still a check box" % name)
        expanded = headers[0].getState().contains(pyatspi.STATE_EXPANDED)
        if expanded != (name in OPEN_AT_START):
            failures.append("header %r: expanded %s" % (name, expanded))

    for role, name in (("progress bar", "Battery"), ("list", "Profiles")):
        if not any(n.getRoleName() == role and n.name == name for n in nodes):
            failures.append("no %s named %r" % (role, name))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
